#pragma once
// A fixed 104-byte description of one function, exchanged with other processes through named
// global memory. The record is kept as its little-endian bytes, at the offsets other processes
// read it at.
#include <ionwright/definitions/FunctionVocabulary.h>
#include <ionwright/outside/shm/GlobalMemory.h>
#include <ionwright/platform/CString.h>

#include <cstdint>

class CMSFunctionHeader : public CGlobalMemory {
public:
    static constexpr int kRecordSize = 104;
    // Byte offsets of the fields.
    enum {
        kStartMass = 0,
        kEndMass = 8,
        kScanTime = 64,
        kInterScanDelay = 72,
        kFunctionCode = 80,
        kIonModeCode = 88,
        kNegativePolarity = 96,
        kReserved = 100,
    };

    CMSFunctionHeader();
    CMSFunctionHeader(const CMSFunctionHeader& other) = default;
    CMSFunctionHeader& operator=(const CMSFunctionHeader& other) = default;
    ~CMSFunctionHeader() override = default;

    // Zeroes the record.
    void Initialise();
    // Fills the record from function n (1-based) of the method; an unreadable method or a
    // function number out of range leaves the record as it was. 1 when the record was filled.
    int Initialise(const CString& methodPath, unsigned int n);

    // Writes the record to a new named block of 104 bytes / reads it from a named block.
    // Both return the global memory service's status (1 success, 0 failure); a failed read
    // leaves the record as it was.
    short Write(const char* name);
    short Read(const char* name);

    static int ConvertTRNIonModeToFunctionIonMode(int code);
    static int ConvertFunctionIonModeToTRNIonMode(InstrumentIonMode mode);
    static int ConvertFunctionTypeToTRNFunctionCode(FunctionType type);
    static int ConvertFunctionPolarityToTRNNegPolarity(Polarity polarity);
    // Truncated toward zero; values outside 0 to 65535 (and NaN) are held to the range.
    static uint16_t ConvertFunctionSIRTimeToTRNChannelTime(double seconds);

    // The record's fields.
    double GetStartMass() const { return getDouble(kStartMass); }
    double GetEndMass() const { return getDouble(kEndMass); }
    double GetScanTime() const { return getDouble(kScanTime); }
    double GetInterScanDelay() const { return getDouble(kInterScanDelay); }
    int32_t GetFunctionCode() const { return getInt(kFunctionCode); }
    int32_t GetIonModeCode() const { return getInt(kIonModeCode); }
    int32_t GetNegativePolarity() const { return getInt(kNegativePolarity); }
    const unsigned char* GetRecord() const { return m_Record; }

private:
    double getDouble(int at) const;
    int32_t getInt(int at) const;
    void putDouble(int at, double v);
    void putInt(int at, int32_t v);

    unsigned char m_Record[kRecordSize];
};
