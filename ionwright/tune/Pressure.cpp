/*
 * Feeds each gauge head's five coefficients to one shared formula. The offset e dominates near
 * zero: at reading 0 the Pirani curve gives about -0.0002, so a caller needing a positive pressure
 * has to clamp.
 */
#include <ionwright/tune/Pressure.h>

#include <cmath>

double CPressure::VoltsToPressure(double value, double a, double b, double c, double d, double e) {
    return a * std::pow(value, b) + c * std::exp(std::pow(value, d)) + e;
}

double CPressure::CalculatePenningPressure(double value) {
    return VoltsToPressure(value, 8.71509e-11, 6.08821, 1e-16, 1.5, 4.07e-09);
}

double CPressure::CalculatePiraniPressure(double value) {
    return VoltsToPressure(value, 2.40773e-06, 6.55225, 1e-22, 1.75, -0.0002);
}

double CPressure::CalculatePiraniMPressure(double value) {
    return VoltsToPressure(value, 9.06884e-06, 6.28266, 2e-12, 1.5, -0.0005);
}
