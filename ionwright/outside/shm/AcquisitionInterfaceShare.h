#pragma once
// The acquisition interface share: the scan being acquired, the analog block and a few status
// words, published by the acquisition system and read by any process of the suite.
//
// Readers construct a CAcquisitionInterfaceShare around each use. Construction takes a
// consistent copy of the current scan (record, per-point arrays, flags, mass range); the static
// members and the entry table describe that copy until the next construction or Refresh().
// The data areas are read and written directly, each call seeing one whole write.
#include <ionwright/platform/Win32Types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Data areas by number, with the capacity of each in bytes.
enum EAcqInterfaceData : int32_t {
    eAcqAnalogData = 11,      // analog block, (channels + 1) x samples 32-bit values
    eAcqProbeStatus = 51,     // 40 bytes of probe ramp status
    eAcqMultipleIonMode = 63, // the current MultipleIonMode, int32
};
constexpr uint32_t kAcqAnalogDataCapacity = 256 * 1024;
constexpr uint32_t kAcqProbeStatusSize = 40;

// The current scan record (entry 1). The offsets of the named fields are fixed.
struct AcqScanRecord {
    double dTime;              // 0: seconds from the start of acquisition
    int32_t nScanNumber;       // 8
    int32_t nDataPoints;       // 12: points of this scan
    double dLowerMass;         // 16
    double dUpperMass;         // 24
    double dTic;               // 32: total ion current
    double dBasePeakMass;      // 40
    double dBasePeakIntensity; // 48
    char szDescription[224];   // 56
    uint32_t nFunction;        // 280: function number, from 1
    uint32_t nSegment;         // 284
    uint32_t nNumFlags;        // 288
    uint32_t nReserved0;       // 292
    int32_t nScanKind;         // 296
    int32_t nSubKind;          // 300
    uint8_t byFlagBits;        // 304: four flag bits in the low bits
    uint8_t byReserved1[2];    // 305
    uint8_t bySkip;            // 307: the scan is not to be stored
    uint8_t byReserved2;       // 308
    uint8_t byMCA;             // 309: multichannel-analyser scan
    uint8_t byReserved3[2];    // 310
    uint32_t nReserved[2];     // 312
};
static_assert(sizeof(AcqScanRecord) == 320);
static_assert(offsetof(AcqScanRecord, nFunction) == 280);
static_assert(offsetof(AcqScanRecord, nScanKind) == 296);
static_assert(offsetof(AcqScanRecord, nSubKind) == 300);
static_assert(offsetof(AcqScanRecord, byFlagBits) == 304);
static_assert(offsetof(AcqScanRecord, bySkip) == 307);
static_assert(offsetof(AcqScanRecord, byMCA) == 309);

// The analog header; the two counts sit at bytes 260 and 272.
struct AcqDataHeader {
    char szDescription[260]; // 0
    int32_t nSamples;        // 260: samples in the analog block
    int32_t nSampleInterval; // 264: milliseconds between samples
    int32_t nReserved;       // 268
    int32_t nChannels;       // 272: channels per sample
    int32_t nReserved2[3];   // 276
};
static_assert(sizeof(AcqDataHeader) == 288);
static_assert(offsetof(AcqDataHeader, nSamples) == 260);
static_assert(offsetof(AcqDataHeader, nChannels) == 272);

// One entry of the entry table: 16 bytes, the third word the offset of the entry's data within
// the reader's copy of the scan (never an address, which would not survive a process boundary).
struct AcqInterfaceEntry {
    uint32_t nEntry;       // entry number
    uint32_t nElementSize; // bytes per element (the record counts as one element)
    uint32_t nOffset;      // offset of the data in the copy; reach it with GetEntryData
    uint32_t nBytes;       // bytes of data the entry holds
};
static_assert(sizeof(AcqInterfaceEntry) == 16);

// Entries: 0 unused, 1 the scan record, 2 to 6 the per-point arrays, 7 the flag bytes.
constexpr int kAcqRecordEntry = 1;
constexpr int kAcqFirstArrayEntry = 2;
constexpr int kAcqArrayCount = 5;
constexpr int kAcqFlagsEntry = 7;
constexpr int kAcqEntryCount = 8;

class CAcquisitionInterfaceShare {
public:
    // Takes a copy of the current scan; with no share yet the copy is empty (all zero).
    CAcquisitionInterfaceShare();
    virtual ~CAcquisitionInterfaceShare();
    CAcquisitionInterfaceShare(const CAcquisitionInterfaceShare&) = delete;
    CAcquisitionInterfaceShare& operator=(const CAcquisitionInterfaceShare&) = delete;

    // Copies at most `size` bytes of the area into the buffer; never more than the area holds.
    // Returns the bytes stored (0 when the area is unknown, never written or the share absent).
    static int GetDataArea(int area, void* buffer, int size);
    // Stores the data as the area's content; later readers see it whole. Returns 1, or 0 when
    // the area is unknown, the data is larger than the area or the share cannot be opened.
    static int SetDataArea(int area, const void* data, int size);
    // Fills the header of the latest analog block; 1 on success, 0 (counts 0) otherwise.
    static int GetDataHeader(AcqDataHeader* header);
    static int GetDataHeader(AcqDataHeader& header) { return GetDataHeader(&header); }

    // Flag entries of the copied scan.
    int GetNumFlags(unsigned int& count) const;
    // Takes a new copy of the current scan; FALSE when there is no share.
    BOOL Refresh();
    // TRUE when the last copy came from a published scan.
    static BOOL IsScanAvailable();

    // The data of an entry of the copy, or null for an entry that holds nothing.
    static void* GetEntryData(int entry);
    static uint32_t GetEntrySize(int entry);
    static AcqScanRecord* GetScanRecord();

    static int32_t m_nDataPoints;
    static double m_fLowerMass;
    static double m_fUpperMass;
    static AcqInterfaceEntry m_aAcqInterfaceEntries[kAcqEntryCount];
};

namespace ionwright {

// One per-point array of a published scan.
struct AcqArray {
    const void* data = nullptr;
    uint32_t elementSize = 4;
    uint32_t count = 0;
};

// The acquisition system's side: publishes scans and analog blocks. Opening replaces an
// incompatible block; a scan that does not fit the share is refused whole.
class AcquisitionPublisher {
public:
    AcquisitionPublisher();
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // The record's nDataPoints and nNumFlags are set from the arguments. Returns 1 or 0.
    int PublishScan(const AcqScanRecord& record, int32_t dataPoints, double lowerMass,
                    double upperMass, std::span<const AcqArray> arrays,
                    std::span<const uint8_t> flags);
    // The block must hold (nChannels + 1) x nSamples 32-bit values. Returns 1 or 0.
    int PublishAnalog(const AcqDataHeader& header, const void* block, uint32_t bytes);
    // Scans published since the share was made.
    uint64_t ScanCount() const;

private:
    bool ok_ = false;
    std::string error_;
};

// Points each per-point array can hold (IONWRIGHT_ACQ_MAX_POINTS, default 262144) and
// bytes per array element at most.
uint32_t acqMaxPoints();
constexpr uint32_t kAcqMaxElementSize = 8;
constexpr uint32_t kAcqMaxFlags = 4096;
// Removes this prefix's share (tests, a fresh start of the acquisition system).
void removeAcquisitionShare();
// Whether this prefix's share exists now, made by this process or another.
bool acquisitionShareExists();

} // namespace ionwright
