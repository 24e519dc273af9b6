#pragma once
// Reads back a raw data folder written by CGenDataFile. Every length in the files is checked
// before it is used; a last record torn by a crash is dropped and reported, not trusted.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ionwright {

struct RawFunction {
    int number = 0;
    int ionMode = 0;
    int dataFormat = 0;
    double startTime = 0.0; // seconds
    double endTime = 0.0;
    double scanTime = 0.0;
    double interScanDelay = 0.0;
    int lockMass = 0;
};

struct RawAnalogChannel {
    int channel = 0;
    int column = 0;
    int order = 0;
    std::string description;
};

struct RawScan {
    uint32_t function = 0;
    int storeKind = 0; // 0 scan, 1 profile
    uint8_t flags = 0; // the scan flags byte
    bool update = false;
    uint32_t flagCount = 0;
    int32_t points = 0;
    double retentionTime = 0.0; // minutes
    double lowMass = 0.0;
    double highMass = 0.0;
    int32_t reserved[2] = {0, 0};
    uint8_t statFlags[39] = {};
    float statValues[39] = {};
    std::vector<double> masses;
    std::vector<float> intensities;
    std::vector<uint8_t> flagBytes;
    std::vector<float> extra; // empty when the scan had no extra area
};

struct RawAnalogScan {
    int32_t samples = 0;
    int32_t channels = 0;
    uint32_t bytes = 0; // (channels + 1) x samples x 4
    double time = 0.0;  // minutes; the leading double (0 when the block is shorter)
    // The 4-byte words after the time as floats: the readings, sample by sample.
    std::vector<float> values;
};

class RawDataReader {
public:
    // Reads the description files and checks the scan files' headers.
    bool open(const std::string& path);
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // Header lines without their line ends, in file order.
    const std::vector<std::string>& headerLines() const { return headerLines_; }
    // The value of "$$ Key: value", or empty when the key is absent.
    std::string headerValue(const std::string& key) const;
    bool hasHeader(const std::string& key) const;

    const std::vector<RawFunction>& functions() const { return functions_; }
    int analogSample() const { return analogSample_; }
    const std::map<int, double>& analogOffsets() const { return analogOffsets_; }
    const std::vector<RawAnalogChannel>& analogChannels() const { return analogChannels_; }

    // Calls back once per complete scan, in order; a false return stops early. False (with
    // error()) when a record is damaged; a torn last record ends the walk normally.
    bool forEachScan(const std::function<bool(const RawScan&)>& visit);
    bool forEachAnalogScan(const std::function<bool(const RawAnalogScan&)>& visit);
    // True when the last walk met a record cut short (the one being written at a crash).
    bool truncatedTail() const { return truncated_; }

private:
    bool fail(const std::string& text);
    bool readText(const char* name, std::string& text, bool required);
    bool parseFunctions(const std::string& text);
    bool parseAnalog(const std::string& text);
    bool walk(const char* name, const char* magic, uint32_t tag,
              const std::function<bool(const unsigned char*, size_t)>& record);

    std::string path_;
    std::string error_;
    std::vector<std::string> headerLines_;
    std::vector<RawFunction> functions_;
    int analogSample_ = 0;
    std::map<int, double> analogOffsets_;
    std::vector<RawAnalogChannel> analogChannels_;
    bool truncated_ = false;
};

} // namespace ionwright
