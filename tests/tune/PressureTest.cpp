// Every gauge conversion against its curve: a v^b + c exp(v^d) + e with the head's coefficients,
// and the relay, Calder, experiment-chamber and ion gauge curves.
#include <ionwright/tune/Pressure.h>
#include <ionwright/tune/VacuumGaugeReadback.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
// The exponential term is negligible at low voltages and takes over at high ones. For the Penning
// head at 10.7 V it is about 0.16, while the power term is about 0.00016, so the top test voltage
// is what checks c and d.
double curve(double v, double a, double b, double c, double d, double e) {
    return a * std::pow(v, b) + c * std::exp(std::pow(v, d)) + e;
}
} // namespace

TEST(Pressure, StandardHeadsFollowTheirCoefficients) {
    struct Case {
        const char* name;
        std::function<double(double)> convert;
        double a, b, c, d, e;
    } cases[] = {
        {"Penning", CPressure::CalculatePenningPressure, 8.71509e-11, 6.08821, 1e-16, 1.5,
         4.07e-09},
        {"Pirani", CPressure::CalculatePiraniPressure, 2.40773e-06, 6.55225, 1e-22, 1.75, -0.0002},
        {"Pirani-M", CPressure::CalculatePiraniMPressure, 9.06884e-06, 6.28266, 2e-12, 1.5,
         -0.0005},
    };
    for (const auto& c : cases)
        for (double v : {1.5, 4.0, 7.25, 10.7}) {
            // Results below zero are kept: the Pirani head at 1.5 V gives 0.000034 - 0.0002, about
            // -0.00017. The comparison is by ratio, since the pressures span many powers of ten
            // and a fixed tolerance would hide errors in the small ones.
            double expected = curve(v, c.a, c.b, c.c, c.d, c.e);
            EXPECT_NEAR(c.convert(v) / expected, 1.0, 1e-12) << c.name << " at " << v;
            EXPECT_EQ(CPressure::VoltsToPressure(v, c.a, c.b, c.c, c.d, c.e), c.convert(v));
        }
    // Known points of the curves (the inverse the simulator uses gives the same).
    EXPECT_NEAR(CPressure::CalculatePiraniPressure(7.2026), 1.0, 1e-3);
    // The voltage is rounded to four decimals, hence the wider tolerance here.
    EXPECT_NEAR(CPressure::CalculatePenningPressure(4.4724) / 8e-7, 1.0, 1e-3);
}

// Each part is called through the base class, so this checks that its override picks the right
// curve. The conversion works from the raw reading alone, with no clients or windows attached.
TEST(Pressure, EveryReadbackPartConverts) {
    struct Case {
        const char* name;
        CVacuumGaugeReadback* part;
        double raw, pressure;
    } cases[] = {
        {"Penning", new CPenningGaugeReadback(nullptr, nullptr, nullptr), 6.0,
         curve(6.0, 8.71509e-11, 6.08821, 1e-16, 1.5, 4.07e-09)},
        {"switchable Penning", new CSwitchablePenningGaugeReadback(nullptr, nullptr, nullptr), 6.0,
         curve(6.0, 8.71509e-11, 6.08821, 1e-16, 1.5, 4.07e-09)},
        {"Pirani", new CPiraniGaugeReadback(nullptr, nullptr, nullptr), 8.0,
         curve(8.0, 2.40773e-06, 6.55225, 1e-22, 1.75, -0.0002)},
        {"Pirani-M", new CPiraniMGaugeReadback(nullptr, nullptr, nullptr), 8.0,
         curve(8.0, 9.06884e-06, 6.28266, 2e-12, 1.5, -0.0005)},
        {"relay Pirani", new CRelayPiraniGaugeReadback(nullptr, nullptr, nullptr), 100.0, 0.1},
        {"Magnor Pirani", new CMagnorPiraniGaugeReadback(nullptr, nullptr, nullptr), 25.0,
         std::pow(10.0, 0.5)},
        {"Calder Pirani", new CCalderPiraniGaugeReadback(nullptr, nullptr, nullptr), 4.0, 1e-2},
        {"Brantor Pirani", new CBrantorPiraniGaugeReadback(nullptr, nullptr, nullptr), 7.5,
         std::pow(10.0, 1.5)},
        {"experiment chamber", new CRelayExpChamberPiraniGaugeReadback(nullptr, nullptr, nullptr),
         1024.0, 12.363},
        {"ion", new CIonGaugeReadback(nullptr, nullptr, nullptr, 10.0), 150.0, 1e-7},
        {"relay ion", new CRelayIonGaugeReadback(nullptr, nullptr, nullptr, 10.0), 125.0, 1e-7},
    };
    for (const auto& c : cases) {
        // A failed expectation doesn't leave the loop, so the remaining parts are still checked
        // and each is deleted.
        EXPECT_NEAR(c.part->CalculatePressure(c.raw) / c.pressure, 1.0, 1e-12) << c.name;
        delete c.part;
    }
}
