#include "InstFilesTestUtil.h"

#include <ionwright/instrument/MSInstHPLCFile.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Ends with the blank line that comes before the first gradient row, so row() text can follow
// directly. Tests that spoil an entry search for its exact text here, so a changed value or
// spelling must be changed there too.
const char* const kHeader = "HPLC Description File\n"
                            "\n"
                            "Gradient Override,1\n"
                            "Switch Override,0\n"
                            "Prerun Gradient Override,0\n"
                            "\n"
                            "Run Time,12.5000\n"
                            "RunTime Override,1\n"
                            "Aquire DAD,1\n"
                            "Column Temperature 1,40.0000\n"
                            "Column Temperature 2,35.0000\n"
                            "\n";
const char* const kFooter = "Column Name,C18\n"
                            "Switch Pattern,2\n";

// Builds one numbered block of the gradient table: a marker line, seven entries that carry the row
// number in their names, and a closing blank line. std::to_string gives a double six decimals, so
// row(1, 8, 6) holds "Time1,8.000000", where Write itself uses four.
std::string row(int i, double time, int curve) {
    std::string n = std::to_string(i);
    return "Gradient Table - Row " + n + ",0\nTime" + n + "," + std::to_string(time) +
           "\nFlow Rate" + n + ",0.3\nPercentA" + n + ",95\nPercentB" + n + ",5\nPercentC" + n +
           ",0\nPercentD" + n + ",0\nCurve" + n + "," + std::to_string(curve) + "\n\n";
}

// Collects the times in table order, which lets a test compare the number of rows, their order and
// their identity in one step.
std::vector<float> times(CMSInstHPLCFile& f) {
    std::vector<float> t;
    // GetNext returns the current element and moves p on; p becomes null after the last row, which
    // ends the loop, and is null at once for an empty table.
    for (POSITION p = f.m_GradientTable.GetHeadPosition(); p;)
        t.push_back(f.m_GradientTable.GetNext(p).fTime);
    return t;
}

TEST(HplcFile, WritesTheLayoutAndReadsEveryFieldBack) {
    std::string path = iwtest::scratch().path("run.hplc");
    CMSInstHPLCFile out;
    out.m_fRunTime = 12.5f;
    out.m_nRunTimeOverride = 1;
    out.m_nAcquireDAD = 1;
    out.m_fColumnTemperature1 = 40.25f;
    out.m_fColumnTemperature2 = 35.0f;
    out.m_nGradientOverride = 0;
    out.m_nSwitchOverride = 1;
    out.m_strColumnName = "C18 2.1 x 50 mm";
    out.m_nSwitchPattern = 3;
    out.m_nPrerunGradientOverride = 1;
    for (int i = 0; i < 3; ++i) {
        HPLCPumpTimeTableLine r;
        r.fTime = float(i) * 2.5f;
        r.fFlowRate = 0.3f;
        r.fPercentA = 95.0f - float(i) * 40.0f;
        r.fPercentB = 5.0f + float(i) * 40.0f;
        r.fPercentC = 0.5f;
        r.fPercentD = 0.25f;
        r.nCurve = 6 - i;
        out.m_GradientTable.AddTail(r);
    }
    ASSERT_EQ(out.Write(CString(path)), 1);
    EXPECT_TRUE(out.m_GradientTable.IsEmpty());

    std::vector<std::string> lines = iwtest::readLines(path);
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], "HPLC Description File");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Gradient Override,0");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "Run Time,12.5000");
    EXPECT_EQ(lines[9], "Column Temperature 1,40.2500");
    EXPECT_EQ(lines[12], "Gradient Table - Row 0,0");
    EXPECT_EQ(lines[13], "Time0,0.0000");
    EXPECT_EQ(lines[19], "Curve0,6");
    EXPECT_EQ(lines[37], "Curve2,4");
    EXPECT_EQ(lines.back(), "Switch Pattern,3");

    CMSInstHPLCFile in;
    ASSERT_EQ(in.Read(CString(path)), 1);
    EXPECT_FLOAT_EQ(in.GetRunTime(), 12.5f);
    EXPECT_EQ(in.GetOverrideRunTime(), 1);
    EXPECT_EQ(in.m_nAcquireDAD, 1);
    EXPECT_FLOAT_EQ(in.m_fColumnTemperature1, 40.25f);
    EXPECT_FLOAT_EQ(in.m_fColumnTemperature2, 35.0f);
    EXPECT_EQ(in.m_nGradientOverride, 0);
    EXPECT_EQ(in.m_nSwitchOverride, 1);
    EXPECT_EQ(in.m_strColumnName, "C18 2.1 x 50 mm");
    EXPECT_EQ(in.m_nSwitchPattern, 3);
    EXPECT_EQ(in.m_nPrerunGradientOverride, 1);
    ASSERT_EQ(in.m_GradientTable.GetCount(), 3);
    POSITION p = in.m_GradientTable.GetHeadPosition();
    for (int i = 0; i < 3; ++i) {
        const HPLCPumpTimeTableLine& r = in.m_GradientTable.GetNext(p);
        EXPECT_FLOAT_EQ(r.fTime, float(i) * 2.5f);
        EXPECT_FLOAT_EQ(r.fFlowRate, 0.3f);
        EXPECT_FLOAT_EQ(r.fPercentA, 95.0f - float(i) * 40.0f);
        EXPECT_FLOAT_EQ(r.fPercentB, 5.0f + float(i) * 40.0f);
        EXPECT_FLOAT_EQ(r.fPercentC, 0.5f);
        EXPECT_FLOAT_EQ(r.fPercentD, 0.25f);
        EXPECT_EQ(r.nCurve, 6 - i);
    }
}

TEST(HplcFile, ReadsAHandWrittenFileWithWindowsLineEnds) {
    std::string path = iwtest::scratch().path("crlf.hplc");
    iwtest::writeFile(path,
                      iwtest::crlf(std::string(kHeader) + row(0, 0, 6) + row(1, 8, 1) + kFooter));
    CMSInstHPLCFile f;
    ASSERT_EQ(f.Read(CString(path)), 1);
    EXPECT_FLOAT_EQ(f.GetRunTime(), 12.5f);
    EXPECT_EQ(f.m_strColumnName, "C18");
    EXPECT_EQ(f.m_nSwitchPattern, 2);
    EXPECT_EQ(times(f), (std::vector<float>{0.0f, 8.0f}));
    POSITION p = f.m_GradientTable.GetTailPosition();
    EXPECT_EQ(f.m_GradientTable.GetAt(p).nCurve, 1);
}

TEST(HplcFile, GradientRowsStopAtTheFirstMissingMarker) {
    std::string path = iwtest::scratch().path("gap.hplc");
    iwtest::writeFile(path,
                      std::string(kHeader) + row(0, 0, 6) + row(1, 8, 6) + row(3, 10, 1) + kFooter);
    CMSInstHPLCFile f;
    EXPECT_EQ(f.Read(CString(path)), 1);
    EXPECT_EQ(times(f), (std::vector<float>{0.0f, 8.0f}));
}

TEST(HplcFile, ARowMissingAnEntryIsNotAddedAndFailsTheRead) {
    std::string path = iwtest::scratch().path("nocurve.hplc");
    std::string broken = row(1, 8, 6);
    broken.erase(broken.find("Curve1"), std::string("Curve1,6\n").size());
    iwtest::writeFile(path, std::string(kHeader) + row(0, 0, 6) + broken + row(2, 9, 6) + kFooter);
    CMSInstHPLCFile f;
    EXPECT_EQ(f.Read(CString(path)), 0);
    EXPECT_EQ(times(f), (std::vector<float>{0.0f}));
    // The entries after the table are still read.
    EXPECT_EQ(f.m_strColumnName, "C18");
}

TEST(HplcFile, EachReadAppendsAndAWriteEmptiesTheTable) {
    std::string dir = iwtest::scratch().dir().string();
    std::string path = dir + "/twice.hplc";
    iwtest::writeFile(path, std::string(kHeader) + row(0, 0, 6) + row(1, 8, 6) + kFooter);
    CMSInstHPLCFile f;
    ASSERT_EQ(f.Read(CString(path)), 1);
    ASSERT_EQ(f.Read(CString(path)), 1);
    EXPECT_EQ(times(f), (std::vector<float>{0.0f, 8.0f, 0.0f, 8.0f}));

    ASSERT_EQ(f.Write(CString(dir + "/copy.hplc")), 1);
    EXPECT_TRUE(f.m_GradientTable.IsEmpty());
    ASSERT_EQ(f.Read(CString(dir + "/copy.hplc")), 1);
    EXPECT_EQ(f.m_GradientTable.GetCount(), 4);
}

TEST(HplcFile, AMissingNeededEntrySkipsTheTableAndKeepsTheValuesFound) {
    std::string path = iwtest::scratch().path("noruntime.hplc");
    std::string header = kHeader;
    header.erase(header.find("Run Time,"), std::string("Run Time,12.5000\n").size());
    iwtest::writeFile(path, header + row(0, 0, 6) + kFooter);
    CMSInstHPLCFile f;
    f.m_fRunTime = 7.0f;
    EXPECT_EQ(f.Read(CString(path)), 0);
    EXPECT_TRUE(f.m_GradientTable.IsEmpty());
    EXPECT_FLOAT_EQ(f.GetRunTime(), 7.0f);
    EXPECT_EQ(f.GetOverrideRunTime(), 1);
    EXPECT_FLOAT_EQ(f.m_fColumnTemperature1, 40.0f);
    EXPECT_EQ(f.m_nSwitchPattern, 2);
}

// A number that no float holds does not convert: the field keeps its value and the read fails.
TEST(HplcFile, ANumberBeyondFloatRangeDoesNotConvert) {
    std::string path = iwtest::scratch().path("huge.hplc");
    std::string header = kHeader;
    header.replace(header.find("Run Time,12.5000"), std::string("Run Time,12.5000").size(),
                   "Run Time,1e40");
    std::string huge = row(1, 8, 6);
    huge.replace(huge.find("Flow Rate1,0.3"), std::string("Flow Rate1,0.3").size(),
                 "Flow Rate1,-4e38");
    iwtest::writeFile(path, header + row(0, 0, 6) + huge + kFooter);
    CMSInstHPLCFile f;
    f.m_fRunTime = 7.0f;
    EXPECT_EQ(f.Read(CString(path)), 0);
    EXPECT_FLOAT_EQ(f.GetRunTime(), 7.0f);

    header = kHeader;
    iwtest::writeFile(path, header + row(0, 0, 6) + huge + kFooter);
    CMSInstHPLCFile g;
    EXPECT_EQ(g.Read(CString(path)), 0);
    EXPECT_EQ(times(g), (std::vector<float>{0.0f}));
}

TEST(HplcFile, AMissingFileReadsNothing) {
    CMSInstHPLCFile f;
    f.m_nSwitchPattern = 9;
    EXPECT_EQ(f.Read(CString(iwtest::scratch().path("absent.hplc"))), 0);
    EXPECT_EQ(f.m_nSwitchPattern, 9);
    EXPECT_EQ(f.m_nGradientOverride, 1);
}

TEST(HplcFile, AFailedWriteKeepsTheRows) {
    CMSInstHPLCFile f;
    f.m_GradientTable.AddTail(HPLCPumpTimeTableLine{});
    EXPECT_EQ(f.Write(CString(iwtest::scratch().path("no/such/folder/x.hplc"))), 0);
    EXPECT_EQ(f.m_GradientTable.GetCount(), 1);
}

TEST(HplcFile, TheShippedExampleReads) {
    // IONWRIGHT_SOURCE_DIR has to be set in the environment: getenv returns null for an unset
    // name, and a std::string cannot be built from null.
    std::string path =
        std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) + "/examples/instrument/gradient.hplc";
    CMSInstHPLCFile f;
    ASSERT_EQ(f.Read(CString(path)), 1);
    EXPECT_EQ(f.m_GradientTable.GetCount(), 4);
    EXPECT_FLOAT_EQ(f.GetRunTime(), 12.5f);
}

} // namespace

namespace {

TEST(HplcCommand, ShowsTheExampleAndFailsOnAMissingFile) {
    auto r = iwtest::runTool({"hplc", "show", iwtest::example("gradient.hplc")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Column Name                C18 2.1 x 50 mm 1.7 um"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Gradient rows              4"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("     3   10.1000    0.3000  95.0000"), std::string::npos) << r.out;
    EXPECT_EQ(iwtest::runTool({"hplc", "show", iwtest::scratch().path("none.hplc")}).status, 1);
    EXPECT_EQ(iwtest::runTool({"hplc"}).status, 2);
}

} // namespace

namespace {

// A write that fails on a full disk keeps the rows for another try; that try writes the file once.
TEST(HplcFile, AWriteRetriedAfterAFullDiskWritesTheFileOnce) {
    std::string path = iwtest::scratch().path("retry.hplc");
    int result = iwtest::inChildWithFileSizeLimit(200, [&] {
        CMSInstHPLCFile f;
        for (int i = 0; i < 4; ++i) {
            HPLCPumpTimeTableLine r;
            r.fTime = float(i);
            f.m_GradientTable.AddTail(r);
        }
        if (f.Write(CString(path)) != 0)
            return 10;
        if (f.m_GradientTable.GetCount() != 4)
            return 11;
        iwtest::liftFileSizeLimit();
        if (f.Write(CString(path)) != 1)
            return 12;
        return 0;
    });
    ASSERT_EQ(result, 0);
    std::vector<std::string> lines = iwtest::readLines(path);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "HPLC Description File"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Curve3,0"), 1);
    EXPECT_EQ(lines.back(), "Switch Pattern,0");
}

} // namespace
