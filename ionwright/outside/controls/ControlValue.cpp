/*
 * Bounds, snaps, prints and parses doubles for numeric controls. The functions keep no state and
 * do not call one another, so a caller decides the order. Odd input yields a fallback value or
 * text, and parseNumber reports it by returning false.
 */
#include <ionwright/outside/controls/ControlValue.h>
#include <ionwright/platform/NumberFormat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace ionwright {

double clampToRange(double value, double a, double b) {
    double lo = std::min(a, b), hi = std::max(a, b);
    // NaN compares false with both ends, so std::clamp would pass it straight through.
    if (std::isnan(value))
        return lo;
    return std::clamp(value, lo, hi);
}

double snapToStep(double value, double quantum, double origin) {
    if (!(quantum > 0.0) || !std::isfinite(value))
        return value;
    // The result may leave a caller's range: 1.0 with quantum 0.4 and origin 0 is 2.5 steps,
    // rounds to 3 and returns 1.2.
    double steps = std::round((value - origin) / quantum);
    double snapped = origin + steps * quantum;
    // Many steps of a decimal quantum (0.01) collect binary error; a value that should read
    // 0.07 must not write 0.07000000000000001 to the instrument.
    double scale = std::pow(10.0, std::max(0.0, std::ceil(-std::log10(quantum)) + 6));
    // Quantum 0.01 gives scale 1e8. Near 2^53 (about 9e15) doubles run out of exact integers, so
    // larger products skip this rounding.
    if (std::isfinite(scale) && std::fabs(snapped * scale) < 1e15)
        snapped = std::round(snapped * scale) / scale;
    return snapped;
}

std::string formatDecimal(double value, int decimals) {
    return formatFixed(value, std::clamp(decimals, 0, 15));
}

std::string formatExponential(double value, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                           std::clamp(decimals, 0, 15));
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
}

std::string formatHexadecimal(double value) {
    uint32_t v = 0;
    // Saturate before the cast, because converting an out-of-range double to uint32_t is
    // undefined. NaN and infinities stay 0.
    if (std::isfinite(value))
        v = value <= 0.0 ? 0u : value >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(value);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

bool parseNumber(std::string_view text, double& value) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars takes no sign of its own here, and would read "inf" and "nan".
    if (text.empty() || !(std::isdigit((unsigned char)text.front()) || text.front() == '.'))
        return false;
    double v = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // The end pointer check rejects trailing text such as "12abc". On failure the caller's value
    // is left untouched.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

} // namespace ionwright
