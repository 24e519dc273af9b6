/*
 * Writes doubles in the general and fixed styles of printf, with exponents of at least three
 * digits, and reads them back, independent of the process locale. Each writer clamps the
 * precision, tries an integer fast path built on scaledRound, and falls back to std::to_chars when
 * that path declines. The write functions return the end of the text and add no terminator; the
 * append and format functions wrap them with a large enough buffer. Reading first collects the
 * longest acceptable prefix, then lets strtod_l convert it.
 */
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
    // Text without an exponent, including inf and nan, is returned as it is. "1e+05" has two
    // digits after the sign, so they move right by one and a zero fills the gap: "1e+005".
    char* e = static_cast<char*>(std::memchr(buf, 'e', len));
    if (!e)
        return len;
    char* digits = e + 1;
    if (digits < buf + len && (*digits == '+' || *digits == '-'))
        ++digits;
    const size_t n = size_t(buf + len - digits);
    if (n >= 3)
        return len;
    const size_t pad = 3 - n;
    std::memmove(digits + pad, digits, n);
    std::memset(digits, '0', pad);
    return len + pad;
}

// Exact fast paths for the numbers files usually hold; anything outside their range takes
// to_chars. Both round the exact binary value half to even, as printf does.
__extension__ typedef unsigned __int128 u128;
constexpr uint64_t kPow10[20] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull,
                                 10000000000000000ull,
                                 100000000000000000ull,
                                 1000000000000000000ull,
                                 10000000000000000000ull};

// |v| * 10^k rounded half to even, for a normal v; false when it does not fit the fast path.
bool scaledRound(double v, int k, uint64_t& q) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    const int biased = int((bits >> 52) & 0x7FF);
    // Zero and subnormals have a biased exponent of 0, infinities and NaN have 0x7FF; callers deal
    // with zero themselves.
    if (biased == 0 || biased == 0x7FF)
        return false;
    const uint64_t m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    // 1075 is the exponent bias 1023 plus the 52 fraction bits, as m is taken as an integer.
    const int e = biased - 1075; // |v| = m * 2^e
    u128 quo;
    if (k >= 0) {
        if (k > 19)
            return false;
        // m is below 2^53 and 10^19 below 2^64, so the product stays under 2^117; the limit of 10
        // on e keeps the shifted value within 128 bits.
        u128 num = u128(m) * kPow10[k];
        if (e >= 0) {
            if (e > 10)
                return false;
            quo = num << e;
        } else {
            const int s = -e;
            if (s >= 120)
                return false;
            quo = num >> s;
            // The bits shifted out are compared with one half, and a tie goes to the even
            // quotient: 2.5 with k = 0 gives 2, 3.5 gives 4.
            const u128 rem = num - (quo << s), half = u128(1) << (s - 1);
            if (rem > half || (rem == half && (quo & 1)))
                ++quo;
        }
    } else {
        const int j = -k;
        if (j > 19)
            return false;
        // Here the value is divided by a power of ten instead. The limits of 60 on the shifts keep
        // num, den and the doubled remainder within 128 bits. 25 with k = -1 is a tie at 2.5 and
        // gives 2.
        u128 num = m, den = kPow10[j];
        if (e >= 0) {
            if (e > 60)
                return false;
            num <<= e;
        } else {
            if (-e > 60)
                return false;
            den <<= -e;
        }
        quo = num / den;
        const u128 rem2 = (num - quo * den) * 2;
        if (rem2 > den || (rem2 == den && (quo & 1)))
            ++quo;
    }
    if (quo >> 64)
        return false;
    q = uint64_t(quo);
    return true;
}

char* putDigits(char* out, uint64_t v, int width) { // zero-padded to width
    for (int i = width - 1; i >= 0; --i, v /= 10)
        out[i] = char('0' + v % 10);
    return out + width;
}

bool fastFixed(char*& out, double v, int digits) {
    const double a = std::fabs(v);
    uint64_t q;
    // The negated comparison also turns NaN away. Large values with many decimals fail inside
    // scaledRound once q exceeds 64 bits.
    if (digits > 9 || !(a < 1e15) || !scaledRound(a, digits, q)) {
        // Zero comes here because scaledRound refuses it; other refused values go to to_chars.
        if (a != 0 || digits > 9)
            return false;
        q = 0;
    }
    char* p = out;
    if (std::signbit(v))
        *p++ = '-';
    // q holds the digits without the point: 1.25 with one decimal is the tie 12.5, so q is 12 and
    // the text is "1.2".
    p = std::to_chars(p, p + 24, q / kPow10[digits]).ptr;
    if (digits > 0) {
        *p++ = '.';
        p = putDigits(p, q % kPow10[digits], digits);
    }
    out = p;
    return true;
}

// Advances out only on success, so a minus sign already written is simply overwritten by the
// fallback.
bool fastGeneral(char*& out, double v, int precision) {
    const int P = precision == 0 ? 1 : precision;
    const double a = std::fabs(v);
    char* p = out;
    if (std::signbit(v))
        *p++ = '-';
    if (a == 0) {
        *p++ = '0';
        out = p;
        return true;
    }
    if (P > 17 || !(a >= 1e-5 && a < 1e15))
        return false;
    uint64_t bits;
    std::memcpy(&bits, &a, 8);
    // The decimal exponent: a first guess from the binary one, one comparison, and the exact
    // correction below for what a comparison with a rounded power of ten can miss.
    static constexpr double kPow10d[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2,
                                         1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9, 1e10,
                                         1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    int x = ((int((bits >> 52) & 0x7FF) - 1023) * 78913) >> 18; // floor(e2 * log10(2))
    // The table starts at 1e-5, so 10^(x+1) sits at index x + 6. The bounds on x keep that index
    // inside the table.
    if (x >= -5 && x <= 15 && a >= kPow10d[x + 1 + 5])
        ++x;
    uint64_t q = 0;
    for (int tries = 0;; ++tries) {
        // Scaling by 10^(P-1-x) should leave exactly P digits in q; too many or too few means x
        // was off by one, and the loop tries again.
        if (tries > 3 || !scaledRound(a, P - 1 - x, q))
            return false;
        if (q >= kPow10[P]) {
            // Rounding can carry into a new digit: 9.996 with P = 3 scales to 1000, which becomes
            // digits 100 with x = 1 and prints as "10".
            if (q == kPow10[P]) { // rounded up to the next power of ten
                q = kPow10[P - 1];
                ++x;
                break;
            }
            ++x;
        } else if (q < kPow10[P - 1]) {
            --x;
        } else {
            break;
        }
    }
    char digits[20];
    putDigits(digits, q, P);
    int n = P;
    while (n > 1 && digits[n - 1] == '0')
        --n; // no trailing zeros in general notation
    // With P = 6, 1234567 has x = 6 and prints as "1.23457e+006", while 123456.7 has x = 5 and
    // prints as "123457".
    if (x < -4 || x >= P) {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, size_t(n - 1));
            p += n - 1;
        }
        *p++ = 'e';
        *p++ = x < 0 ? '-' : '+';
        p = putDigits(p, uint64_t(x < 0 ? -x : x), 3);
    } else if (x >= 0) {
        const int whole = x + 1;
        // Stripped zeros before the point must come back: 1200 has digits "12" and whole = 4.
        for (int i = 0; i < whole; ++i)
            *p++ = i < n ? digits[i] : '0';
        if (n > whole) {
            *p++ = '.';
            std::memcpy(p, digits + whole, size_t(n - whole));
            p += n - whole;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        // 0.00012 has x = -4, so three zeros follow the point before "12".
        for (int i = 0; i < -x - 1; ++i)
            *p++ = '0';
        std::memcpy(p, digits, size_t(n));
        p += n;
    }
    out = p;
    return true;
}

int clampDigits(int n, int fallback) {
    if (n < 0)
        return fallback;
    return n > kMaxDigits ? kMaxDigits : n;
}
} // namespace

char* writeGeneral(char* out, double v, int precision) {
    precision = clampDigits(precision, 6);
    if (fastGeneral(out, v, precision))
        return out;
    // Two bytes of the room are held back for widenInPlace, which lengthens the text afterwards.
    auto r = std::to_chars(out, out + generalRoom(precision) - 2, v, std::chars_format::general,
                           precision);
    return out + widenInPlace(out, size_t(r.ptr - out));
}

char* writeFixed(char* out, double v, int digits) {
    digits = clampDigits(digits, 6);
    if (fastFixed(out, v, digits))
        return out;
    return std::to_chars(out, out + fixedRoom(digits), v, std::chars_format::fixed, digits).ptr;
}

// The exponent must end the string, as everything after its sign is counted as digits: "1e5"
// becomes "1e005". Longer exponents stay as they are.
std::string widenExponent(std::string s) {
    auto e = s.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= s.size())
        return s;
    size_t digits = e + 1;
    if (s[digits] == '+' || s[digits] == '-')
        ++digits;
    size_t n = s.size() - digits;
    if (n < 3)
        s.insert(digits, 3 - n, '0');
    return s;
}

void appendGeneral(std::string& out, double v, int precision) {
    // Sized for the largest precision that clampDigits lets through, so larger requests fit too.
    char buf[generalRoom(kMaxDigits)];
    out.append(buf, size_t(writeGeneral(buf, v, precision) - buf));
}

void appendFixed(std::string& out, double v, int digits) {
    char buf[fixedRoom(kMaxDigits)];
    out.append(buf, size_t(writeFixed(buf, v, digits) - buf));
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

// Leaves value untouched on failure. Text after the number is ignored, so "12abc" reads as 12 and
// "1.2.3" as 1.2.
bool readDouble(std::string_view text, double& value) {
    size_t i = 0;
    const size_t n = text.size();
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < n && space(text[i]))
        ++i;
    // Collect what the stream would: sign, one leading zero for any run of them, digits, one
    // point before any exponent, and an exponent only after a digit.
    char small[128];
    std::string big;
    size_t len = 0;
    auto put = [&](char c) {
        // One byte of small stays free for the terminator. On overflow the collected text moves to
        // big, and since len never shrinks, later characters go there too.
        if (len < sizeof small - 1) {
            small[len++] = c;
            return;
        }
        if (big.empty())
            big.assign(small, len);
        big += c;
        ++len;
    };
    if (i < n && (text[i] == '+' || text[i] == '-'))
        put(text[i++]);
    bool mantissa = false;
    // Long runs of leading zeros shrink to one, so "0007" is collected as "07".
    while (i < n && text[i] == '0') {
        if (!mantissa)
            put('0');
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
            // A sign is accepted only directly after the exponent letter, so it is taken together
            // with it.
            if (i + 1 < n && (text[i + 1] == '+' || text[i + 1] == '-'))
                put(text[++i]);
        } else {
            break;
        }
        ++i;
    }
    if (len == 0)
        return false;
    const char* s = big.empty() ? small : big.c_str();
    if (big.empty())
        small[len] = 0;
    // The C locale makes the point the decimal separator whatever the process locale says.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    char* stop = nullptr;
    const double v = strtod_l(s, &stop, c);
    // The whole collected text must be a number ("1e" and "-" are not), and within range.
    if (stop == s || *stop != 0 || std::isinf(v))
        return false;
    value = v;
    return true;
}

} // namespace ionwright
