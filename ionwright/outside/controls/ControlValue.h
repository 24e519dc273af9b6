#pragma once
// Value handling shared by the numeric controls: ranges, snapping and texts in the C locale,
// whatever locale the host process runs in.
#include <string>
#include <string_view>

namespace ionwright {

// The value kept within [a, b] (either order); a NaN becomes the lower end.
double clampToRange(double value, double a, double b);
// The value moved to the nearest step of `quantum` counted from `origin`; unchanged when the
// quantum is not positive.
double snapToStep(double value, double quantum, double origin);
// Fixed-point text with `decimals` digits after the point (negative counts as 0).
std::string formatDecimal(double value, int decimals);
// Exponential text ("1.5e-06") with `decimals` digits after the point.
std::string formatExponential(double value, int decimals);
// Hexadecimal text of the value truncated to an unsigned 32-bit integer ("0x2F").
std::string formatHexadecimal(double value);
// The whole text (blanks around it allowed) read as a decimal number in the C locale; false
// for anything else (empty, "12abc", "1,5", infinities, NaN).
bool parseNumber(std::string_view text, double& value);

} // namespace ionwright
