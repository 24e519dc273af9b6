#pragma once
// The raw data file writer. A run describes itself (header texts, analog channels, one
// description per function) and appends every scan. Our implementation writes a raw data
// folder (docs/raw-data-file.md); every operation is virtual so that a host may redirect it.
#include <ionwright/outside/rawdata/GenDataFileFunction.h>
#include <ionwright/outside/rawdata/OptScanStats.h>
#include <ionwright/platform/Win32Types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGenDataFile;

// A calibration polynomial as the acquisition system packs it (64 bytes, 4-byte aligned):
// order, six coefficients, type, and eight bytes passed on unchanged.
#pragma pack(push, 4)
struct RawCalibCoEffs {
    int32_t m_nOrder;
    double m_dCoefficients[6];
    int32_t m_nType;
    BYTE m_abReference[8];
};
#pragma pack(pop)
static_assert(sizeof(RawCalibCoEffs) == 64);
static_assert(offsetof(RawCalibCoEffs, m_dCoefficients) == 4);
static_assert(offsetof(RawCalibCoEffs, m_nType) == 52);
static_assert(offsetof(RawCalibCoEffs, m_abReference) == 56);

// Names one data-file function of a writer; yields it through GetFunction.
class CGenDataFileFunctionHandle {
public:
    CGenDataFileFunctionHandle() = default;
    virtual ~CGenDataFileFunctionHandle() = default;
    CGenDataFileFunctionHandle(const CGenDataFileFunctionHandle&) = default;
    CGenDataFileFunctionHandle& operator=(const CGenDataFileFunctionHandle&) = default;

    // 0 on success; the function stays owned by its writer.
    virtual int GetFunction(CGenDataFileFunction*& pFunction) const;
    int GetNumber() const { return m_nFunction; }

private:
    friend class CGenDataFile;
    CGenDataFile* m_pFile = nullptr;
    int m_nFunction = 0;
};

class CGenDataFile {
public:
    // Bits 2 to 5 carry the acquisition system's four scan flag bits; the others are the host's.
    struct SScanFlags {
        BYTE m_nBits = 0;

        unsigned GetAcquisitionFlags() const { return (m_nBits >> 2) & 0x0Fu; }
        void SetAcquisitionFlags(unsigned nFlags) {
            m_nBits = BYTE((m_nBits & ~0x3Cu) | ((nFlags & 0x0Fu) << 2));
        }
    };

    // A calibration polynomial as the writer takes it (72 bytes, see CopyRawCalibCoeffs).
    struct CalibCoefficients {
        int32_t m_nOrder = 0;
        int32_t m_nUnused1 = 0;
        double m_dCoefficients[6] = {};
        int32_t m_nType = 0;
        int32_t m_nUnused2 = 0;
        alignas(8) BYTE m_abReference[8] = {};
    };

    static_assert(sizeof(CalibCoefficients) == 72);
    static_assert(offsetof(CalibCoefficients, m_dCoefficients) == 8);
    static_assert(offsetof(CalibCoefficients, m_nType) == 56);
    static_assert(offsetof(CalibCoefficients, m_abReference) == 64);

    // Results of the operations: 0 is success.
    enum Result {
        Success = 0,
        ErrorNotOpen = 1,
        ErrorIO = 2,
        ErrorExists = 3,
        ErrorArgument = 4,
        ErrorNoFunction = 5,
    };

    // Byte sizes of one element of the scan data areas.
    static constexpr size_t MassBytes = 8;      // double per point
    static constexpr size_t IntensityBytes = 4; // float per point
    static constexpr size_t ExtraBytes = 4;     // float per point, optional area
    // Points and flag entries one scan may hold.
    static constexpr int MaxPoints = 16 * 1024 * 1024;

    CGenDataFile();
    // Opens at once; IsOpen tells whether that worked.
    explicit CGenDataFile(const char* szPath, bool bReplace = false);
    virtual ~CGenDataFile();
    CGenDataFile(const CGenDataFile&) = delete;
    CGenDataFile& operator=(const CGenDataFile&) = delete;

    // Creates the raw data folder (a ".raw" name by custom). An existing raw data folder is
    // left alone unless bReplace is set; then the new run is written in a folder beside it
    // and takes its place only when it is closed complete.
    virtual int Open(const char* szPath, bool bReplace = false);
    // Writes the description, makes every scan durable and closes. Safe to call twice. Fails
    // (ErrorIO) also when a scan or analog block could not be stored since Open, even if later
    // ones were: the run is incomplete. A replacement that fails leaves the earlier run.
    virtual int Close();
    virtual bool IsOpen() const;
    // Rewrites the header, function and analog description files now (each atomically).
    virtual int WriteDescription();

    // Header texts, in the order of the header lines.
    virtual int SetVersion(short nMajor, short nMinor);
    virtual int SetAcquiredName(const char* szText);
    virtual int SetAcquiredDate(const char* szText);
    virtual int SetAcquiredTime(const char* szText);
    virtual int SetJobCode(const char* szText);
    virtual int SetTaskCode(const char* szText);
    virtual int SetUserName(const char* szText);
    virtual int SetInstrument(const char* szText);
    virtual int SetConditions(const char* szText);
    virtual int SetLaboratoryName(const char* szText);
    virtual int SetSampleDescription(const char* szText);
    // Minutes; the run's time offset.
    virtual int SetSolventDelay(float fMinutes);
    virtual int SetSubmitter(const char* szText);
    virtual int SetSampleID(const char* szText);
    virtual int SetBottleNumber(const char* szText);
    virtual int SetPlateDesc(const char* szText);
    virtual int SetCalMS1Lag(int nLag);
    virtual int SetCalMS1Static(const char* szText);
    virtual int SetCalMS1Dynamic(const char* szText);
    virtual int SetCalMS2Lag(int nLag);
    virtual int SetCalMS2Static(const char* szText);
    virtual int SetCalMS2Dynamic(const char* szText);
    virtual int SetAssociatedDatafile(const char* szText);
    virtual int SetCalMS1StaticParams(const char* szText);
    virtual int SetCalMS1DynamicParams(const char* szText);
    virtual int SetCalMS1FastParams(const char* szText);
    virtual int SetCalMS2StaticParams(const char* szText);
    virtual int SetCalMS2DynamicParams(const char* szText);
    virtual int SetCalMS2FastParams(const char* szText);
    virtual int SetCalTime(const char* szText);
    virtual int SetCalDate(const char* szText);
    virtual int SetProcessed(const char* szText);
    // Per-function calibration lines, numbered from 1.
    virtual int SetCalFunction(int nFunction, const char* szText);
    virtual int SetCalSegment(int nSegment, const char* szText);
    virtual int SetCalStdDevFunction(int nFunction, double dStdDev);
    virtual int SetPICMRMFunction(const char* szText);
    virtual int SetPICScanFunction(const char* szText);
    // One entry (0-based) of the fluxtrain function list.
    virtual int SetFluxtrainFunction(int nIndex, int32_t nValue);
    virtual int SetCalibrationFile(const char* szText);

    // Analog channels. The sample is 0 for a single multiplexed sample, else 1-based.
    virtual int SetAnalogSample(int nSample);
    // Channel index 0 to 7.
    virtual int SetAnalogOffset(int nChannel, double dOffset);
    // Channel k (1-based) with its text, its column in the analog block (1-based, after the
    // time) and its display order.
    virtual int DescribeAnalogChannel(int nChannel, const char* szDescription, int nColumn,
                                      int nOrder);

    // Functions: AddFunction copies the description; its number is GetNumFunctions() after it.
    virtual int AddFunction(const CGenDataFileFunction& function);
    virtual int GetNumFunctions() const;
    // 1-based; 0 on success.
    virtual int GetFunctionHandle(int nFunction, CGenDataFileFunctionHandle& handle);

    // Whether scans from now on should update live displays (recorded with each scan).
    virtual int SetUpdate(BOOL bUpdate);

    // Stores one scan: masses are doubles, intensities and the optional extra area floats,
    // one byte per flag entry. Retention time in minutes. Appended at once.
    virtual int StoreScan(int nFunction, COptScanStats& stats, SScanFlags& flags, UINT nFlags,
                          double dLowMass, double dHighMass, double dRetentionTime,
                          const void* pMasses, const void* pIntensities, const void* pFlagBytes,
                          const void* pExtra, int nPoints, int nReserved1, int nReserved2);
    // The same for profile data; recorded with its own store kind.
    virtual int StoreProfileScan(int nFunction, COptScanStats& stats, SScanFlags& flags,
                                 UINT nFlags, double dLowMass, double dHighMass,
                                 double dRetentionTime, const void* pMasses,
                                 const void* pIntensities, const void* pFlagBytes,
                                 const void* pExtra, int nPoints, int nReserved1, int nReserved2);
    // One analog block of (nChannels + 1) x nSamples 4-byte words: a leading double, the time
    // of the block in minutes, then the readings as floats, sample by sample.
    virtual int StoreAnalogScan(int nSamples, int nChannels, const void* pBlock);

    // Our own.
    const std::string& GetPath() const { return path_; }
    const std::string& GetLastErrorText() const { return error_; }
    // Scans stored in the file since Open.
    long long GetScanCount() const { return scans_; }
    // Scans and analog blocks that could not be stored since Open.
    long long GetFailedStoreCount() const { return failedStores_; }

protected:
    // Appends one scan record with the given store kind (0 scan, 1 profile).
    int AppendScan(int nStoreKind, int nFunction, const COptScanStats& stats,
                   const SScanFlags& flags, UINT nFlags, double dLowMass, double dHighMass,
                   double dRetentionTime, const void* pMasses, const void* pIntensities,
                   const void* pFlagBytes, const void* pExtra, int nPoints, int nReserved1,
                   int nReserved2);

private:
    friend class CGenDataFileFunctionHandle;
    int setText(int field, const char* text);
    int fail(int code, const std::string& text);
    void storeFailed();
    int writeAll(int fd, const void* data, size_t size);
    int commitDescription();
    std::string headerText() const;
    std::string functionsText() const;
    std::string analogText() const;

    struct AnalogChannel {
        int channel = 0;
        std::string description;
        int column = 0;
        int order = 0;
    };

    std::string path_;
    std::string work_; // where the files are written: the folder, or one beside it
    std::string error_;
    std::string firstFailure_;
    long long failedStores_ = 0;
    int scanFd_ = -1;
    int analogFd_ = -1;
    bool dirty_ = true;
    // A failed append whose part record could not be cut off: nothing more may follow it.
    bool scansTorn_ = false;
    bool analogTorn_ = false;
    long long scans_ = 0;
    BOOL update_ = TRUE;
    std::vector<std::string> texts_;
    short versionMajor_ = 1;
    short versionMinor_ = 0;
    float solventDelay_ = 0.0f;
    int calLag_[2] = {0, 0};
    std::map<int, std::string> calFunctions_;
    std::map<int, std::string> calSegments_;
    std::map<int, double> calStdDev_;
    std::map<int, int32_t> fluxtrain_;
    int analogSample_ = 0;
    std::map<int, double> analogOffsets_;
    std::vector<AnalogChannel> analogChannels_;
    std::vector<std::unique_ptr<CGenDataFileFunction>> functions_;
    std::vector<unsigned char> record_;
};
