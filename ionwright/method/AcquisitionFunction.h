#pragma once
// One function of an acquisition method: one kind of scan over a mass range and a time window,
// with its channels and at most one function extension. Hosts derive their instrument's function
// classes from it and override the virtual settings, whose base versions do nothing.
#include <ionwright/extensions/FunctionExtension.h>
#include <ionwright/definitions/FunctionVocabulary.h>
#include <ionwright/outside/rawdata/GenDataFile.h>
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/Object.h>

#include <cstdint>
#include <memory>
#include <string>

class CAcquisitionExperiment;
class CAcquisitionFunctionSetupDialog;
class CParameterFile;
class CWnd;
struct sMCAScanAccumulator;

// One selected-ion channel.
struct sSIRMassType {
    double m_flMass;         // the SIR mass, or the MRM parent mass
    double m_flDwellTime;    // seconds
    double m_flDelayTime;    // seconds
    double m_flDaughterMass; // MRM daughter mass
    int32_t m_bUseAsLockMass;
    int32_t m_bUseSampleList1; // the mass is an index into the host's sample list
    int32_t m_bUseSampleList2; // the daughter mass is such an index
    uint8_t m_bChannelFlag;
};

class CAcquisitionFunction : public CObject, public CAcquisitionFunctionVocabulary {
    DECLARE_DYNCREATE(CAcquisitionFunction)

public:
    // The channel table always has this many records.
    static constexpr unsigned int kMaxChannels = 32;

    CAcquisitionFunction();
    CAcquisitionFunction(CParameterFile* file, bool hardDefaults);
    ~CAcquisitionFunction() override;
    // Functions own data-file objects and share extensions; they copy through CopyFunction.
    CAcquisitionFunction(const CAcquisitionFunction&) = delete;

    // Data-file side.
    virtual bool AddDataFileFunction(CGenDataFile* file);
    virtual bool StoreScan(CGenDataFile* file, COptScanStats& stats,
                           CGenDataFile::SScanFlags& flags);
    virtual bool StoreMCAScan(CGenDataFile* file, COptScanStats& stats,
                              CGenDataFile::SScanFlags& flags);
    virtual void FlushData(CGenDataFile* file);

    // The caller owns the copy; it shares this function's extension.
    virtual CAcquisitionFunction* Clone();
    virtual int Save(CString& fileName, unsigned int index);
    virtual int Read(CString& fileName, unsigned int index, bool fileIsOpen);
    virtual int Initialise(bool hardDefaults, bool unused);
    virtual int InitialiseWizardData();
    virtual CString Describe();
    virtual int Setup(CWnd* parent);

    virtual double GetScanTime();
    virtual void SetScanTime(double seconds);
    virtual double GetCycleTime();
    virtual void SetCycleTime(double seconds);
    virtual bool HasMultipleChannels();
    virtual int GetChannelCount();
    virtual double GetChannelDelay(int channel);
    virtual void SetChannelDelay(int channel, double seconds);
    virtual double GetChannelDwell(int channel);
    virtual void SetChannelDwell(int channel, double seconds);
    virtual bool GetAutoDwellFlag();
    virtual void SetAutoDwellFlag(bool flag);
    virtual bool UpdateOrbanta();

    virtual CAcquisitionFunction& operator=(const CAcquisitionFunction* source);
    virtual CAcquisitionFunction& operator=(const CAcquisitionFunction& source);
    virtual bool CopyFunction(const CAcquisitionFunction* source);

    virtual int GetNumChannels();
    virtual double GetSirMass(int channel);
    virtual bool GetSirMass(int channel, double& mass);
    virtual double GetMRMDaughterMass(int channel);
    virtual double GetMRMParentMass(int channel);
    virtual double GetDwellTime(int channel);
    virtual double GetDelayTime(int channel);
    // The lines of the function's report page; the function keeps them until the next call.
    virtual CArray<CString, CString>* GetFunctionParamStrings(char separator);

    virtual void SetFunctionType(FunctionType type);
    virtual void SetPolarity(Polarity polarity);
    virtual void SetIonMode(InstrumentIonMode mode);
    virtual void SetStartTime(double minutes);
    virtual void SetEndTime(double minutes);
    virtual void SetStartMass(double mass);
    virtual void SetEndMass(double mass);
    virtual FunctionType GetFunctionType();
    virtual Polarity GetPolarity();
    virtual InstrumentIonMode GetIonMode();
    virtual double GetStartTime();
    virtual double GetEndTime();
    virtual double GetStartMass();
    virtual double GetEndMass();
    virtual int GetEDCMaximumMode();

    // Reference (lock-mass) settings of derived instruments.
    virtual void SetReferenceSetMass(double value);
    virtual void SetReferenceScanTime(double value);
    virtual void SetReferenceCentroidAverage(int value);
    virtual void SetReferenceConeVoltage(double value);
    virtual void SetReferenceCollisionEnergy(double value);
    virtual void SetReferenceRepeatFrequency(double value);
    virtual double GetReferenceSetMass();
    virtual double GetReferenceScanTime();
    virtual double GetReferenceConeVoltage();
    virtual int GetReferenceCentroidAverage();
    virtual double GetReferenceCollisionEnergy();
    virtual double GetReferenceRepeatFrequency();

    virtual void SetUsePeakParking(int value);
    virtual void SetPeakParkingPortNumber(int value);
    virtual void SetPeakParkingPulseWidth(int value);
    virtual int GetUsePeakParking();
    virtual int GetPeakParkingPortNumber();
    virtual int GetPeakParkingPulseWidth();

    virtual void SetLaserType(int value);
    virtual void SetLaserEnergy(int value);
    virtual void SetFiringRate(int value);
    virtual void SetPlateSpeed(int value);
    virtual void SetPatternFilename(CString fileName);
    virtual void SetAcquisitionType(int value);
    virtual void SetLockMassFunction(bool on);
    virtual void SetLCMPLockMassFunction(bool on);
    virtual int GetLaserType();
    virtual int GetLaserEnergy();
    virtual int GetFiringRate();
    virtual int GetPlateSpeed();
    virtual CString GetPatternFilename();
    virtual int GetAcquisitionType();

    virtual bool GetLockMassFunction();
    virtual int UseProbeRampMethod();
    virtual CString GetProbeRampMethod();
    virtual void SetProbeRampMethod(CString method);
    virtual void SetUseProbeRampMethod(int use);

protected:
    // Attaches what the factory makes of the identifier; an unknown one leaves no extension.
    virtual void CreateFunctionExtension(const std::string& typeId, const std::string& data);

public:
    // Plain fields.
    unsigned int GetRepeats() const { return m_nRepeats; }
    int GetPositivePolarity() const { return m_Polarity == 1 ? 1 : 0; }
    void SetPositivePolarity(int positive) { m_Polarity = positive ? Polarity(1) : Polarity(0); }
    int GetWMode() const { return m_nWMode; }
    void SetWMode(int mode) { m_nWMode = mode; }
    int GetDREMode() const { return m_nDREMode; }
    void SetDREMode(int mode) { m_nDREMode = mode; }
    void SetEDCMaximumMode(int mode) { m_nEDCMaximumMode = mode; }
    void SetNumFunctions(int n) { m_nNumFunctions = n; }
    void SetNumPICFunctions(int n) { m_nNumPICFunctions = n; }
    double GetPrimaryLockSpan() const { return m_flPrimaryLockSpan; }
    void SetPrimaryLockSpan(double span) { m_flPrimaryLockSpan = span; }
    double GetSecondaryLockSpan() const { return m_flSecondaryLockSpan; }
    void SetSecondaryLockSpan(double span) { m_flSecondaryLockSpan = span; }
    double GetLockMassThreshold() const { return m_flLockMassThreshold; }
    // Returns the previous threshold.
    double SetLockMassThreshold(double threshold);
    double GetLockStep() const { return m_flLockStep; }
    int GetFastLockOn() const { return m_nFastLockOn; }
    void SetFastLockOn(int on) { m_nFastLockOn = on; }
    SIRModeType GetSirMode() const { return m_SirMode; }
    void SetSirMode(SIRModeType mode) { m_SirMode = mode; }
    double GetPrecursor() const { return m_flPrecursor; }
    double GetResolution() const { return m_flResolution; }
    int SetResolution(double resolution);
    int isFunctionOn() const { return m_nFunctionOn; }
    void SetFunctionOn(int on) { m_nFunctionOn = on; }
    int isFunctionExclusive() const { return m_nFunctionExclusive; }
    void SetFunctionExclusive(int exclusive) { m_nFunctionExclusive = exclusive; }
    int isPeakDisplayTuneMode() const { return m_nPeakDisplayTuneMode; }
    void SetPeakDisplayTuneMode(int on) { m_nPeakDisplayTuneMode = on; }
    CAcquisitionExperiment* GetExperiment() const { return m_pExperiment; }
    void SetExperiment(CAcquisitionExperiment* experiment) { m_pExperiment = experiment; }
    CParameterFile* GetParamFile() const { return m_pParamFile; }

    // Channels (0-based). Counts of 32 or more are refused.
    int SetNumChannels(unsigned int n);
    bool SetSirMass(int channel, double mass);
    double SetMRMDaughterMass(int channel, double mass);
    bool SetUseAsLockMass(int channel, bool on);
    bool SetUseSampleList1(int channel, bool on);
    bool SetUseSampleList2(int channel, bool on);
    bool UseSampleList1(int channel);
    bool UseSampleList2(int channel);
    bool UseAsLockMass(int channel);
    sSIRMassType* GetSirStruct() { return &m_SirMasses[0]; }

    // Extensions.
    void SetFunctionExtension(CountedPointer<CFunctionExtension> extension);
    // Returns the parent index given to the extension, or -1 for a null extension.
    int SetFunctionExtension(CountedPointer<CFunctionExtension> extension, bool append);
    CountedPointer<CFunctionExtension> GetFunctionExtension() const;
    static void RegisterFunctionExtensionFactory(SharedPointer<CFunctionExtensionFactory> factory);

    unsigned int GetFunctionNumber() const { return m_nFunctionNumber; }
    // Our own: the experiment renumbers its functions after every list operation.
    void SetFunctionNumber(unsigned int n) { m_nFunctionNumber = n; }
    const CString& GetSectionName() const { return m_strSectionName; }

    // Copied from the experiment's switch when an experiment is constructed.
    static int m_bDisplayWarningMessages;
    static SharedPointer<CFunctionExtensionFactory> m_functionExtensionFactory;

protected:
    // The experiment gives the functions it holds its parameter file.
    friend class CAcquisitionExperiment;

    // Describes this function in a data-file function; false when no ion mode code can be formed.
    bool ConfigureDataFileFunction(CGenDataFileFunction* function);

    // One report line: the label (a string resource or a text), the separator (n times where
    // a count is given) and the value ("%.1f" unless a precision is given).
    CString MakeParamString(UINT label, char separator, const CString& value);
    CString MakeParamString(UINT label, char separator, double value);
    CString MakeParamString(UINT label, char separator, double value, unsigned int precision);
    CString MakeParamString(UINT label, char separator, int n, double value);
    CString MakeParamString(UINT label, char separator, int n, const CString& value);
    CString MakeParamString(UINT label, unsigned int n, char separator, double value);
    CString MakeParamString(UINT label, unsigned int n, char separator, double value,
                            unsigned int precision);
    CString MakeParamString(const CString& label, char separator, const CString& value);
    CString MakeParamString(const CString& label, char separator, double value);
    CString MakeParamString(const CString& label, char separator, double value,
                            unsigned int precision);
    CString MakeParamString(const CString& label, char separator, int n, double value);
    CString MakeParamString(const CString& label, char separator, int n, const CString& value);
    CString MakeParamString(const CString& label, unsigned int n, char separator, double value);
    CString MakeParamString(const CString& label, unsigned int n, char separator, double value,
                            unsigned int precision);

    // Stores what the defaults dialog returned with OK and writes the user's defaults.
    void ApplySetupValues(const CAcquisitionFunctionSetupDialog& dialog);
    // Releases the data-file objects (the data-file side owns their types).
    void FreeDataFileObjects();
    // Forms the section name of index (and of index + 1 as the end of the section).
    void FormSectionNames(unsigned int index);
    // A channel index within the channel count.
    bool InUse(int channel) const {
        return channel >= 0 && unsigned(channel) < m_nNumChannels &&
               unsigned(channel) < kMaxChannels;
    }
    // The record of any channel index; outside the 32 records a zero record stands in.
    const sSIRMassType& Record(int channel) const;
    void CopyCommon(const CAcquisitionFunction& source);

    double m_flStartMass;
    double m_flEndMass;
    double m_flStartTime;
    double m_flEndTime;
    double m_flScanTime;
    double m_flInterScanTime;
    uint32_t m_nScansToSum;
    uint32_t m_nRepeats;
    InstrumentIonMode m_IonMode;
    Polarity m_Polarity;
    DataFormat m_DataFormat;
    int m_nWMode;
    int m_nDREMode;
    int m_nEDCValue;
    int m_nEDCMaximumMode;
    uint32_t m_dwEDC[4];
    uint32_t m_dwEDCReserved[6];
    FunctionType m_FunctionType;
    CString m_strTuneParameterFile;
    uint32_t m_nFunctionNumber;
    int m_nSecondaryNumber;
    int m_nNumFunctions;
    int m_nNumPICFunctions;
    double m_flPrimaryLockSpan;
    double m_flSecondaryLockSpan;
    double m_flLockMassThreshold;
    double m_flLockStep;
    int m_nFastLockOn;
    SIRModeType m_SirMode;
    uint32_t m_nNumChannels;
    sMCAScanAccumulator* m_pMCABuffers;
    sSIRMassType m_SirMasses[kMaxChannels];
    double m_flPrecursor;
    double m_flResolution;
    int m_nFunctionOn;
    int m_nFunctionExclusive;
    int m_nPeakDisplayTuneMode;
    int m_nUseProbeRampMethod;
    CString m_strProbeRampMethod;
    CAcquisitionExperiment* m_pExperiment;
    bool m_bLockMassFunction;
    bool m_bLCMPLockMassFunction;
    CString m_strDescription;
    CParameterFile* m_pParamFile;
    CString m_strSectionName;
    CString m_strNextSectionName;
    CGenDataFileFunction* m_pDataFileFunction;
    CountedPointer<CFunctionExtension> m_pFunctionExtension;
    // The last report page (see GetFunctionParamStrings).
    std::unique_ptr<CArray<CString, CString>> m_pParamStrings;
};
