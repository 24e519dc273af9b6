/*
 * Pins down the comma-separated text that CCommaString writes and reads, and the number
 * conversions for its fields. Values go in with <<, Exported gives the text without its final
 * comma, and a string built from that text gives the fields back in the same order through >> or
 * Extract. Reading consumes the buffer, so the order of calls matters and empty() tells when
 * nothing is left.
 */
#include "common/DecimalCommaLocale.h"
#include <ionwright/extensions/CommaString.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

TEST(CommaString, TypedFieldsRoundTripInOrder) {
    CCommaString out;
    out << 4294967295u << -7 << 2.5 << true << false << std::string("a,b") << "c,,d"
        << static_cast<unsigned long>(12);
    // A comma inside a text gets a backslash, so a,b becomes a\,b and only bare commas part the
    // fields.
    EXPECT_EQ(out.Exported(), "4294967295,-7,2.5,1,0,a\\,b,c\\,\\,d,12");

    CCommaString in(out.Exported());
    unsigned int u = 0;
    int i = 0;
    double d = 0;
    bool t = false, f = true;
    std::string s1, s2;
    unsigned long ul = 0;
    in >> u >> i >> d >> t >> f >> s1 >> s2 >> ul;
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    EXPECT_EQ(s1, "a,b");
    EXPECT_EQ(s2, "c,,d");
    EXPECT_EQ(ul, 12u);
    EXPECT_TRUE(in.empty());
}

TEST(CommaString, ExtractingPastTheLastFieldThrows) {
    CCommaString in(std::string("1"));
    EXPECT_EQ(in.Extract(), "1");
    try {
        in.Extract();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CCommaString - No more data to extract.");
    }
    CCommaString empty{std::string()};
    EXPECT_TRUE(empty.empty());
    EXPECT_THROW(empty.Extract(), std::runtime_error);
}

TEST(CommaString, ExportedFormAndConstruction) {
    EXPECT_EQ(CCommaString().Exported(), "");
    // The constructor closes the last field with a comma, which the conversion to string shows and
    // Exported leaves off.
    EXPECT_EQ(static_cast<const std::string&>(CCommaString(std::string("a,b"))), "a,b,");
    // An empty field in the middle survives.
    CCommaString in(std::string("x,,y"));
    EXPECT_EQ(in.Extract(), "x");
    EXPECT_EQ(in.Extract(), "");
    EXPECT_EQ(in.Extract(), "y");
}

TEST(CommaString, BoolFieldRule) {
    struct Case {
        const char* field;
        bool value;
    } cases[] = {{"0", false},    {"false", false}, {"1", true},  {"true", true},
                 {"False", true}, {"", true},       {"00", true}, {"no", true}};
    for (const auto& c : cases) {
        // The comma matters for the empty field: an empty string would hold no field at all and
        // the read would throw.
        CCommaString in(std::string(c.field) + ",");
        bool b = !c.value;
        in >> b;
        EXPECT_EQ(b, c.value) << '"' << c.field << '"';
    }
}

TEST(CommaString, DoublesUseSixDigitsAndAThreeDigitExponent) {
    CCommaString out;
    // Six significant digits turn 0.1234567 into 0.123457, and 1e6 needs an exponent because it
    // has seven digits.
    out << 0.1234567 << 1e6 << 1.5e-7 << -0.0 << 250.0;
    EXPECT_EQ(out.Exported(), "0.123457,1e+006,1.5e-007,-0,250");
    CCommaString in(out.Exported());
    double a, b, c, d, e;
    in >> a >> b >> c >> d >> e;
    EXPECT_EQ(a, 0.123457);
    EXPECT_EQ(b, 1e6);
    EXPECT_EQ(c, 1.5e-7);
    EXPECT_EQ(e, 250.0);
}

TEST(CommaString, NumbersReadWithTheCPrefixRule) {
    struct Case {
        const char* field;
        int i;
        double d;
    } cases[] = {{"12abc", 12, 12},  {"  7", 7, 7}, {"abc", 0, 0},     {"", 0, 0},
                 {"-3.9", -3, -3.9}, {"+5", 5, 5},  {"1e+006", 1, 1e6}};
    for (const auto& c : cases) {
        // The integer read stops at the first character that cannot continue an integer, so 1e+006
        // gives 1 while the double read takes the exponent and gives 1e6.
        EXPECT_EQ(ionwright::fieldToInt(c.field), c.i) << c.field;
        EXPECT_EQ(ionwright::fieldToDouble(c.field), c.d) << c.field;
    }
    // Negative numbers wrap into unsigned fields as the C conversions do.
    EXPECT_EQ(ionwright::fieldToUInt("-1"), 4294967295u);
}

TEST(CommaString, NotANumberIsWrittenAsNanAndReadBack) {
    EXPECT_EQ(ionwright::doubleToField(std::nan("")), "nan");
    EXPECT_EQ(ionwright::doubleToField(-std::nan("")), "nan");
    for (const char* text : {"nan", "-nan", "NAN", "1.#QNAN", "-1.#IND", "1.#SNAN"})
        EXPECT_TRUE(std::isnan(ionwright::fieldToDouble(text))) << text;
    EXPECT_EQ(ionwright::fieldToDouble("1.#INF"), INFINITY);
    EXPECT_EQ(ionwright::fieldToDouble("-1.#INF"), -INFINITY);
    // A number followed by some other "#" text keeps its numeric prefix.
    EXPECT_EQ(ionwright::fieldToDouble("2#x"), 2.0);
}

TEST(CommaString, ReadingIgnoresTheHostLocale) {
    double d = 0;
    {
        iwtest::DecimalCommaLocale comma;
        if (!comma.active())
            GTEST_SKIP() << "no locale with a decimal comma installed";
        d = ionwright::fieldToDouble("2.5");
    }
    EXPECT_EQ(d, 2.5);
}

TEST(CommaString, BackslashesBeforeTheFieldEnd) {
    // A text ending in a backslash reads back only as the last field: its terminating comma
    // looks escaped, and the field runs on to the next comma.
    CCommaString out;
    out << "dir\\"
        << "next";
    // The exported text is dir\,next, so the backslash meant as data now escapes the separator and
    // both texts come back as one field.
    CCommaString in(out.Exported());
    EXPECT_EQ(in.Extract(), "dir,next");

    CCommaString last;
    last << "dir\\";
    CCommaString in2(last.Exported());
    EXPECT_EQ(in2.Extract(), "dir\\");
    EXPECT_TRUE(in2.empty());
}

TEST(CommaString, EscapedCommaWithoutAFinalComma) {
    // A buffer that does not end with a comma ends its last field one character early.
    CCommaString in;
    // assign sets the buffer as it is, without the closing comma the constructor would add, so the
    // final c is lost.
    in.assign("a\\,bc");
    EXPECT_EQ(in.Extract(), "a,b");
    EXPECT_TRUE(in.empty());
}

TEST(CommaString, UnescapedCommaDetection) {
    CCommaString a;
    a.assign("x\\,y");
    EXPECT_FALSE(a.HasUnescapedComma());
    a.assign("x\\,y,");
    EXPECT_TRUE(a.HasUnescapedComma());
    // A comma in first place has no character before it that could escape it.
    a.assign(",");
    EXPECT_TRUE(a.HasUnescapedComma());
    a.clear();
    EXPECT_FALSE(a.HasUnescapedComma());
}

} // namespace
