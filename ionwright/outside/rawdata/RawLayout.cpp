/*
 * Computes record checksums, makes text fit a single field, and converts doubles to text and back
 * without depending on the locale.
 */
#include <ionwright/outside/rawdata/detail/RawLayout.h>

#include <boost/crc.hpp>

#include <charconv>
#include <cstdlib>

namespace ionwright::raw {

uint32_t crc32(const void* data, size_t size) {
    boost::crc_32_type crc;
    crc.process_bytes(data, size);
    return crc.checksum();
}

std::string flattenText(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return s;
}

std::string exactNumber(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The number must fill the text: "1.5x" fails because r.ptr stops at the x, and empty text fails
// too. After a failure like "1.5x", v has still been overwritten.
bool parseNumber(const std::string& text, double& v) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

bool parseInteger(const std::string& text, long long& v) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

} // namespace ionwright::raw
