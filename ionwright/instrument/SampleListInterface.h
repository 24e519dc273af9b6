#pragma once
// The sample list interface file, "SampleListInterface.txt": how the host that runs a sample list
// hands each sample to the acquisition side. Entries are "name=value" lines; a single sample is
// headed "[Sample]", a file of several holds blocks "[Sample1]", "[Sample2]", ...
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/Object.h>

class CSampleListInterface : public CObject {
public:
    static constexpr int kMaxMasses = 30;
    // A spares count above this is not a sample list but damage; the read fails.
    static constexpr int kMaxSpares = 1000;

    // The file lives in the folder named by status item 83.
    CSampleListInterface();
    // The same object on a file of the caller's choosing (tools, tests).
    explicit CSampleListInterface(const CString& fileName);
    ~CSampleListInterface() override;
    CSampleListInterface(const CSampleListInterface&) = delete;
    CSampleListInterface& operator=(const CSampleListInterface&) = delete;

    // The number of sample blocks "[Sample1]", "[Sample2]", ... up to the first one missing.
    virtual int NumOfSamples();
    // Sample n of a multi-sample file, or the single sample when there is no block n.
    virtual int Read(int n);
    // The whole file as one sample.
    virtual int Read();
    // Writes one sample under "[Sample]".
    virtual int Save();
    virtual void Initialise();

    CString GetSampleListFilename() const { return m_strFileName; }
    CString GetHPLCFilename() const { return m_strHPLCFilename; }
    CString GetBottle() const { return m_strBottle; }
    int GetNumMasses() const { return m_nNumMasses; }
    // Mass i (0-based); 0.0 outside 0 to 29.
    double GetMassEntry(int i) const;

    // The entry name of m_strSampleNumberText: the text of the 27004 entry name plus " Text",
    // so that it never collides with the unsigned entry of that name.
    static CString SampleNumberTextEntryName();

    int m_nNumMasses = 0;
    CString m_strHPLCFilename;         // 27050
    double m_dMasses[kMaxMasses] = {}; // Mass1 to Mass30
    CString m_strText27038;            // 27038
    CString m_strMethodFile;           // 27003
    UINT m_nSampleNumber = 1;          // 27004
    CString m_strText27005;
    CString m_strText27006;
    CString m_strText27007;
    CString m_strText27008;
    CString m_strText27009;
    CString m_strText27010;
    CString m_strSpare;    // no entry
    CString m_strUserName; // 27012
    CString m_strText27013;
    CString m_strBottle; // 27014
    CString m_strText27015;
    CString m_strSampleNumberText; // see SampleNumberTextEntryName
    CString m_strText27018;
    CString m_strInletFile;    // "Inlet File"
    CString m_strInletPrerun;  // "Inlet Prerun"
    CString m_strInletPostrun; // "Inlet Postrun"
    CString m_strInletSwitch;  // "Inlet Switch"
    CString m_strFractionFile; // "FractionFile"
    CStringArray m_saSpares;   // "Spares", "Spare1", "Spare2", ...
    CString m_strReinjections; // "Reinjections"

protected:
    CParameterFile m_File;

private:
    int GetSLIUserName(const CString& section);
    int readSample(const CString& section, bool wholeFile);
    int readSpares(const CString& section);
    void readMasses();
    void reportFailure();

    CString m_strFileName;
};
