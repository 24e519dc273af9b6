// A raw data folder laid out from fuzzed bytes and read back whole. The input is one flag byte,
// then the folder's files in the order of kFiles, separated by kSeparator; with the flag's low
// bit set, every record checksum that can be found is made right, so mutations reach the
// record decoding instead of stopping at the checksum.
#include "FuzzSupport.h"

#include <ionwright/outside/rawdata/RawDataReader.h>
#include <ionwright/outside/rawdata/detail/RawLayout.h>

#include <filesystem>
#include <string>

namespace raw = ionwright::raw;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    return 0;
}

namespace {

constexpr std::string_view kSeparator = "\n@@IWFILE@@\n";
const char* const kFiles[] = {raw::HeaderFile, raw::FunctionsFile, raw::AnalogFile, raw::ScansFile,
                              raw::AnalogScansFile};

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void fixChecksums(std::string& file) {
    if (file.size() < raw::FileHeaderBytes)
        return;
    auto* b = reinterpret_cast<unsigned char*>(file.data());
    uint64_t at = le32(b + 12);
    while (at + 8 <= file.size()) {
        uint32_t length = le32(b + at + 4);
        if (length < 8 + raw::CrcBytes || at + length > file.size())
            break;
        uint32_t crc = raw::crc32(b + at, length - raw::CrcBytes);
        raw::Encoder::le(&crc, b + at + length - raw::CrcBytes, 4);
        at += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    iwfuzz::Picker pick(data, size);
    const bool fix = pick.byte() & 1;
    auto parts = iwfuzz::splitParts(pick.data(), pick.size(), kSeparator, 5);

    static const std::string folder = iwfuzz::scratchPath("fuzz.raw");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string bytes(parts[i]);
        if (fix && i >= 3)
            fixChecksums(bytes);
        iwfuzz::writeFile(folder + "/" + kFiles[i], bytes);
    }

    ionwright::RawDataReader reader;
    if (!reader.open(folder))
        return 0;
    (void)reader.headerValue("Acquired Date");
    (void)reader.hasHeader("Instrument");
    size_t points = 0;
    reader.forEachScan([&](const ionwright::RawScan& s) {
        points += s.masses.size() + s.intensities.size() + s.flagBytes.size() + s.extra.size();
        return true;
    });
    reader.forEachAnalogScan([&](const ionwright::RawAnalogScan& a) {
        points += a.values.size();
        return true;
    });
    return int(points & 0);
}
