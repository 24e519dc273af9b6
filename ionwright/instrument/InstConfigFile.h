#pragma once
// The instrument configuration file ("config.dat", backup "config.sav"): the configuration of the
// installed instrument that does not depend on the ion mode.
//
// Entry names are string resources. The two passwords are plain entries of the file, which other
// programs of the suite read; their defaults come from the machine settings INSTRUMENT_PASSWORD
// and DEVELOPMENT_PASSWORD, else from the values the library was built with. Neither password is
// ever traced or logged, and the file is created readable by its owner and group only.
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/registry/Registry.h>

class CInstConfigFile : public CParameterFile {
public:
    // One of the four peak display blocks ("PeakDisplay0" to "PeakDisplay3").
    struct PeakDisplay {
        double dValue1 = 0.0;    // entry 26503
        double dValue2 = 0.0;    // entry 26504
        UINT nValue3 = 0;        // entry 26501, written as a signed number
        int nValue4 = 1;         // entry 26502
        double dValue5 = 100.0;  // entry 26505
        double dValue6 = 1000.0; // entry 26506
    };
    static constexpr int kPeakDisplayBlocks = 4;

    CInstConfigFile();
    ~CInstConfigFile() override;
    CInstConfigFile(const CInstConfigFile&) = delete;
    CInstConfigFile& operator=(const CInstConfigFile&) = delete;

    // Reads the configuration file (never the backup). Fields without an entry keep their values.
    virtual int Read();
    // Our own: the entries the last Read took from the file. 0 for a file that opened but holds
    // none of a configuration's entries (an empty file, or some other file), whose Read gave
    // nothing but the defaults.
    int entriesRead() const { return m_nEntriesRead; }
    // Writes the configuration file, or the backup while WriteBackupFile runs.
    virtual int Write();
    // A fresh, empty list that a derived class fills with report lines; owned by this object and
    // valid until the next call or destruction.
    virtual CStringList* GetPrintingStrings(char separator);
    virtual int WriteBackupFile();
    virtual void CustomiseDefaults();

    const CString& GetInstrumentNameIdentifier() const { return m_strInstrumentNameIdentifier; }
    void SetInstrumentNameIdentifier(const CString& id) { m_strInstrumentNameIdentifier = id; }
    const CString& GetInstrumentPassword() const { return m_strInstrumentPassword; }
    // An empty text leaves the password as it was.
    void SetInstrumentPassword(const CString& password);
    const CString& GetDevelopmentPassword() const { return m_strDevelopmentPassword; }
    void SetDevelopmentPassword(const CString& password);

    // A value of the installed instrument's registry key; "0" when there is none.
    CString GetInstrumentRegistryValue(const CString& valueName);

    int m_nReadFlag = 0;
    CString m_strGeneralTextA;      // 24002
    CString m_strGeneralTextB;      // 24044
    UINT m_nUnsignedA = 0;          // 24005
    UINT m_nUnsignedB = 2000;       // 24006
    UINT m_nUnsignedC = 240;        // 24007
    UINT m_nUnsignedD = 1;          // 24008
    UINT m_nUnsignedE = 1;          // 24009
    CString m_strNameC = "Default"; // 24010
    CString m_strNameD = "Default"; // 24011
    int m_nIntA = 1;                // 24019
    int m_nIntB = 0;                // 24021
    int m_nIntC = 1;                // 24018
    double m_dDoubleA = 1.0;        // 24012
    int m_nIntD = 1;                // 24205
    UINT m_nUnsignedF = 0;          // 24204
    UINT m_nUnsignedG = 0;          // 24206
    UINT m_nUnsignedH = 450;        // 24013
    UINT m_nUnsignedI = 200;        // 24014
    UINT m_nUnsignedJ = 100;        // 24015
    UINT m_nUnsignedK = 1000;       // 24016
    UINT m_nUnsignedL = 800;        // 24017
    int m_nIntE = 1;                // 24030
    int m_nIntF = 1;                // 24031
    double m_dDoubleB = 0.05;       // 24032

protected:
    CString m_strInstrumentNameIdentifier; // 24033
    CString m_strInstrumentPassword;       // 50733
    CString m_strDevelopmentPassword;      // 50741

public:
    int m_nIntG = 0;            // 24039
    int m_nIntH = 0;            // 24040
    double m_dDoubleC = 35.0;   // 24041
    double m_dDoubleD = 1000.0; // 24042
    double m_dDoubleE = 1500.0; // 24043
    int m_nIntI = 0;            // 24045
    double m_dDoubleF = 30.0;   // 24046
    double m_dDoubleG = 50.0;   // 24047
    PeakDisplay m_PeakDisplay[kPeakDisplayBlocks];

protected:
    int m_nBackupFlag = 0;
    CStringList* m_pPrintingStrings = nullptr;
    int m_nEntriesRead = 0;

    CString GetInstrument();
    HKEY GetRegistryKeyEx(CString path, HKEY parent);
    static int RegReadString(HKEY key, CString valueName, CString& value);

    CString MakeParamString(unsigned int labelId, char c, double value, unsigned int decimals);
    CString MakeParamString(unsigned int labelId, unsigned int count, char c, double value,
                            unsigned int decimals);
    CString MakeString(CString label, char c, int count, double value);
    CString MakeString(CString label, char c, int count, CString& text);
};
