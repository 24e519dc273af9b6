#pragma once
// Number texts as they reach files, comma strings and the registry.
#include <string>

namespace ionwright {

// "%g"-style general notation with the exponent at least three digits wide (1e+006).
std::string formatGeneral(double v, int precision = 6);
// Fixed-point with the given digits after the point ("%.*f").
std::string formatFixed(double v, int digits);
// Rewrites the exponent of a printf result to three digits ("1e+06" -> "1e+006").
std::string widenExponent(std::string text);

} // namespace ionwright
