/*
 * Exercises CPatternFile, a list of points kept as comma-separated text, and the command-line
 * tool's pattern show. The tests put literal text or added points through Read, Write, ParseLine
 * and FormatLine, then compare the points or the file's text. Failures come out in two ways, as a
 * bool result and as a message box, so a MessageBoxRecorder is created ahead of the call whose
 * messages a test counts. Read can return true and still have reported a bad line, which is why
 * several tests look at both.
 */
#include "InstFilesTestUtil.h"
#include "common/DecimalCommaLocale.h"

#include <ionwright/instrument/PatternFile.h>

#include <ionwright/platform/MessageBox.h>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

namespace {

using ionwright::MessageBoxRecorder;

TEST(PatternFile, ReadsAPointAndWritesItBackInSixDecimals) {
    std::string dir = iwtest::scratch().dir().string();
    iwtest::writeFile(dir + "/a.ptn", "1.5,2.5,1,3\n");
    CPatternFile p;
    ASSERT_TRUE(p.Read(CString(dir + "/a.ptn")));
    ASSERT_EQ(p.GetNumberOfEntries(), 1);
    EXPECT_DOUBLE_EQ(p.GetXCoordinate(0), 1.5);
    EXPECT_DOUBLE_EQ(p.GetYCoordinate(0), 2.5);
    EXPECT_EQ(p.GetLaserState(0), 1);
    EXPECT_EQ(p.GetLaserWidth(0), 3);

    ASSERT_TRUE(p.Write(CString(dir + "/b.ptn")));
    // The values are unchanged but the text is not: coordinates always get six decimals, so 1.5
    // comes back as 1.500000, while the two integers stay plain.
    EXPECT_EQ(iwtest::readFile(dir + "/b.ptn"), "1.500000,2.500000,1,3\n");
}

TEST(PatternFile, WriteThenReadKeepsEveryPointInOrder) {
    std::string path = iwtest::scratch().path("round.ptn");
    CPatternFile out;
    // The steps are binary fractions with at most four decimals, so six decimals lose nothing and
    // the points can be compared exactly afterwards. The last one, i = 49, is x = -4.5 + 6.125 =
    // 1.625, y = 3 - 3.0625 = -0.0625, state 1, width 51.
    for (int i = 0; i < 50; ++i)
        out.AddLaserPoint(PatternPoint{-4.5 + i * 0.125, 3.0 - i * 0.0625, i % 2, 100 - i});
    ASSERT_TRUE(out.Write(CString(path)));
    CPatternFile in;
    ASSERT_TRUE(in.Read(CString(path)));
    ASSERT_EQ(in.GetNumberOfEntries(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_DOUBLE_EQ(in.GetXCoordinate(i), -4.5 + i * 0.125);
        EXPECT_DOUBLE_EQ(in.GetYCoordinate(i), 3.0 - i * 0.0625);
        EXPECT_EQ(in.GetLaserState(i), i % 2);
        EXPECT_EQ(in.GetLaserWidth(i), 100 - i);
    }
}

TEST(PatternFile, ReadsWindowsLineEndsAndALastLineWithoutLineEnd) {
    std::string path = iwtest::scratch().path("crlf.ptn");
    // The third point has no line end after it and must still be counted, with its last value read
    // whole.
    iwtest::writeFile(path, "1.0,2.0,1,5\r\n-3.25,4.5,0,7\r\n5,6,1,9");
    MessageBoxRecorder log;
    CPatternFile p;
    ASSERT_TRUE(p.Read(CString(path)));
    EXPECT_EQ(log.count(), 0u);
    ASSERT_EQ(p.GetNumberOfEntries(), 3);
    EXPECT_DOUBLE_EQ(p.GetXCoordinate(1), -3.25);
    EXPECT_EQ(p.GetLaserWidth(2), 9);
}

TEST(PatternFile, AMalformedLineEndsTheReadingAndKeepsThePointsBefore) {
    std::string path = iwtest::scratch().path("bad.ptn");
    // The semicolons make the third line unreadable. The fourth is well formed but is never
    // reached, so 2 points remain and not 3.
    iwtest::writeFile(path, "1,2,1,1\n3,4,1,1\n5;6;1;1\n7,8,1,1\n");
    MessageBoxRecorder log;
    CPatternFile p;
    // This point must be gone after Read, which replaces the list and does not append to it;
    // otherwise the count would be 3.
    p.AddLaserPoint(PatternPoint{9, 9, 9, 9});
    // The result only says that the file could be read. The bad line is known from the message box
    // alone, so a caller that needs a complete pattern cannot go by this value.
    EXPECT_TRUE(p.Read(CString(path)));
    EXPECT_EQ(p.GetNumberOfEntries(), 2);
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.shown()[0].text, "Error Reading File");
    EXPECT_EQ(log.shown()[0].caption, "Pattern File");
    // MB_SYSTEMMODAL is masked out, so the box passes with or without that flag.
    EXPECT_EQ(log.shown()[0].style & ~MB_SYSTEMMODAL, MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

TEST(PatternFile, AnEmptyLineCountsAsMalformed) {
    std::string path = iwtest::scratch().path("blank.ptn");
    iwtest::writeFile(path, "1,2,1,1\n\n3,4,1,1\n");
    MessageBoxRecorder log;
    CPatternFile p;
    EXPECT_TRUE(p.Read(CString(path)));
    EXPECT_EQ(p.GetNumberOfEntries(), 1);
    EXPECT_EQ(log.count(), 1u);
}

TEST(PatternFile, ParsesLikeTheScanFormat) {
    struct Case {
        const char* line;
        bool ok;
        PatternPoint p;
    };
    // White space may stand before a number but not before a comma, and whatever follows the
    // fourth value is ignored. An integer takes one sign, must fit 32 bits and ends at its last
    // digit: in 1.7 the parser takes 1 and then meets a point where a comma has to be. The
    // smallest int is written as a subtraction because 2147483648 by itself is no int literal.
    const Case cases[] = {
        {"1.5,2.5,1,3", true, {1.5, 2.5, 1, 3}},
        {"  1.5, 2.5,\t1, 3", true, {1.5, 2.5, 1, 3}}, // white space before numbers
        {"+1e2,-2.5E-1,-1,+4 trailing", true, {100, -0.25, -1, 4}},
        {"1,2,3,4,5", true, {1, 2, 3, 4}}, // more than four values
        {"1.5 ,2.5,1,3", false, {}},       // nothing before a comma
        {"1.5,2.5,1", false, {}},
        {"1.5,2.5,1.7,3", false, {}}, // the state is an integer
        {"1,2,2147483647,-2147483648", true, {1, 2, 2147483647, -2147483647 - 1}},
        {"1,2,2147483648,0", false, {}}, // beyond 32 bits
        {"+-1,2,3,4", false, {}},
        {"1,2,3,+-4", false, {}},
        {"x,2,3,4", false, {}},
        {"", false, {}},
        {"\n", false, {}},
    };
    for (const Case& c : cases) {
        // No case expects -7, so an untouched state can be recognised. In "1.5,2.5,1" the state
        // itself is readable but the width is missing, and the state must still be -7: it may be
        // stored only once the whole line is accepted.
        PatternPoint p{-7, -7, -7, -7};
        EXPECT_EQ(CPatternFile::ParseLine(c.line, p), c.ok) << c.line;
        if (!c.ok) {
            EXPECT_EQ(p.nLaserState, -7) << c.line;
            continue;
        }
        EXPECT_DOUBLE_EQ(p.x, c.p.x) << c.line;
        EXPECT_DOUBLE_EQ(p.y, c.p.y) << c.line;
        EXPECT_EQ(p.nLaserState, c.p.nLaserState) << c.line;
        EXPECT_EQ(p.nLaserWidth, c.p.nLaserWidth) << c.line;
    }
}

TEST(PatternFile, NumbersDoNotDependOnTheLocale) {
    PatternPoint p;
    bool ok = false;
    CString line;
    {
        // Both conversions run while this object is alive, and their results are checked after the
        // block. A conversion that followed the locale would stop reading 1.5 at the point and
        // would write it as 1,5, which adds a field to a comma-separated line.
        iwtest::DecimalCommaLocale comma;
        if (!comma.active())
            GTEST_SKIP() << "no locale with a decimal comma installed";
        ok = CPatternFile::ParseLine("1.5,2.25,1,3", p);
        line = CPatternFile::FormatLine(PatternPoint{1.5, 2.25, 1, 3});
    }
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(p.y, 2.25);
    EXPECT_EQ(line, "1.500000,2.250000,1,3");
}

TEST(PatternFile, InvalidIndexesGiveMinusOne) {
    CPatternFile p;
    p.AddLaserPoint(PatternPoint{1, 2, 3, 4});
    // With one point stored only index 0 is valid; these are the index below it, the one just past
    // the end and one far beyond. As -1 is also a possible coordinate or state, a caller has to
    // compare the index with GetNumberOfEntries to tell the two apart.
    for (int i : {-1, 1, 1000}) {
        EXPECT_EQ(p.GetXCoordinate(i), -1.0);
        EXPECT_EQ(p.GetYCoordinate(i), -1.0);
        EXPECT_EQ(p.GetLaserState(i), -1);
        EXPECT_EQ(p.GetLaserWidth(i), -1);
    }
}

TEST(PatternFile, WritingAnEmptyPatternLeavesTheFileAlone) {
    std::string path = iwtest::scratch().path("keep.ptn");
    iwtest::writeFile(path, "1,2,3,4\n");
    CPatternFile p;
    // Having nothing to write counts as success, so a true result does not mean that the file now
    // matches the list. An empty list cannot be used to clear a file.
    EXPECT_TRUE(p.Write(CString(path)));
    EXPECT_EQ(iwtest::readFile(path), "1,2,3,4\n");
}

// A write that fails half way (a full disk, or a host's line writer that gives up) leaves the
// pattern that was there, and no temporary beside it.
TEST(PatternFile, AFailedWriteKeepsThePreviousPattern) {
    struct GivesUp : CPatternFile {
        int left = 3;
        // Write calls this once for a point and stops at the first false. With left at 3, three
        // lines go through and the fourth of the ten points fails.
        bool WriteLine(PatternPoint point) override {
            return left-- > 0 && CPatternFile::WriteLine(point);
        }
    };
    std::string dir = iwtest::scratch().dir().string();
    std::string path = dir + "/keep.ptn";
    iwtest::writeFile(path, "1,2,3,4\n");
    GivesUp p;
    for (int i = 0; i < 10; ++i)
        p.AddLaserPoint(PatternPoint{double(i), 0, 1, 1});
    EXPECT_FALSE(p.Write(CString(path)));
    EXPECT_EQ(iwtest::readFile(path), "1,2,3,4\n");
    // The same object is written again without adding points, so the failed attempt must have left
    // its ten points in memory.
    p.left = 100;
    EXPECT_TRUE(p.Write(CString(path)));
    EXPECT_EQ(iwtest::readLines(path).size(), 10u);
    int entries = 0;
    // Only keep.ptn may be in the folder. A temporary left by either write would make the count 2,
    // so the scratch folder has to start out empty.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(PatternFile, OpenFailuresAreReportedWithTheName) {
    std::string dir = iwtest::scratch().dir().string();
    MessageBoxRecorder log;
    CPatternFile p;
    p.AddLaserPoint(PatternPoint{1, 2, 3, 4});
    EXPECT_FALSE(p.Read(CString(dir + "/absent.ptn")));
    // A file that does not open leaves the list as it was, unlike a malformed line, after which
    // the old points are gone.
    EXPECT_EQ(p.GetNumberOfEntries(), 1);
    EXPECT_FALSE(p.Write(CString(dir + "/no/folder/x.ptn")));
    // An empty name fails like an absent file; its message ends right after the line break.
    EXPECT_FALSE(p.Read(CString()));
    ASSERT_EQ(log.count(), 3u);
    EXPECT_EQ(log.shown()[0].text, "Failed to Open Pattern File:\n" + dir + "/absent.ptn");
    EXPECT_EQ(log.shown()[0].caption, "Pattern File");
    EXPECT_EQ(log.shown()[2].text, "Failed to Open Pattern File:\n");
}

TEST(PatternFile, FileFoundOnlyForReadableFiles) {
    std::string dir = iwtest::scratch().dir().string();
    iwtest::writeFile(dir + "/here.ptn", "");
    CPatternFile p;
    // An empty file is found, so the answer tells nothing about whether the content is a pattern.
    EXPECT_TRUE(p.FileFound(CString(dir + "/here.ptn")));
    EXPECT_FALSE(p.FileFound(CString(dir + "/gone.ptn")));
    EXPECT_FALSE(p.FileFound(CString()));
}

// A folder opens for reading on this platform but holds no lines; it is not a pattern file.
TEST(PatternFile, AFolderIsNotAPatternFile) {
    std::string dir = iwtest::scratch().dir().string();
    MessageBoxRecorder log;
    CPatternFile p;
    p.AddLaserPoint(PatternPoint{1, 2, 3, 4});
    EXPECT_FALSE(p.FileFound(CString(dir)));
    // The folder is refused before the list is touched, and the message is the one for a failed
    // open. FileFound above adds no message of its own.
    EXPECT_FALSE(p.Read(CString(dir)));
    EXPECT_EQ(p.GetNumberOfEntries(), 1);
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.shown()[0].text, "Failed to Open Pattern File:\n" + dir);
}

// A file that opens but cannot be read (here, reading this process's memory at address 0).
TEST(PatternFile, AReadErrorIsAFailure) {
    if (!std::filesystem::exists("/proc/self/mem"))
        GTEST_SKIP() << "no /proc";
    MessageBoxRecorder log;
    CPatternFile p;
    // The message is the same as for a malformed line, but here the result is false, because the
    // reading itself failed and did not merely meet text that is no point.
    EXPECT_FALSE(p.Read(CString("/proc/self/mem")));
    EXPECT_EQ(p.GetNumberOfEntries(), 0);
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.shown()[0].text, "Error Reading File");
}

TEST(PatternFile, TheShippedExampleReads) {
    // IONWRIGHT_SOURCE_DIR has to name the source tree for the example to be found.
    std::string path =
        std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) + "/examples/instrument/raster.ptn";
    MessageBoxRecorder log;
    CPatternFile p;
    ASSERT_TRUE(p.Read(CString(path)));
    EXPECT_EQ(p.GetNumberOfEntries(), 97);
    EXPECT_EQ(log.count(), 0u);
}

} // namespace

namespace {

TEST(PatternCommand, ShowsTheExampleAndFailsOnAMissingFile) {
    auto r = iwtest::runTool({"pattern", "show", iwtest::example("raster.ptn")});
    EXPECT_EQ(r.status, 0);
    // With position 0, rfind can only match at the very start, so this asks whether the output
    // begins with the count.
    EXPECT_EQ(r.out.rfind("97 points\n", 0), 0u) << r.out;
    // The spaces are part of the check: the index takes 6 columns, each coordinate 15 and each
    // integer 7.
    EXPECT_NE(r.out.find("     0      -4.500000      -3.000000      1      3"), std::string::npos)
        << r.out;
    EXPECT_EQ(iwtest::runTool({"pattern", "show", iwtest::scratch().path("none.ptn")}).status, 1);
    // A line that is no point ends the reading with "Error Reading File": not a success.
    const std::string bad = iwtest::scratch().path("bad.ptn");
    iwtest::writeFile(bad, "1,2,3,4\nnot a point\n5,6,7,8\n");
    // CPatternFile::Read returns true for such a file, so the command's status has to rest on more
    // than that result.
    EXPECT_EQ(iwtest::runTool({"pattern", "show", bad}).status, 1);
}

} // namespace
