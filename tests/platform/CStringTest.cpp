/*
 * Checks the basic text and number tools: slicing, searching and buffer access in CString, and the
 * formatters that turn doubles into text with an exponent of at least three digits. The formatters
 * are compared with fixed strings and with printf, whose exponent is widened first. One test
 * checks the home folder and prefix this test program gets from its environment.
 */
#include "common/DecimalCommaLocale.h"
#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

TEST(CString, SlicesAndSearches) {
    CString s("FUNCTION 1,Type,MS");
    EXPECT_EQ(s.Find(','), 10);
    EXPECT_EQ(s.ReverseFind(','), 15);
    EXPECT_EQ(s.Left(10), "FUNCTION 1");
    EXPECT_EQ(s.Mid(11, 4), "Type");
    EXPECT_EQ(s.Right(2), "MS");
    // Out-of-range arguments are no error: a start past the end or a negative count gives an empty
    // string, and a search from past the end gives -1.
    EXPECT_EQ(s.Mid(100), "");
    EXPECT_EQ(s.Left(-3), "");
    EXPECT_EQ(s.Find(',', 100), -1);
}

TEST(CString, FormatHasNoLengthLimit) {
    CString big(std::string(10000, 'x'));
    CString s;
    s.Format("<%s>", big.GetString());
    // The 10000 characters and the two brackets.
    EXPECT_EQ(s.GetLength(), 10002);
}

TEST(CString, TrimCaseAndBuffer) {
    CString s("  ab c \t");
    s.Trim();
    EXPECT_EQ(s, "ab c");
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    char* b = s.GetBuffer(10);
    std::strcpy(b, "xy");
    // Sets the length from the terminating zero that strcpy wrote, so the string shrinks from 4
    // characters to 2.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "xy");
}

TEST(NumberFormat, GeneralNotationHasThreeDigitExponent) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1e6, "1e+006"},  {12.345678, "12.3457"},  {0.5, "0.5"},
                 {1e-7, "1e-007"}, {-2.5e120, "-2.5e+120"}, {5, "5"}};
    for (const auto& c : cases)
        EXPECT_EQ(ionwright::formatGeneral(c.v), c.text) << c.v;
}

TEST(TestEnvironment, EveryBinaryHasItsOwnHomeAndPrefix) {
    const char* home = std::getenv("IONWRIGHT_HOME");
    const char* prefix = std::getenv("IONWRIGHT_SHM_PREFIX");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(prefix, nullptr);
    EXPECT_NE(std::string(home).find("/home/platform"), std::string::npos);
    EXPECT_NE(std::string(prefix).find("_platform"), std::string::npos);
    EXPECT_EQ(ionwright::homeDir(), home);
}

TEST(NumberFormat, IgnoresTheProcessLocale) {
    iwtest::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ(ionwright::formatGeneral(2.5), "2.5");
    EXPECT_EQ(ionwright::formatFixed(2.5, 4), "2.5000");
}

TEST(NumberFormat, MatchesPrintfForOrdinaryValues) {
    const double values[] = {0.0,          -0.0,      1.0,
                             123456.0,     1234567.0, 0.0001,
                             0.00001234,   99.99995,  1.7976931348623157e+308,
                             4294967295.0, 1e-300,    0.1 + 0.2};
    for (double v : values) {
        for (int p : {1, 6, 9, 17}) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*g", p, v);
            // printf on Linux writes 1e+06 where these formatters write 1e+006, so its text is
            // widened before the comparison.
            EXPECT_EQ(ionwright::formatGeneral(v, p), ionwright::widenExponent(buf))
                << v << " p" << p;
        }
        // The largest double needs 309 digits before the point, so with four decimals the text
        // takes 314 characters.
        char fixed[400];
        std::snprintf(fixed, sizeof fixed, "%.4f", v);
        EXPECT_EQ(ionwright::formatFixed(v, 4), fixed) << v;
    }
}
