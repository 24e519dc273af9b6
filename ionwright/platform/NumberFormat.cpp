#include <ionwright/platform/NumberFormat.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace ionwright {

namespace {
// Room for the longest fixed text of a finite double with many decimals.
constexpr int kMaxDigits = 100;

// Widens a two-digit exponent in place; `len` is the used length of `buf` (room for one more).
size_t widenInPlace(char* buf, size_t len) {
    char* e = static_cast<char*>(std::memchr(buf, 'e', len));
    if (!e) return len;
    char* digits = e + 1;
    if (digits < buf + len && (*digits == '+' || *digits == '-')) ++digits;
    const size_t n = size_t(buf + len - digits);
    if (n >= 3) return len;
    const size_t pad = 3 - n;
    std::memmove(digits + pad, digits, n);
    std::memset(digits, '0', pad);
    return len + pad;
}

size_t general(char* buf, size_t size, double v, int precision) {
    if (precision < 0) precision = 6;
    if (precision > kMaxDigits) precision = kMaxDigits;
    auto r = std::to_chars(buf, buf + size - 4, v, std::chars_format::general, precision);
    return widenInPlace(buf, size_t(r.ptr - buf));
}
} // namespace

std::string widenExponent(std::string s) {
    auto e = s.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= s.size()) return s;
    size_t digits = e + 1;
    if (s[digits] == '+' || s[digits] == '-') ++digits;
    size_t n = s.size() - digits;
    if (n < 3) s.insert(digits, 3 - n, '0');
    return s;
}

void appendGeneral(std::string& out, double v, int precision) {
    char buf[160];
    out.append(buf, general(buf, sizeof buf, v, precision));
}

void appendFixed(std::string& out, double v, int digits) {
    if (digits < 0) digits = 6;
    if (digits > kMaxDigits) digits = kMaxDigits;
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    out.append(buf, size_t(r.ptr - buf));
}

std::string formatGeneral(double v, int precision) {
    std::string s;
    appendGeneral(s, v, precision);
    return s;
}

std::string formatFixed(double v, int digits) {
    std::string s;
    appendFixed(s, v, digits);
    return s;
}

bool readDouble(std::string_view text, double& value) {
    size_t i = 0;
    const size_t n = text.size();
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < n && space(text[i])) ++i;
    // Collect what the stream would: sign, one leading zero for any run of them, digits, one
    // point before any exponent, and an exponent only after a digit.
    char small[128];
    std::string big;
    size_t len = 0;
    auto put = [&](char c) {
        if (len < sizeof small - 1) {
            small[len++] = c;
            return;
        }
        if (big.empty()) big.assign(small, len);
        big += c;
        ++len;
    };
    if (i < n && (text[i] == '+' || text[i] == '-')) put(text[i++]);
    bool mantissa = false;
    while (i < n && text[i] == '0') {
        if (!mantissa) put('0');
        mantissa = true;
        ++i;
    }
    bool point = false, exponent = false;
    while (i < n) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            put(c);
            mantissa = true;
        } else if (c == '.' && !point && !exponent) {
            put('.');
            point = true;
        } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
            put('e');
            exponent = true;
            if (i + 1 < n && (text[i + 1] == '+' || text[i + 1] == '-')) put(text[++i]);
        } else {
            break;
        }
        ++i;
    }
    if (len == 0) return false;
    const char* s = big.empty() ? small : big.c_str();
    if (big.empty()) small[len] = 0;
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    char* stop = nullptr;
    const double v = strtod_l(s, &stop, c);
    // The whole collected text must be a number ("1e" and "-" are not), and within range.
    if (stop == s || *stop != 0 || std::isinf(v)) return false;
    value = v;
    return true;
}

} // namespace ionwright
