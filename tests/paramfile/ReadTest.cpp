/*
 * Exercises the reading half of CParameterFile: text, number, flag and array lookups, the line
 * block, and opening itself. Many tests run the same file through both modes, since a cache built
 * at commas and a scan from a heading to an end line must agree on most input but differ on absent
 * and repeated entries. Outputs are preset to values the file does not hold, so a read that leaves
 * its output alone can be told from one that stores something. Files rewritten in place, with or
 * without a new time stamp, show when the cache is reloaded.
 */
#include "Fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <limits>
#include <vector>

using Reads = ParamFileTest;

namespace {
// This is the word that marks a flag as set in value-and-flag lines. Loading it from the string
// table keeps the test files in step with what the reader compares against.
CString setWord() {
    CString w;
    w.LoadString(24202);
    return w;
}

// Rewrites a file in place with the same size and gives it back its old time stamp, so that
// only its content changed.
void rewriteKeepingStamp(const CString& p, const std::string& text) {
    struct stat st {};
    // ASSERT_EQ leaves only this function when it fails, not the calling test, and needs it to
    // return void.
    ASSERT_EQ(::stat(p.GetString(), &st), 0);
    {
        // Opening for input and output does not truncate, so the same file is overwritten from its
        // start; the size stays only if the text is as long as the old one. The inner block closes
        // the stream before the stamp is set, as a later flush would renew the modification time.
        std::fstream f(p.GetString(), std::ios::in | std::ios::out | std::ios::binary);
        f.write(text.data(), std::streamsize(text.size()));
    }
    // utimensat takes the access time first and the modification time second, both with
    // nanoseconds, so the old stamp comes back in full.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.GetString(), times, 0), 0);
}
} // namespace

TEST_F(Reads, CacheModeLastBareNameWinsAndSectionsPrefixTheKey) {
    // The second line for A replaces the first under the bare key "A" and is also stored as
    // "SECTIONA". Both lookups below therefore give "2", although "A,1" comes first in the file.
    CString p = write("a.txt", "A,1\nSECTION\nA,2\n");
    CParameterFile f(true);
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    EXPECT_EQ(f.FindAndReadEntry("A", v, "", ""), 1);
    EXPECT_EQ(v, "2");
    v = "x";
    EXPECT_EQ(f.FindAndReadEntry("A", v, "SECTION", ""), 1);
    EXPECT_EQ(v, "2");
    v = "kept";
    f.SetLastEntryError("");
    EXPECT_EQ(f.FindAndReadEntry("A", v, "OTHER", ""), 1); // absent still answers 1 in cache mode
    EXPECT_EQ(v, "kept");
    EXPECT_EQ(f.GetLastEntryError(), "A");
    // The number overload has no text to convert for an absent entry, so it answers 0 where the
    // text overload answered 1. Callers of the text form in cache mode must look at the value or
    // the last entry error instead of the result.
    int n = 7;
    EXPECT_EQ(f.FindAndReadEntry("A", n, "OTHER", ""), 0);
    EXPECT_EQ(n, 7);
}

TEST_F(Reads, CacheKeysAreHeadingAndNameSideBySideAndSplitAtComma) {
    // "Type,MS,x" is split at its first comma only, which leaves "MS,x" as the value.
    CString p = write("k.txt", "FUNCTION 1\nType,MS,x\nFUNCTION 2\nType,MSMS\n\nName=1\n");
    CParameterFile f(true);
    f.SetDelimCharacter('='); // the cache splits at commas whatever the delimiter
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    f.FindAndReadEntry("Type", v, "FUNCTION 1", "FUNCTION 2"); // the end marker plays no part
    EXPECT_EQ(v, "MS,x");
    // "FUNCTION 1T" and "ype" join to the same key as "FUNCTION 1" and "Type", so the split
    // between heading and name does not matter.
    f.FindAndReadEntry("ype", v, "FUNCTION 1T", "");
    EXPECT_EQ(v, "MS,x");
    // Without a heading the bare name is looked up, and the Type line under FUNCTION 2 was the
    // last to set it.
    f.FindAndReadEntry("Type", v, "", "");
    EXPECT_EQ(v, "MSMS");
    f.SetLastEntryError("");
    f.FindAndReadEntry("Name", v, "", "");
    EXPECT_EQ(f.GetLastEntryError(), "Name"); // "Name=1" has no comma: it is a heading
}

TEST_F(Reads, ScanModeStartsAtHeadingAndStopsAtEnd) {
    // The two A lines inside SEC show that a scan returns the first match, where the cache keeps
    // the last. "A,0" stands before the heading and must be passed over.
    CString p = write("s.txt", "A,0\nSEC\nB,1\nA,1\nA,2\nEND OF SEC\nC,3\n");
    CParameterFile f;
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    // The marker "END" is enough to stop at the line "END OF SEC"; it need not equal the whole
    // line.
    EXPECT_EQ(f.FindAndReadEntry("A", v, "SEC", "END"), 1);
    EXPECT_EQ(v, "1");
    f.SetLastEntryError("");
    // C exists, but behind the end line. The same search with an empty end marker goes on to the
    // end of the file and finds it.
    EXPECT_EQ(f.FindAndReadEntry("C", v, "SEC", "END"), 0);
    EXPECT_EQ(f.GetLastEntryError(), "C");
    EXPECT_EQ(f.FindAndReadEntry("C", v, "SEC", ""), 1);
    EXPECT_EQ(v, "3");
    // Heading absent: the whole file is searched.
    EXPECT_EQ(f.FindAndReadEntry("A", v, "NOPE", ""), 1);
    EXPECT_EQ(v, "0");
    // Names are exact: no trimming, no case folding.
    EXPECT_EQ(f.FindAndReadEntry("a", v, "", ""), 0);
    EXPECT_EQ(f.FindAndReadEntry("A ", v, "", ""), 0);
}

TEST_F(Reads, ClosedFileFailsAndRecordsTheName) {
    // Both modes must fail here, even though an open cache answers 1 for text that it does not
    // hold.
    for (bool cache : {false, true}) {
        CParameterFile f(cache);
        CString v = "same";
        EXPECT_EQ(f.FindAndReadEntry("A", v, "", ""), 0);
        EXPECT_EQ(v, "same");
        EXPECT_EQ(f.GetLastEntryError(), "A");
        EXPECT_EQ(f.IsOpen(), 0);
    }
}

TEST_F(Reads, ValueAndFlagReadsFailOnAClosedFileThoughTheCacheSurvives) {
    CString p =
        write("vc.txt", "Chan,Det," + setWord().str() + "\nNum,2.5," + setWord().str() + "\n");
    for (bool cache : {false, true}) {
        CParameterFile f(cache);
        ASSERT_EQ(f.Open(p), 1);
        CString v;
        int flag = 0;
        ASSERT_EQ(f.FindAndReadOptionalEntry("Chan", v, flag), 1); // fills the cache
        f.Close();
        // Value and flag are set to something else first, so that the empty text and the zero
        // below can only come from the failing call.
        v = "x";
        flag = 1;
        f.SetLastEntryError("");
        EXPECT_EQ(f.FindAndReadOptionalEntry("Chan", v, flag), 0) << cache;
        EXPECT_EQ(v, "");
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(f.GetLastEntryError(), "Chan");
        double d = 7;
        flag = 1;
        EXPECT_EQ(f.FindAndReadOptionalEntry("Num", d, flag), 0) << cache;
        // A failed number read leaves the double alone, whereas the text form empties its string.
        // The flag is cleared in both forms.
        EXPECT_EQ(d, 7);
        EXPECT_EQ(flag, 0);
    }
}

TEST_F(Reads, OtherDelimiterInScanMode) {
    CString p = write("d.txt", "[Sample]\nName=a=b\nNum=12\n");
    CParameterFile f;
    f.SetDelimCharacter('=');
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    // Only the first delimiter separates name and value, so "Name=a=b" yields "a=b". The heading
    // is passed with its brackets because it is compared as the plain text of the line.
    EXPECT_EQ(f.FindAndReadEntry("Name", v, "[Sample]", ""), 1);
    EXPECT_EQ(v, "a=b");
    unsigned n = 0;
    EXPECT_EQ(f.FindAndReadEntry("Num", n, "[Sample]", ""), 1);
    EXPECT_EQ(n, 12u);
}

TEST_F(Reads, CarriageReturnLineFeedReadsAsLineFeed) {
    // Each line ends in a carriage return and a line feed, and the former must vanish from
    // headings as well as values, or "SEC" would not be found.
    CString p = write("crlf.txt", "A,1\r\nSEC\r\nB,2\r\nC,x\ry\r\n");
    for (bool cache : {false, true}) {
        CParameterFile f(cache);
        ASSERT_EQ(f.Open(p), 1);
        CString v;
        EXPECT_EQ(f.FindAndReadEntry("B", v, "SEC", ""), 1);
        EXPECT_EQ(v, "2") << cache;
        EXPECT_EQ(f.FindAndReadEntry("C", v, "SEC", ""), 1);
        EXPECT_EQ(v, "x\ry") << cache; // a lone carriage return is data
        int a = 0;
        EXPECT_EQ(f.FindAndReadEntry("A", a), 1);
        EXPECT_EQ(a, 1);
    }
}

TEST_F(Reads, LongLinesAreReadWhole) {
    // The lengths are chosen far beyond a usual line buffer. A line cut in pieces would shorten
    // the value, and its remainder would pass for a line of its own.
    const std::string big(20000, 'v');
    CString p = write("long.txt", "SEC\nBig," + big + "\nAfter,1\n" + std::string(12000, 'h') +
                                      "\nArr," + std::string(6000, '7') + "\n");
    for (bool cache : {false, true}) {
        CParameterFile f(cache);
        ASSERT_EQ(f.Open(p), 1);
        CString v;
        EXPECT_EQ(f.FindAndReadEntry("Big", v, "SEC", ""), 1);
        EXPECT_EQ(v.str(), big) << cache;
        EXPECT_EQ(f.FindAndReadEntry("After", v, "SEC", ""), 1);
        EXPECT_EQ(v, "1");
        // The heading itself is 12000 characters long, so in cache mode the key looked up here has
        // 12003 characters with "Arr" added.
        EXPECT_EQ(f.FindAndReadEntry("Arr", v, std::string(12000, 'h').c_str(), ""), 1);
        EXPECT_EQ(v.GetLength(), 6000);
    }
}

TEST_F(Reads, NumbersConvertAsAStreamExtractsThem) {
    // ok is the expected result of the read and d the number that goes with it. Where ok is 0, d
    // is not used, as the output must then keep its preset.
    struct Case {
        const char* text;
        int ok;
        double d;
    } cases[] = {{"12abc", 1, 12}, {" 3.5", 1, 3.5}, {"-2.9", 1, -2.9}, {"1e3", 1, 1000},
                 {"1e", 0, 0},     {"", 0, 0},       {"abc", 0, 0},     {".5", 1, 0.5},
                 {"1e999", 0, 0},  {"0x10", 1, 0},   {"+7", 1, 7},      {"1,5", 1, 1}};
    std::string text = "SEC\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "N" + std::to_string(i) + "," + cases[i].text + "\n";
    // The rows become entries N0, N1 and so on. The last one is written as "N11,1,5": its value is
    // "1,5", of which extraction takes 1 and stops at the comma.
    CString p = write("n.txt", text);
    for (bool cache : {false, true}) {
        CParameterFile f(cache);
        ASSERT_EQ(f.Open(p), 1);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const CString name(("N" + std::to_string(i)).c_str());
            // No row converts to -1, so finding it afterwards proves that a failed conversion
            // stored nothing.
            double d = -1;
            EXPECT_EQ(f.FindAndReadEntry(name, d, "SEC", ""), cases[i].ok) << cases[i].text;
            EXPECT_EQ(d, cases[i].ok ? cases[i].d : -1) << cases[i].text;
        }
    }
}

TEST_F(Reads, IntegerAndFloatOutputs) {
    CString p = write("i.txt", "T,-2.9\nBig,3e9\nNeg,-1\nHuge,1e12\nF,0.1\n");
    CParameterFile f;
    ASSERT_EQ(f.Open(p), 1);
    int i = 0;
    long l = 0;
    unsigned u = 0;
    float fl = 0;
    EXPECT_EQ(f.FindAndReadEntry("T", i), 1);
    EXPECT_EQ(i, -2); // toward zero
    EXPECT_EQ(f.FindAndReadEntry("T", l), 1);
    EXPECT_EQ(l, -2);
    // 3e9 lies above the largest int, 2147483647, but below the largest unsigned, 4294967295. The
    // same entry therefore reads as unsigned and fails as int.
    EXPECT_EQ(f.FindAndReadEntry("Big", u), 1);
    EXPECT_EQ(u, 3000000000u);
    EXPECT_EQ(f.FindAndReadEntry("Big", i), 0); // not an int: unchanged
    EXPECT_EQ(i, -2);
    // A negative number is accepted for an unsigned output and wraps: -1 becomes 4294967295. Too
    // large a number, such as 1e12 below, is refused instead.
    EXPECT_EQ(f.FindAndReadEntry("Neg", u), 1);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(f.FindAndReadEntry("Huge", u), 0);
    EXPECT_EQ(f.FindAndReadEntry("F", fl), 1);
    // Comparing with 0.1f and not 0.1 matters, because the nearest float differs from the nearest
    // double.
    EXPECT_EQ(fl, 0.1f);
}

TEST_F(Reads, FloatOutputsOutsideTheFloatRangeDoNotConvert) {
    // Apart from the last three rows, the texts are valid doubles that are too large for a float.
    // They must fail and leave -1 in the output, not store an infinity. A number too small for a
    // float, 1e-50, is no failure and gives zero.
    struct Case {
        const char* text;
        int ok;
        float f;
    } cases[] = {{"1e39", 0, -1},
                 {"-1e39", 0, -1},
                 {"1e300", 0, -1},
                 {"3.4028235e38", 1, std::numeric_limits<float>::max()}, // rounds to the largest
                 {"-3.4028234e38", 1, -std::numeric_limits<float>::max()},
                 {"1e-50", 1, 0.0f}};
    std::string text;
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "F" + std::to_string(i) + "," + cases[i].text + "\n";
    CString p = write("f.txt", text);
    CParameterFile f;
    ASSERT_EQ(f.Open(p), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        float v = -1;
        EXPECT_EQ(f.FindAndReadEntry(CString(("F" + std::to_string(i)).c_str()), v), cases[i].ok)
            << cases[i].text;
        EXPECT_EQ(v, cases[i].f) << cases[i].text;
    }
}

TEST_F(Reads, ConvertStringToDoubleMatchesStreamExtraction) {
    const char* texts[] = {"12abc",
                           " 3.5",
                           "\t\n7",
                           "1e",
                           "1e+",
                           "1e+5x",
                           ".5",
                           "5.",
                           "-",
                           "+5",
                           "0x10",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "",
                           "abc",
                           "  -0012.50e+2xyz",
                           "1.2.3",
                           "1e5e3",
                           "00",
                           "-.e1",
                           ".e1",
                           "inf",
                           "nan",
                           "1,5",
                           "0.0e0",
                           "000.25",
                           "+-1",
                           "9007199254740993",
                           "1E2"};
    for (const char* t : texts) {
        // The standard stream serves as the reference, so the table needs no expected numbers. It
        // mixes incomplete exponents, signs alone, overflow, underflow, hexadecimal prefixes and
        // words such as "inf".
        std::istringstream in(t);
        double expected = 0;
        const bool streamOk = bool(in >> expected);
        // A failing conversion must leave this value in place. The stream behaves differently, as
        // it may store a number when extraction fails, so expected is compared only after success.
        double got = -123;
        const int r = CParameterFile::ConvertStringToDouble(t, got);
        EXPECT_EQ(r, streamOk ? 1 : 0) << '"' << t << '"';
        if (streamOk) {
            EXPECT_EQ(got, expected) << t;
        } else {
            EXPECT_EQ(got, -123) << t;
        }
    }
}

TEST_F(Reads, OptionalEntries) {
    // The file holds good entries, an empty one and one that is no number; "Gone" is in none of
    // its lines. An optional read must tell these apart: absent is a success with a substitute
    // value, while present but unusable is a failure.
    CString p = write("o.txt", "SEC\nText,abc\nEmpty,\nU,5\nI,-3\nD,2.5\nBad,x\n");
    for (bool cache : {false, true}) {
        CParameterFile f(cache);
        ASSERT_EQ(f.Open(p), 1);
        CString s;
        EXPECT_EQ(f.FindAndReadOptionalEntry("Text", s, "SEC", ""), 1);
        EXPECT_EQ(s, "abc");
        // An entry that is there without any text counts as unusable, not as absent, so the answer
        // is 0.
        EXPECT_EQ(f.FindAndReadOptionalEntry("Empty", s, "SEC", ""), 0);
        EXPECT_EQ(f.FindAndReadOptionalEntry("Gone", s, "SEC", ""), 1);
        EXPECT_EQ(s, CParameterFile::m_strStringNotInFile);
        // The literal text is checked beside the constant, so that changing the constant does not
        // go unnoticed.
        EXPECT_EQ(s, "NotInFile");
        unsigned u = 0;
        int i = 0;
        double d = 0;
        EXPECT_EQ(f.FindAndReadOptionalEntry("U", u, "SEC", ""), 1);
        EXPECT_EQ(u, 5u);
        EXPECT_EQ(f.FindAndReadOptionalEntry("Gone", u, "SEC", ""), 1);
        // For numbers the substitute is the largest value of the type: 4294967295 for unsigned,
        // 2147483647 for int, and the largest finite double further down.
        EXPECT_EQ(u, 4294967295u);
        EXPECT_EQ(f.FindAndReadOptionalEntry("I", i, "SEC", ""), 1);
        EXPECT_EQ(i, -3);
        EXPECT_EQ(f.FindAndReadOptionalEntry("Gone", i, "SEC", ""), 1);
        EXPECT_EQ(i, 2147483647);
        EXPECT_EQ(f.FindAndReadOptionalEntry("D", d, "SEC", ""), 1);
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(f.FindAndReadOptionalEntry("Bad", d, "SEC", ""), 0);
        // "Bad,x" leaves the 2.5 of the previous read in place.
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(f.FindAndReadOptionalEntry("Gone", d, "SEC", ""), 1);
        EXPECT_EQ(d, 1.7976931348623157e+308);
    }
}

TEST_F(Reads, TwoNumbersAndNumberFlag) {
    // RF0 ends in "10", to show that the flag field is compared as a whole and not by its first
    // character.
    CString p = write("t.txt", "R,1.5,2.5\nRF,1,2,1\nRF0,1,2,10\nOne,3\nRFx,a,2,1\n");
    for (bool cache : {false, true}) {
        CParameterFile f(cache);
        ASSERT_EQ(f.Open(p), 1);
        double a = 0, b = 0;
        int flag = 9;
        EXPECT_EQ(f.FindAndReadOptionalEntry("R", a, b, "", ""), 1);
        EXPECT_EQ(a, 1.5);
        EXPECT_EQ(b, 2.5);
        EXPECT_EQ(f.FindAndReadOptionalEntry("One", a, b, "", ""), 0); // no second number
        EXPECT_EQ(f.FindAndReadOptionalEntry("Gone", a, b, "", ""), 1);
        // For an absent entry both numbers get the substitute, so testing the first is enough to
        // notice it.
        EXPECT_EQ(a, CParameterFile::m_dDoubleNotInFile);
        EXPECT_EQ(b, CParameterFile::m_dDoubleNotInFile);
        EXPECT_EQ(f.FindAndReadOptionalEntry("RF", a, b, flag, "", ""), 1);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 2);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(f.FindAndReadOptionalEntry("RF0", a, b, flag, "", ""), 1);
        EXPECT_EQ(flag, 0); // only exactly "1" sets it
        flag = 5;
        EXPECT_EQ(f.FindAndReadOptionalEntry("Gone", a, b, flag, "", ""), 1);
        // The flag is not touched when the entry is absent. A caller must set it beforehand or
        // check the numbers first.
        EXPECT_EQ(flag, 5);
        EXPECT_EQ(f.FindAndReadOptionalEntry("RFx", a, b, flag, "", ""), 0);
    }
}

TEST_F(Reads, ValueAndFlagWord) {
    const CString w = setWord();
    // Chan1 ends in the word that sets the flag, Chan2 in another word and Lone has no second
    // field at all. The last two both read as flag 0 with the value intact.
    CString p =
        write("v.txt", "SEC\nChan1,Detector," + w.str() + "\nChan2,Detector,other\nLone,7\n" +
                           "Num,2.5," + w.str() + "\nNaN,x," + w.str() + "\n");
    for (bool cache : {false, true}) {
        CParameterFile f(cache);
        ASSERT_EQ(f.Open(p), 1);
        CString v;
        int flag = 5;
        EXPECT_EQ(f.FindAndReadOptionalEntry("Chan1", v, flag, "SEC", ""), 1);
        EXPECT_EQ(v, "Detector");
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(f.FindAndReadOptionalEntry("Chan2", v, flag, "SEC", ""), 1);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(f.FindAndReadOptionalEntry("Lone", v, flag, "SEC", ""), 1);
        EXPECT_EQ(v, "7");
        EXPECT_EQ(flag, 0);
        double d = 0;
        EXPECT_EQ(f.FindAndReadOptionalEntry("Num", d, flag, "SEC", ""), 1);
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(flag, 1);
        d = 4;
        EXPECT_EQ(f.FindAndReadOptionalEntry("NaN", d, flag, "SEC", ""), 1); // cached: 1 anyway
        // The value "x" gives no number, yet the call above succeeded, so d still holds the 4 set
        // before it. The result alone does not show that a number was read.
        EXPECT_EQ(d, 4);
        f.SetLastEntryError("");
        v = "x";
        flag = 3;
        // Despite its name this form answers 0 for an absent entry. It gives no substitute value:
        // the text is emptied, the flag cleared and the name recorded as the last entry error.
        EXPECT_EQ(f.FindAndReadOptionalEntry("Gone", v, flag, "SEC", ""), 0);
        EXPECT_EQ(v, "");
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(f.GetLastEntryError(), "Gone");
        EXPECT_EQ(f.FindAndReadOptionalEntry("Gone", d, flag, "SEC", ""), 0);
        EXPECT_EQ(d, 4); // the double is left alone
    }
}

TEST_F(Reads, ValueAndFlagFoundByScanReadsTheSameTwice) {
    // With "=" as delimiter the cache (split at commas) does not hold the entry, so the file
    // is scanned; a second read must give the same flag as the first.
    const CString w = setWord();
    CString p = write("vs.txt", "SEC\nChan=Det=" + w.str() + "\nBad=x=" + w.str() + "\n");
    CParameterFile f;
    f.SetDelimCharacter('=');
    ASSERT_EQ(f.Open(p), 1);
    // Both rounds must take the value "Det" and flag 1 from "Chan=Det=" and the set word. The
    // first read must leave nothing behind that changes the second.
    for (int round = 0; round < 2; ++round) {
        CString v;
        int flag = 0;
        EXPECT_EQ(f.FindAndReadOptionalEntry("Chan", v, flag, "SEC", ""), 1);
        EXPECT_EQ(v, "Det");
        EXPECT_EQ(flag, 1) << round;
    }
    double d = 1;
    int flag = 0;
    // Here the scan answers 0 for a value without a number, where an entry found in the cache
    // answered 1. The flag is still taken from the last field.
    EXPECT_EQ(f.FindAndReadOptionalEntry("Bad", d, flag, "SEC", ""), 0); // scanned, no number
    EXPECT_EQ(flag, 1);
}

TEST_F(Reads, Arrays) {
    CString p = write("arr.txt", "U,1,2,,3\nOk,4,5,6\nE,\nS,a,,b,\nNeg,-1,2.9\n");
    for (bool cache : {false, true}) {
        CParameterFile f(cache);
        ASSERT_EQ(f.Open(p), 1);
        CUIntArray u;
        // Conversion stops at the empty third field of "1,2,,3". The answer is 0, but the two
        // numbers before it stay in the array and the 3 is never reached.
        EXPECT_EQ(f.FindAndReadArray("U", u), 0);
        ASSERT_EQ(u.GetSize(), 2);
        EXPECT_EQ(u[0], 1u);
        EXPECT_EQ(u[1], 2u);
        EXPECT_EQ(f.FindAndReadArray("Ok", u), 1);
        EXPECT_EQ(u.GetSize(), 3);
        EXPECT_EQ(f.FindAndReadArray("Neg", u), 1);
        // List elements convert as single unsigned entries do: -1 wraps to 4294967295 and 2.9 is
        // cut to 2.
        EXPECT_EQ(u[0], 4294967295u);
        EXPECT_EQ(u[1], 2u);
        // An entry with nothing after its delimiter is an empty list and a success for numbers.
        EXPECT_EQ(f.FindAndReadArray("E", u), 1);
        EXPECT_EQ(u.GetSize(), 0);
        // The leftover element shows that the array is emptied even when the entry is not found.
        u.Add(9);
        EXPECT_EQ(f.FindAndReadArray("Gone", u), 0);
        EXPECT_EQ(u.GetSize(), 0);
        u.Add(9);
        EXPECT_EQ(f.FindAndReadOptionalArray("Gone", u), 1);
        EXPECT_EQ(u.GetSize(), 0);
        // Optional excuses only an absent entry; a list with a gap still fails.
        EXPECT_EQ(f.FindAndReadOptionalArray("U", u), 0);
        EXPECT_EQ(u.GetSize(), 2);
        CStringArray s;
        EXPECT_EQ(f.FindAndReadArray("S", s), 1);
        // Empty fields are elements of a text list, including the one after the last comma:
        // "a,,b," gives "a", "", "b" and "".
        ASSERT_EQ(s.GetSize(), 4);
        EXPECT_EQ(s[0], "a");
        EXPECT_EQ(s[1], "");
        EXPECT_EQ(s[2], "b");
        EXPECT_EQ(s[3], "");
        EXPECT_EQ(f.FindAndReadArray("Gone", s), 0);
        EXPECT_EQ(s.GetSize(), 0);
    }
}

TEST_F(Reads, ResourceNamedReads) {
    CString key;
    // The text of resource 22010 is used as the entry name, so the overloads taking a number must
    // find the same line as a read by that text would.
    ASSERT_TRUE(key.LoadString(22010));
    CString p = write("r.txt", "SEC\n" + key.str() + ",12.5\n");
    CParameterFile f;
    ASSERT_EQ(f.Open(p), 1);
    double d = 0;
    int i = 0;
    unsigned u = 0;
    long l = 0;
    float fl = 0;
    CString s;
    EXPECT_EQ(f.FindAndReadEntry(22010u, d, "SEC", ""), 1);
    EXPECT_EQ(d, 12.5);
    EXPECT_EQ(f.FindAndReadEntry(22010u, i, "SEC", ""), 1);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(f.FindAndReadEntry(22010u, u, "SEC", ""), 1);
    EXPECT_EQ(f.FindAndReadEntry(22010u, l, "SEC", ""), 1);
    EXPECT_EQ(f.FindAndReadEntry(22010u, fl, "SEC", ""), 1);
    EXPECT_EQ(f.FindAndReadEntry(22010u, s, "SEC", ""), 1);
    EXPECT_EQ(s, "12.5");
    EXPECT_EQ(f.FindAndReadOptionalEntry(22010u, s, "SEC", ""), 1);
    EXPECT_EQ(f.FindAndReadOptionalEntry(22010u, d, "SEC", ""), 1);
    double a, b;
    // "12.5" holds a single number, so the form for two numbers fails while the others succeed on
    // the same entry.
    EXPECT_EQ(f.FindAndReadOptionalEntry(22010u, a, b, "SEC", ""), 0);
    EXPECT_EQ(f.FindAndReadOptionalEntry(22010u, i, "SEC", ""), 1);
    EXPECT_EQ(f.FindAndReadOptionalEntry(22010u, u, "SEC", ""), 1);
}

namespace {
// Counts how often the block is consulted. The override is reached through virtual dispatch when
// FindAndReadEntry calls it, and it passes the work on unchanged, so results are those of the base
// class.
struct CountingFile : CParameterFile {
    using CParameterFile::CParameterFile;
    int FindAndReadEntryInBuffer(const CString& name, CString& value, const char* section,
                                 const char* end) override {
        ++calls;
        return CParameterFile::FindAndReadEntryInBuffer(name, value, section, end);
    }
    // Direct calls by the test count as well, so it is reset before a scan is measured.
    int calls = 0;
};
} // namespace

TEST_F(Reads, LineBlock) {
    CString p = write("lb.txt", "B,0\nSEC\nA,1\n\nB,2\nB,3\nEND SEC\nC,9\n");
    CountingFile f;
    EXPECT_EQ(f.ReadBufferEntries("SEC", "END"), 0); // no file: nothing read
    ASSERT_EQ(f.Open(p), 1);
    // The answer is 0 here too, although the block is filled. Success shows in the block and its
    // heading, not in this result.
    EXPECT_EQ(f.ReadBufferEntries("SEC", "END"), 0);
    // The block holds "A,1", "", "B,2" and "B,3". The heading and the end line are kept apart and
    // are not among its lines.
    ASSERT_EQ(f.lineBlock().GetSize(), 4);
    EXPECT_EQ(f.lineBlock()[1], ""); // empty lines belong to the block
    EXPECT_EQ(f.lineBlockHeading(), "SEC");
    EXPECT_EQ(f.lineBlockEndLine(), "END SEC");
    CString v;
    // The result is the index of the line within the block, and -1 means not found. B is found at
    // 2, the first match, and "B,3" after it is ignored.
    EXPECT_EQ(f.FindAndReadEntryInBuffer("B", v, "SEC", "END SEC"), 2);
    EXPECT_EQ(v, "2");
    EXPECT_EQ(f.lineBlockHit(), 2);
    // Filling the block accepts "END" as the start of "END SEC", but a lookup must name the end
    // line as it was stored, or the block is not used.
    EXPECT_EQ(f.FindAndReadEntryInBuffer("B", v, "SEC", "END"), -1); // end line must match whole
    EXPECT_EQ(f.FindAndReadEntryInBuffer("C", v, "SEC", "END SEC"), -1);
    // The scan asks the block first.
    f.calls = 0;
    EXPECT_EQ(f.FindAndReadEntry("B", v, "SEC", "END SEC"), 1);
    EXPECT_EQ(v, "2");
    EXPECT_EQ(f.calls, 1);
    // A missing heading leaves an empty block; an empty end runs it to the end of the file.
    f.ReadBufferEntries("NOPE", "END");
    EXPECT_EQ(f.lineBlock().GetSize(), 0);
    EXPECT_EQ(f.lineBlockHeading(), "");
    f.ReadBufferEntries("SEC", "");
    // Six lines follow SEC when no end is given: the four from before, then "END SEC" and "C,9".
    // The last has index 5.
    EXPECT_EQ(f.lineBlock().GetSize(), 6);
    EXPECT_EQ(f.FindAndReadEntryInBuffer("C", v, "SEC", ""), 5);
    EXPECT_EQ(v, "9");
    // Cache mode never asks the block.
    CountingFile c(true);
    ASSERT_EQ(c.Open(p), 1);
    c.ReadBufferEntries("SEC", "");
    c.FindAndReadEntry("B", v, "SEC", "");
    // The block was filled just before, so a count of zero shows that it was passed by and not
    // merely empty.
    EXPECT_EQ(c.calls, 0);
}

TEST_F(Reads, CacheIsKeptForTheSameUnchangedFileAndReloadedOtherwise) {
    CString p = write("c.txt", "A,1\n");
    CParameterFile f(true);
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    f.FindAndReadEntry("A", v);
    EXPECT_EQ(v, "1");
    // Same content length, same time stamp: the cache of the earlier open stands, also
    // under a path that differs only in case.
    rewriteKeepingStamp(p, "A,2\n");
    CString upper = path("C.TXT");
    // Only c.txt was written, so Open must find it from a name in capitals and still treat it as
    // the file already cached. The old value "1" proves that nothing was read again.
    ASSERT_EQ(f.Open(upper), 1);
    f.FindAndReadEntry("A", v);
    EXPECT_EQ(v, "1");
    // A new time stamp reloads.
    {
        struct stat st {};
        ::stat(p.GetString(), &st);
        timespec times[2] = {st.st_atim, st.st_mtim};
        // Ten seconds are added to the modification time alone. The content is already "A,2", and
        // the new stamp is what makes the next Open notice it.
        times[1].tv_sec += 10;
        ::utimensat(AT_FDCWD, p.GetString(), times, 0);
    }
    ASSERT_EQ(f.Open(p), 1);
    f.FindAndReadEntry("A", v);
    EXPECT_EQ(v, "2");
    // So does a file replaced under the same name within one tick of the clock.
    CParameterFile w;
    ASSERT_EQ(w.New(p), 1);
    // "A,3" is as long as the lines before it, so the size cannot reveal the change.
    w.OutputParameter("A", CString("3"));
    ASSERT_TRUE(w.Close(true));
    ASSERT_EQ(f.Open(p), 1);
    f.FindAndReadEntry("A", v);
    EXPECT_EQ(v, "3");
    // Scan mode empties the cache at every open (value-and-flag reads fill it).
    CParameterFile s;
    ASSERT_EQ(s.Open(p), 1);
    int flag;
    // Although s is in scan mode, this read fills its cache. The rewrite below keeps size and
    // stamp, so a cache kept across Open would still give "3".
    s.FindAndReadOptionalEntry("A", v, flag);
    EXPECT_EQ(v, "3");
    rewriteKeepingStamp(p, "A,4\n");
    ASSERT_EQ(s.Open(p), 1);
    s.FindAndReadOptionalEntry("A", v, flag);
    EXPECT_EQ(v, "4");
}

TEST_F(Reads, FileTimes) {
    CString p = write("t.txt", "A,1\n");
    FILETIME t = CParameterFile::GetFileWriteTime(p);
    // A FILETIME counts units of 100 nanoseconds from 1601, so a present-day time has a high half
    // other than zero. Both halves at zero stand for a file that does not exist.
    EXPECT_NE(t.dwHighDateTime, 0u);
    struct stat st {};
    ::stat(p.GetString(), &st);
    // Only whole seconds are compared.
    EXPECT_EQ(ionwright::unixFromFileTime(t), st.st_mtim.tv_sec);
    FILETIME none = CParameterFile::GetFileWriteTime(path("absent.txt"));
    EXPECT_EQ(none.dwHighDateTime, 0u);
    EXPECT_EQ(none.dwLowDateTime, 0u);
}

TEST_F(Reads, StreamStateOperations) {
    CString p = write("st.txt", "A,1\n");
    CParameterFile f;
    EXPECT_EQ(f.GetOutputPrecision(), 6);
    ASSERT_EQ(f.Open(p), 1);
    EXPECT_EQ(f.SetOutputPrecision(9), 1);
    EXPECT_EQ(f.GetOutputPrecision(), 9);
    EXPECT_EQ(f.ResetStreams(), 1);
    CString v;
    f.FindAndReadEntry("Gone", v); // scans to the end: the stream is no longer good
    // ResetStreams reports the state the scan left behind and does not make the stream good by
    // itself.
    EXPECT_EQ(f.ResetStreams(), 0);
    // With the stream not good, the new precision is refused and the earlier 9 stays in force.
    EXPECT_EQ(f.SetOutputPrecision(3), 0);
    EXPECT_EQ(f.GetOutputPrecision(), 9);
    EXPECT_EQ(f.FindAndReadEntry("A", v), 1); // every read starts afresh
    f.Close();
    EXPECT_EQ(f.IsOpen(), 0);
    EXPECT_EQ(f.ResetStreams(), 1); // Close clears the state
}

TEST_F(Reads, MissingFileFailsToOpen) {
    ionwright::MessageBoxRecorder boxes;
    CParameterFile f(true);
    CString p = path("absent.txt");
    EXPECT_EQ(f.Open(p), 0);
    EXPECT_EQ(f.IsOpen(), 0);
    EXPECT_FALSE(std::filesystem::exists(p.GetString())); // fail if absent: nothing created
    // One failed Open raises one box, not one for each step tried.
    ASSERT_EQ(boxes.count(), 1u);
}

TEST_F(Reads, RunTimeClass) {
    CParameterFile f;
    // The run-time class must lead back to CObject, since IsKindOf follows the chain of base
    // classes.
    EXPECT_TRUE(f.IsKindOf(RUNTIME_CLASS(CParameterFile)));
    EXPECT_TRUE(f.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_STREQ(f.GetRuntimeClass()->m_lpszClassName, "CParameterFile");
}

TEST_F(Reads, CacheKeysAreTextsWhateverTheSplit) {
    // "FUNCTION 1" + "0Type" and "FUNCTION 10" + "Type" are one key; the later line wins.
    CString p = write("x.txt", "FUNCTION 1\n0Type,A\nFUNCTION 10\nType,B\nFUNCTION 1Mass,C\n");
    CParameterFile f(true);
    ASSERT_EQ(f.Open(p), 1);
    // Each row splits a key at a different place. " 10Type" under "FUNCTION" joins to "FUNCTION
    // 10Type", the same text as "Type" under "FUNCTION 10". "0Type" without a heading is a key of
    // its own and keeps "A".
    struct Case {
        const char* name;
        const char* section;
        const char* value;
    } cases[] = {{"Type", "FUNCTION 10", "B"},
                 {"0Type", "FUNCTION 1", "B"},
                 {" 10Type", "FUNCTION", "B"},
                 {"Mass", "FUNCTION 1", "C"},
                 {"FUNCTION 1Mass", "", "C"},
                 {"0Type", "", "A"},
                 {"Type", "", "B"}};
    // Twice, in two orders: lookups in file order and out of it take different roads.
    for (int round = 0; round < 2; ++round) {
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[round ? std::size(cases) - 1 - k : k];
            // An absent text entry also answers 1 in cache mode, so only a value other than "none"
            // proves that the key was found.
            CString v = "none";
            EXPECT_EQ(f.FindAndReadEntry(c.name, v, c.section, ""), 1);
            EXPECT_EQ(v, c.value) << c.section << "|" << c.name;
        }
    }
}

TEST_F(Reads, LargeFileInCacheModeFindsEveryEntry) {
    std::string text;
    // 200 headings with 50 entries each make 10000 values. The value s * 1000 + k is different for
    // each pair, so a hit under the wrong heading cannot pass; the last one is 199049.
    for (int s = 0; s < 200; ++s) {
        text += "FUNCTION " + std::to_string(s) + "\n";
        for (int k = 0; k < 50; ++k)
            text += "Key " + std::to_string(k) + "," + std::to_string(s * 1000 + k) + "\n";
    }
    CString p = write("big.txt", text);
    CParameterFile f(true);
    ASSERT_EQ(f.Open(p), 1);
    // Going backwards through the headings makes the lookups run against the order of the file.
    for (int s = 199; s >= 0; s -= 7)
        for (int k = 0; k < 50; k += 3) {
            int v = -1;
            const std::string sec = "FUNCTION " + std::to_string(s);
            ASSERT_EQ(f.FindAndReadEntry(CString(("Key " + std::to_string(k)).c_str()), v,
                                         sec.c_str(), ""),
                      1);
            ASSERT_EQ(v, s * 1000 + k);
        }
    int last = 0;
    EXPECT_EQ(f.FindAndReadEntry("Key 49", last), 1);
    EXPECT_EQ(last, 199049);
}

// Files saved by Windows editors: a UTF-8 byte-order mark is no part of the first line, in
// every way of reading; UTF-16 (as Notepad and regedit save it) is refused by name, never read
// as garbage.
TEST_F(Reads, ByteOrderMarksOfWindowsEditors) {
    const std::string bom = "\xEF\xBB\xBF";
    for (bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "cache mode" : "scan mode");
        CString p = write("bom.txt", bom + "GENERAL\r\nName,first\r\nB,2\r\n");
        CParameterFile f(cache);
        ASSERT_EQ(f.Open(p), 1);
        CString v;
        EXPECT_EQ(f.FindAndReadEntry("Name", v, "GENERAL", "B"), 1);
        EXPECT_EQ(v, "first");
        f.ReadBufferEntries("GENERAL", "");
        EXPECT_EQ(f.lineBlockHeading(), "GENERAL");
        // Here the first line is an entry and not a heading. If the mark stayed on it, the name
        // would no longer be "A".
        CString bare = write("bare.txt", bom + "A,1\n");
        ASSERT_EQ(f.Open(bare), 1);
        EXPECT_EQ(f.FindAndReadEntry("A", v), 1);
        EXPECT_EQ(v, "1");
        // Appending keeps the mark where it was and the lines after it.
        f.OutputParameter("C", 3);
        ASSERT_TRUE(f.Close(true));
        EXPECT_EQ(read(bare), bom + "A,1\nC,3\n");
    }

    // Widens plain ASCII by giving each character a zero byte, after it for little-endian and
    // before it for big-endian. The matching byte-order mark goes in front.
    auto utf16 = [](const std::string& text, bool little) {
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char c : text) {
            out += little ? c : '\0';
            out += little ? '\0' : c;
        }
        return out;
    };
    const struct {
        std::string bytes;
        const char* encoding;
    } wide[] = {
        {utf16("A,1\r\n", true), "UTF-16LE"},
        {utf16("A,1\r\n", false), "UTF-16BE"},
        {std::string("\xFF\xFE\0\0A\0\0\0", 8), "UTF-32LE"},
    };
    for (const auto& w : wide) {
        SCOPED_TRACE(w.encoding);
        CString p = write("wide.txt", w.bytes);
        ionwright::MessageBoxRecorder boxes;
        for (bool cache : {false, true}) {
            CParameterFile f(cache);
            EXPECT_EQ(f.Open(p), 0);
            EXPECT_EQ(f.IsOpen(), 0);
            EXPECT_EQ(f.Open(p, fstreamS::in, fstreamS::nocreate), 0);
        }
        // Two modes with two ways of opening make four refusals, each with its own box.
        ASSERT_EQ(boxes.count(), 4u);
        EXPECT_NE(boxes.shown()[0].text.find(w.encoding), std::string::npos)
            << boxes.shown()[0].text;
        EXPECT_EQ(read(p), w.bytes);
    }
}
