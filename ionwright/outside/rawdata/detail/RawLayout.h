#pragma once
// The binary layout of a raw data folder, shared by the writer and the reader.
// Every field is fixed width and little-endian, whatever the host's byte order.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ionwright::raw {

inline constexpr const char* HeaderFile = "header.txt";
inline constexpr const char* FunctionsFile = "functions.txt";
inline constexpr const char* AnalogFile = "analog.txt";
inline constexpr const char* ScansFile = "scans.bin";
inline constexpr const char* AnalogScansFile = "analog.bin";

// Both binary files start with 8 magic bytes, a u32 layout version and a u32 header size.
inline constexpr char ScansMagic[8] = {'I', 'W', 'S', 'C', 'A', 'N', 'S', '1'};
inline constexpr char AnalogMagic[8] = {'I', 'W', 'A', 'N', 'L', 'G', 'S', '1'};
inline constexpr uint32_t LayoutVersion = 1;
inline constexpr size_t FileHeaderBytes = 16;

// Each record starts with a u32 tag and its u32 total length, and ends with a CRC-32 of
// everything before it, so a record torn by a crash is recognised and dropped.
inline constexpr uint32_t ScanTag = 0x4E414353u;   // "SCAN"
inline constexpr uint32_t AnalogTag = 0x474C4E41u; // "ANLG"
inline constexpr size_t StatCount = 39;
inline constexpr size_t StatBytes = 5; // u8 flags, f32 value
inline constexpr size_t ScanFixedBytes = 72 + StatCount * StatBytes;
inline constexpr size_t AnalogFixedBytes = 20;
inline constexpr size_t CrcBytes = 4;
// No record may be larger; a length above it is damage, not data.
inline constexpr uint64_t MaxRecordBytes = 1ull << 30;

uint32_t crc32(const void* data, size_t size);

class Encoder {
public:
    explicit Encoder(std::vector<unsigned char>& out) : out_(out) {}
    void u8(uint8_t v) { out_.push_back(v); }
    void u32(uint32_t v) { put(&v, 4); }
    void i32(int32_t v) { put(&v, 4); }
    void f32(float v) { put(&v, 4); }
    void f64(double v) { put(&v, 8); }
    void bytes(const void* p, size_t n) {
        if (n == 0)
            return;
        const auto* b = static_cast<const unsigned char*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    // Copies n elements of the given width from host order to little-endian.
    void elements(const void* p, size_t count, size_t width) {
        if constexpr (std::endian::native == std::endian::little) {
            bytes(p, count * width);
        } else {
            const auto* b = static_cast<const unsigned char*>(p);
            for (size_t i = 0; i < count; ++i)
                for (size_t k = width; k-- > 0;)
                    out_.push_back(b[i * width + k]);
        }
    }
    void patchU32(size_t at, uint32_t v) {
        unsigned char b[4];
        le(&v, b, 4);
        std::memcpy(out_.data() + at, b, 4);
    }

    static void le(const void* src, unsigned char* dst, size_t n) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(dst, src, n);
        } else {
            const auto* s = static_cast<const unsigned char*>(src);
            for (size_t i = 0; i < n; ++i)
                dst[i] = s[n - 1 - i];
        }
    }

private:
    void put(const void* v, size_t n) {
        unsigned char b[8];
        le(v, b, n);
        out_.insert(out_.end(), b, b + n);
    }
    std::vector<unsigned char>& out_;
};

// Reads fields from a bounded buffer; reading past the end sets the failure flag and yields 0.
class Decoder {
public:
    Decoder(const unsigned char* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t left() const { return n_ - pos_; }
    uint8_t u8() {
        uint8_t v = 0;
        get(&v, 1);
        return v;
    }
    uint32_t u32() {
        uint32_t v = 0;
        get(&v, 4);
        return v;
    }
    int32_t i32() {
        int32_t v = 0;
        get(&v, 4);
        return v;
    }
    float f32() {
        float v = 0;
        get(&v, 4);
        return v;
    }
    double f64() {
        double v = 0;
        get(&v, 8);
        return v;
    }
    // Returns a pointer to n raw bytes, or null (and failure) when fewer are left.
    const unsigned char* take(size_t n) {
        if (!ok_ || n > left()) {
            ok_ = false;
            return nullptr;
        }
        const unsigned char* at = p_ + pos_;
        pos_ += n;
        return at;
    }

private:
    void get(void* v, size_t n) {
        const unsigned char* at = take(n);
        if (at)
            Encoder::le(at, static_cast<unsigned char*>(v), n);
    }
    const unsigned char* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Text fields never hold a line or field break: those would split a line of the file.
std::string flattenText(const char* text);
// Shortest text that reads back as the same double, in any locale.
std::string exactNumber(double v);
bool parseNumber(const std::string& text, double& v);
bool parseInteger(const std::string& text, long long& v);

} // namespace ionwright::raw
