#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

// The fast formatters must give exactly what printf gives, exponent widened.
TEST(NumberFormat, MatchesPrintf) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> mant(-10, 10);
    std::uniform_int_distribution<int> exp(-320, 308);
    std::vector<double> values = {0.0, -0.0, 1.0, 0.5, 1e6, 123456.5, 999999.5, 1e-5, 0.0001,
                                  1.7976931348623157e308, 5e-324, 2.5, 0.125, 1e21};
    for (int i = 0; i < 20000; ++i) values.push_back(mant(rng) * std::pow(10.0, exp(rng)));
    char buf[512];
    for (double v : values) {
        for (int p : {1, 4, 6, 9, 17}) {
            std::snprintf(buf, sizeof buf, "%.*g", p, v);
            ASSERT_EQ(ionwright::formatGeneral(v, p), ionwright::widenExponent(buf)) << v;
        }
        std::snprintf(buf, sizeof buf, "%.4f", v);
        ASSERT_EQ(ionwright::formatFixed(v, 4), buf) << v;
    }
    EXPECT_EQ(ionwright::formatGeneral(1e100), "1e+100");
    EXPECT_EQ(ionwright::formatFixed(5, 4), "5.0000");
}

TEST(NumberFormat, ReadDoubleStopsWhereANumberCannotContinue) {
    double d = 0;
    EXPECT_TRUE(ionwright::readDouble("  -0012.50e+2xyz", d));
    EXPECT_EQ(d, -1250.0);
    d = 3;
    EXPECT_FALSE(ionwright::readDouble("1e+", d));
    EXPECT_EQ(d, 3);
    EXPECT_TRUE(ionwright::readDouble(std::string(300, '1') + "x", d)); // longer than any buffer
    EXPECT_GT(d, 1e299);
}
