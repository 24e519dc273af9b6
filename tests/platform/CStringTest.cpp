#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

TEST(CString, SlicesAndSearches) {
    CString s("FUNCTION 1,Type,MS");
    EXPECT_EQ(s.Find(','), 10);
    EXPECT_EQ(s.ReverseFind(','), 15);
    EXPECT_EQ(s.Left(10), "FUNCTION 1");
    EXPECT_EQ(s.Mid(11, 4), "Type");
    EXPECT_EQ(s.Right(2), "MS");
    EXPECT_EQ(s.Mid(100), "");
    EXPECT_EQ(s.Left(-3), "");
    EXPECT_EQ(s.Find(',', 100), -1);
}

TEST(CString, FormatHasNoLengthLimit) {
    CString big(std::string(10000, 'x'));
    CString s;
    s.Format("<%s>", big.GetString());
    EXPECT_EQ(s.GetLength(), 10002);
}

TEST(CString, TrimCaseAndBuffer) {
    CString s("  ab c \t");
    s.Trim();
    EXPECT_EQ(s, "ab c");
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    char* b = s.GetBuffer(10);
    std::strcpy(b, "xy");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "xy");
}

TEST(NumberFormat, GeneralNotationHasThreeDigitExponent) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1e6, "1e+006"}, {12.345678, "12.3457"}, {0.5, "0.5"}, {1e-7, "1e-007"},
                 {-2.5e120, "-2.5e+120"}, {5, "5"}};
    for (const auto& c : cases) EXPECT_EQ(ionwright::formatGeneral(c.v), c.text) << c.v;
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
