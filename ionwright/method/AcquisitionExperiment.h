#pragma once
// An acquisition method: a general section of method-wide settings, an ordered list of up to
// 1024 functions and at most one experiment extension, read and written through one parameter
// file. Hosts derive their instrument's experiment from it and supply CreateFunction.
#include <ionwright/extensions/ExperimentExtension.h>
#include <ionwright/method/AcquisitionFunction.h>
#include <ionwright/outside/rawdata/GenDataFile.h>
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/Object.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CParameterFile;
class CWnd;
// The host's calibration coefficients; the data-file side copies them into the writer's form.
struct RawCalibCoEffs;

// One analog input channel of the general section.
struct sAnalogChannelType {
    CString m_strDescription;
    int m_nEnabled;
};

// One solvent-delay period.
struct sSolventDelayType {
    double m_flValueA;
    double m_flValueB;
    double m_flTemperature;
};

namespace ionwright {
// One entry that a read of a method did not take from the file. Not part of the file format:
// the check tool and hosts use it to tell a user what a method file is missing.
struct MethodReadIssue {
    std::string section; // the heading, empty for entries read without a section
    std::string entry;   // the entry name (key text)
    std::string problem; // what went wrong, in a few words
};
} // namespace ionwright

class CAcquisitionExperiment : public CObject {
    DECLARE_DYNCREATE(CAcquisitionExperiment)

public:
    static constexpr unsigned int kMaxFunctions = 1024;
    static constexpr int kAnalogChannels = 8;
    static constexpr int kSolventDelayPeriods = 4;
    static constexpr int kSampleTexts = 20;

    CAcquisitionExperiment();
    ~CAcquisitionExperiment() override;
    CAcquisitionExperiment(const CAcquisitionExperiment&) = delete;
    CAcquisitionExperiment& operator=(const CAcquisitionExperiment&) = delete;

    virtual int Read(CString& path);
    virtual int Save(CString& path);
    virtual int Save();
    virtual int Init();
    virtual int InitSpecial();
    virtual void Print(CWnd* parent);
    virtual CString GetPrintTitle();
    virtual CArray<CString, CString>* GetPrintContents(long* page, CString* title);
    virtual int ReadFunctions(CString& path);
    virtual int IsStoringBottleInfo();
    virtual int UpdateRunTime();
    virtual void SetPositivePolarity(int positive);
    virtual void SetWMode(int mode);
    virtual void SetExperimentName(const CString& name);
    virtual CString GetExperimentName();
    virtual int GetEDCMaximumMode();
    virtual double GetReferenceConeVoltage();

    virtual void SetLaserType(int value);
    virtual void SetLaserEnergy(int value);
    virtual void SetFiringRate(int value);
    virtual void SetPlateSpeed(int value);
    virtual void SetAcquisitionType(int value);
    virtual void SetUsePeakParking(int value);
    virtual void SetPeakParkingPortNumber(int value);
    virtual void SetPeakParkingPulseWidth(int value);
    virtual void SetPatternFilename(CString fileName);
    virtual int GetLaserType();
    virtual int GetLaserEnergy();
    virtual int GetFiringRate();
    virtual int GetPlateSpeed();
    virtual int GetAcquisitionType();
    virtual int GetUsePeakParking();
    virtual int GetPeakParkingPortNumber();
    virtual int GetPeakParkingPulseWidth();
    virtual CString GetPatternFilename();

    virtual double GetInterScanDelayNormal();
    virtual double GetInterScanDelaySwitch();
    virtual double GetInterChannelDelay();
    virtual bool SolventDelayTempSupported();
    // Period 0 to 3; any other index gives a scratch value that no file sees.
    virtual double& GetSolventDelayTemp(int period);
    virtual double GetSolventDelayMaxTemp();
    virtual double GetSolventDelayMinTemp();
    virtual CString GetSolventDelayTempLabel();

    // Inserts in time order; returns the 1-based position used, or 0.
    virtual int InsertFunction(CAcquisitionFunction* function);
    virtual int MoveFunction(unsigned int from, unsigned int to);
    // Makes a function of the host's own class for the type; the base makes none.
    virtual CAcquisitionFunction* CreateFunction(FunctionType type);
    virtual FunctionType Wizard(FunctionType type, int option);
    virtual int CheckFunctionPosition(int n);
    virtual int GetNumberPICFunctions();
    virtual int IsDynamicRange();
    virtual void SetDynamicRange(int on);

    virtual bool ConfigureDataFile(CGenDataFile* file, int sample, bool lockMass);
    virtual void ConfigureDataFileAnalogs(CGenDataFile* file, int sample);
    virtual void StoreScan(CGenDataFile* file);
    virtual void StoreAnalogScan(CGenDataFile* file);
    virtual void FlushData(CGenDataFile* file);

    // Transfers through global memory belong to derived experiments.
    virtual int ReadExperimentIntoGlobalMemory();
    virtual int GetExperimentFromGlobalMemory();
    virtual int ReadFromExpToStruct();
    virtual int ReadFromStructToExp();
    virtual int ReadFromFunctionToStruct();
    virtual int ReadFromStructToFunction();

    // The lines of the experiment's report page; the experiment keeps them until the next call.
    CArray<CString, CString>* GetExperimentParamStrings(char separator);
    // Minutes added to every stored retention time (set by derived experiments).
    float GetTimeOffset() const { return m_fTimeOffset; }

protected:
    // One report line: the label's text, the separator and the value ("%.1f" for a number).
    CString MakeParamString(UINT label, char separator, double value);
    CString MakeParamString(UINT label, char separator, const CString& value);
    virtual void ModifyLockMassFunction(CGenDataFileFunction* function);
    virtual void CreateExperimentExtension(const std::string& typeId, const std::string& data);

public:
    static void CopyRawCalibCoeffs(RawCalibCoEffs& source, CGenDataFile::CalibCoefficients& target);

    void EnableIOWarnings(int on);
    CParameterFile* GetParamFile() const { return m_pParamFile; }
    const CString& GetFilePath() const { return m_strFilePath; }

    // Function list; positions are 1-based.
    int AddFunction(CAcquisitionFunction* function, int update);
    int InsertFunction(CAcquisitionFunction* function, unsigned int pos);
    int DeleteFunction();
    int DeleteFunction(unsigned int n);
    CAcquisitionFunction* GetFunction(unsigned int n) const;
    FunctionType GetFunctionType(unsigned int n) const;
    // 0-based index of that object, or -1.
    int GetFunctionPosition(const CAcquisitionFunction* function) const;
    int GetFunctionCount() const { return m_FunctionArray.GetSize(); }

    double GetMinimumMass();
    double GetMaximumMass();
    bool IsMutiModeExperiment();
    bool IsPolaritySwitchingExperiment();
    unsigned int GetReferenceScanFreq();

    // General settings.
    const CString& GetDate() const { return m_strDate; }
    const CString& GetVersion() const { return m_strVersion; }
    void SetVersion(const CString& version) { m_strVersion = version; }
    double GetRunTime() const { return m_flRunTime; }
    void SetRunTime(double minutes) { m_flRunTime = minutes; }
    const CString& GetOptionalText() const { return m_strOptionalText; }
    void SetOptionalText(const CString& text) { m_strOptionalText = text; }
    // Sample texts 1 to 20; 10 is the bottle text. Other numbers read empty and store nothing.
    CString GetSampleText(int n) const;
    void SetSampleText(int n, const CString& text);
    int SetExperimentNumber(int n) {
        m_nExperimentNumber = n;
        return 1;
    }
    int GetExperimentNumber() const { return m_nExperimentNumber; }
    // Channels 1 to 8.
    CString GetAnalogChannelDescription(int channel) const;
    int GetAnalogChannelEnabled(int channel) const;
    void SetAnalogChannel(int channel, const CString& description, int enabled);
    // Offsets 1 to 8.
    double GetMUXAnalogOffset(int channel) const;
    void SetMUXAnalogOffset(int channel, double offset);
    double GetReferenceRepeatFrequency() const { return m_flReferenceRepeatFrequency; }
    void SetReferenceRepeatFrequency(double v) { m_flReferenceRepeatFrequency = v; }
    void SetReferenceConeVoltage(double v) { m_flReferenceConeVoltage = v; }
    double GetReferenceScanTime() const { return m_flReferenceScanTime; }
    void SetReferenceScanTime(double v) { m_flReferenceScanTime = v; }
    int GetReferenceCentroidAverage() const { return m_nReferenceCentroidAverage; }
    void SetReferenceCentroidAverage(int v) { m_nReferenceCentroidAverage = v; }
    double GetReferenceCollisionEnergy() const { return m_flReferenceCollisionEnergy; }
    void SetReferenceCollisionEnergy(double v) { m_flReferenceCollisionEnergy = v; }
    double GetReferenceSetMass() const { return m_flReferenceSetMass; }
    void SetReferenceSetMass(double v) { m_flReferenceSetMass = v; }
    // Periods 0 to 3.
    double GetSolventDelayValueA(int period) const;
    double GetSolventDelayValueB(int period) const;
    void SetSolventDelay(int period, double valueA, double valueB);
    void SetSolventDelayTemp(int period, double temperature);
    const CString& GetSecondFile() const { return m_strSecondFile; }
    int GetSecondFileFlag() const { return m_nSecondFileFlag; }
    void SetSecondFile(const CString& text, int flag) {
        m_strSecondFile = text;
        m_nSecondFileFlag = flag;
    }
    CString GetNegCalibrationFilename() const { return m_strNegCalibrationFile; }
    void SetNegCalibrationFilename(const CString& name) { m_strNegCalibrationFile = name; }
    int GetNegCalibrationEnabled() const { return m_nNegCalibrationEnabled; }
    void SetNegCalibrationEnabled(int on) { m_nNegCalibrationEnabled = on; }
    int GetNegCalibrationAvailable() const { return m_nNegCalibrationAvailable; }
    void SetNegCalibrationAvailable(int on) { m_nNegCalibrationAvailable = on; }
    int GetDivertValveControl() const { return m_nDivertValveControl; }
    void SetDivertValveControl(int v) { m_nDivertValveControl = v; }
    int GetPositivePolarity() const { return m_nPositivePolarity; }
    int GetWMode() const { return m_nWMode; }
    int GetDREMode() const { return m_nDREMode; }
    void SetDREMode(int mode) { m_nDREMode = mode; }

    // Extensions.
    void SetExperimentExtension(CountedPointer<CExperimentExtension> extension);
    CountedPointer<CExperimentExtension> GetExperimentExtension() const;
    void SetDefaultTimedEventsExtenstion();
    static void
    RegisterExperimentExtensionFactory(SharedPointer<CExperimentExtensionFactory> factory);

    // What the last Read could not take from the file, in file order (our own diagnostics).
    const std::vector<ionwright::MethodReadIssue>& GetReadIssues() const { return m_ReadIssues; }
    void AddReadIssue(const CString& section, const CString& entry, const char* problem);

    static int m_bDisplayWarningMessages;
    static SharedPointer<CExperimentExtensionFactory> m_ExperimentExtensionFactory;

protected:
    // True when prev starts no later than cur and cur no later than next.
    bool CheckFunctionOrder(CAcquisitionFunction* prev, CAcquisitionFunction* cur,
                            CAcquisitionFunction* next);
    void SetDefaults();
    void DeleteAllFunctions();
    void Renumber();
    // The number of functions that the count field and the arrays both cover.
    unsigned int CoveredCount() const;
    // Traces a general entry that did not read, as the prepared warning text.
    void NoteGeneralEntryFailure(const CString& entry, bool missing);

    CString m_strFilePath;
    CString m_strName;
    CString m_strDate;
    CString m_strVersion;
    double m_flRunTime;
    CString m_strOptionalText;
    CString m_strSampleText[kSampleTexts];
    int m_nExperimentNumber;
    uint32_t m_nFunctionCount;
    sAnalogChannelType m_AnalogChannels[kAnalogChannels];
    double m_flReferenceRepeatFrequency;
    double m_flReferenceConeVoltage;
    double m_flReferenceScanTime;
    int m_nReferenceCentroidAverage;
    double m_flReferenceCollisionEnergy;
    double m_flReferenceSetMass;
    sSolventDelayType m_SolventDelay[kSolventDelayPeriods];
    CString m_strSecondFile;
    int m_nSecondFileFlag;
    CString m_strNegCalibrationFile;
    int m_nNegCalibrationEnabled;
    int m_nNegCalibrationAvailable;
    int m_nDivertValveControl;
    int m_nPositivePolarity;
    int m_nWMode;
    int m_nDREMode;
    double m_flMUXAnalogOffset[kAnalogChannels];
    CArray<FunctionType, FunctionType> m_FunctionTypeArray;
    CArray<CAcquisitionFunction*, CAcquisitionFunction*> m_FunctionArray;
    CParameterFile* m_pParamFile;
    CountedPointer<CExperimentExtension> m_pExperimentExtension;

    // Data-file side: set by derived experiments, used while a method runs.
    float m_fTimeOffset;    // minutes, added to every stored retention time
    int m_nExtraStatistics; // switch for the two extra scan statistics
    float m_fExtraStatistic1;
    float m_fExtraStatistic2;
    CDWordArray m_ValueList;              // header list entries
    std::vector<uint32_t> m_AnalogBuffer; // four-byte values, grown as needed

    // The last report page (see GetPrintContents).
    std::unique_ptr<CArray<CString, CString>> m_pParamStrings;
    double m_flScratchTemperature;
    // The message-box switch, kept for a file object that Init has not made yet.
    int m_nIOWarnings = 1;
    std::vector<ionwright::MethodReadIssue> m_ReadIssues;
};
