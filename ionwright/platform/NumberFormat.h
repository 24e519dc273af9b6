#pragma once
// Number texts as they reach files, comma strings and the registry, and reading them back.
#include <string>
#include <string_view>

namespace ionwright {

// "%g"-style general notation with the exponent at least three digits wide (1e+006).
std::string formatGeneral(double v, int precision = 6);
// Fixed-point with the given digits after the point ("%.*f").
std::string formatFixed(double v, int digits);
// The same, appended to `out` without a temporary (writers of large files).
void appendGeneral(std::string& out, double v, int precision = 6);
void appendFixed(std::string& out, double v, int digits);
// The same, written at `out`, which must have room for generalRoom / fixedRoom characters;
// both return the end of what they wrote.
constexpr int generalRoom(int precision) {
    return (precision > 100 ? 100 : precision) + 32;
}
constexpr int fixedRoom(int digits) {
    return (digits > 100 ? 100 : digits) + 330;
}
char* writeGeneral(char* out, double v, int precision = 6);
char* writeFixed(char* out, double v, int digits);
// Rewrites the exponent of a printf result to three digits ("1e+06" -> "1e+006").
std::string widenExponent(std::string text);

// Reads one double as a C++ stream extracts it in the classic locale: leading white space is
// skipped, a sign, digits, a point and an exponent are taken as far as they can continue a
// number, and the rest is ignored ("12abc" gives 12). False, with `value` unchanged, when no
// number can be extracted (empty text, "abc", "1e", a value out of the double range).
bool readDouble(std::string_view text, double& value);

} // namespace ionwright
