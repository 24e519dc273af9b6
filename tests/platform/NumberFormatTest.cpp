/*
 * Compares the fast number formatters with printf over many thousands of values, and checks where
 * readDouble stops. The values are collected first and then run through several precisions,
 * stopping at the first mismatch.
 */
#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

// The fast formatters must give exactly what printf gives, exponent widened.
TEST(NumberFormat, MatchesPrintf) {
    // A fixed seed, so that a failure comes back on the next run.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> mant(-10, 10);
    // The range reaches down to subnormal numbers and up to where the product overflows to
    // infinity.
    std::uniform_int_distribution<int> exp(-320, 308);
    std::vector<double> values = {0.0,      -0.0,     1.0,   0.5,    1e6,
                                  123456.5, 999999.5, 1e-5,  0.0001, 1.7976931348623157e308,
                                  5e-324,   2.5,      0.125, 1e21};
    for (int i = 0; i < 20000; ++i)
        values.push_back(mant(rng) * std::pow(10.0, exp(rng)));
    // Exact ties of the rounding: k/64 at four decimals, n + 0.5 and odd integers at six digits.
    for (int k = -300; k < 300; ++k)
        values.push_back(k / 64.0);
    for (double n : {12345.0, 123456.0, 999999.0, 1234565.0, 2345675.0, 99999.0})
        for (double d : {0.0, 0.5, -0.5, 5.0, 10.0})
            values.push_back(n + d);
    // The shift leaves 53 random bits, which a double holds exactly; the scaling then runs from 2
    // to the -100 up to 2 to the 19.
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::ldexp(double(rng() >> 11), int(rng() % 120) - 100));
    for (int i = 0; i < 2000; ++i)
        values.push_back(double(rng() % 100000000) / 10000.0);
    values.push_back(1e15);
    values.push_back(999999999999999.9);
    values.push_back(1e-5);
    values.push_back(0.000099999951);
    char buf[512];
    for (double v : values) {
        for (int p : {0, 1, 4, 6, 9, 15, 17}) {
            std::snprintf(buf, sizeof buf, "%.*g", p, v);
            ASSERT_EQ(ionwright::formatGeneral(v, p), ionwright::widenExponent(buf)) << v;
        }
        for (int d : {0, 1, 4, 9}) {
            std::snprintf(buf, sizeof buf, "%.*f", d, v);
            ASSERT_EQ(ionwright::formatFixed(v, d), buf) << v;
        }
    }
    EXPECT_EQ(ionwright::formatGeneral(1e100), "1e+100");
    EXPECT_EQ(ionwright::formatFixed(5, 4), "5.0000");
}

TEST(NumberFormat, ReadDoubleStopsWhereANumberCannotContinue) {
    double d = 0;
    EXPECT_TRUE(ionwright::readDouble("  -0012.50e+2xyz", d));
    EXPECT_EQ(d, -1250.0);
    // A failed read must leave the variable alone, so it starts from a value that can be
    // recognised.
    d = 3;
    EXPECT_FALSE(ionwright::readDouble("1e+", d));
    EXPECT_EQ(d, 3);
    EXPECT_TRUE(ionwright::readDouble(std::string(300, '1') + "x", d)); // longer than any buffer
    // 300 ones are about 1.11e299, so a reader that cut off even one digit would fall below the
    // bound.
    EXPECT_GT(d, 1e299);
}
