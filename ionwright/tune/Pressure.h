#pragma once
// Gauge readings to pressures in mbar. A gauge controller delivers a voltage (or a count) whose
// curve depends on the gauge head; the three standard heads share one general formula.
class CPressure {
public:
    // a * v^b + c * exp(v^d) + e
    static double VoltsToPressure(double value, double a, double b, double c, double d, double e);
    static double CalculatePenningPressure(double value);
    static double CalculatePiraniPressure(double value);
    static double CalculatePiraniMPressure(double value);
};
