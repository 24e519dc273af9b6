// Values of the numeric controls: parsing typed text, snapping, and texts in the C locale.
#include "common/DecimalCommaLocale.h"

#include <ionwright/outside/controls/ControlValue.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace ionwright;

TEST(ControlValue, TypedTextIsANumberOrNothing) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12", true, 12},  {"  -3.5 ", true, -3.5}, {"+0.25", true, 0.25}, {"1e-3", true, 1e-3},
        {".5", true, 0.5}, {"", false, 0},          {"   ", false, 0},     {"12abc", false, 0},
        {"1,5", false, 0}, {"abc", false, 0},       {"inf", false, 0},     {"nan", false, 0},
        {"-", false, 0},   {"1e999", false, 0},     {"--1", false, 0},     {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        // No case has the value 99, so finding it afterwards proves that the refused text wrote
        // nothing.
        double v = 99.0;
        EXPECT_EQ(parseNumber(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 99.0) << c.text; // refused text leaves the value alone
    }
}

TEST(ControlValue, SnappingCountsStepsFromTheOriginWithoutBinaryDust) {
    EXPECT_EQ(snapToStep(0.0712, 0.01, 0.0), 0.07);
    EXPECT_EQ(snapToStep(7.3, 0.5, 0.25), 7.25);
    EXPECT_EQ(snapToStep(-4.65, 0.03, -7.0), -4.66); // -7 + 78 * 0.03
    EXPECT_EQ(snapToStep(3.3, 0.0, 0.0), 3.3);       // no quantum: unchanged
    EXPECT_EQ(clampToRange(5.0, 10.0, 2.0), 5.0);    // either order of the ends
    EXPECT_EQ(clampToRange(11.0, 10.0, 2.0), 10.0);
    EXPECT_EQ(clampToRange(NAN, 2.0, 10.0), 2.0);
}

TEST(ControlValue, TextsIgnoreTheProcessLocale) {
    iwtest::DecimalCommaLocale comma;
    EXPECT_EQ(formatDecimal(1.5, 2), "1.50");
    EXPECT_EQ(formatDecimal(-0.004, 2), "-0.00");
    EXPECT_EQ(formatDecimal(42.0, 0), "42");
    EXPECT_EQ(formatExponential(2.0e-5, 2), "2.00e-05");
    EXPECT_EQ(formatExponential(1234.5, 1), "1.2e+03");
    // The fraction is cut off, not rounded: 47.9 becomes 47, which is 0x2F, where rounding would
    // give 0x30. Negative values show as zero.
    EXPECT_EQ(formatHexadecimal(47.9), "0x2F");
    EXPECT_EQ(formatHexadecimal(-1.0), "0x0");
    double v = 0;
    EXPECT_TRUE(parseNumber("2.5", v));
    EXPECT_EQ(v, 2.5);
    // The comma is refused even while the locale uses it as its decimal sign.
    EXPECT_FALSE(parseNumber("2,5", v));
}
