#include <ionwright/platform/NumberFormat.h>

#include <cstdio>

namespace ionwright {

std::string widenExponent(std::string s) {
    auto e = s.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= s.size()) return s;
    size_t digits = e + 1;
    if (s[digits] == '+' || s[digits] == '-') ++digits;
    size_t n = s.size() - digits;
    if (n < 3) s.insert(digits, 3 - n, '0');
    return s;
}

std::string formatGeneral(double v, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    return widenExponent(buf);
}

std::string formatFixed(double v, int digits) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

} // namespace ionwright
