/*
 * Drives CGenDataFile as an acquisition host would and checks the result, either in the text of
 * header.txt or by reading the run back with RawDataReader. makeScan invents the data, store sends
 * it with fixed statistics and flags, and readScans collects what the reader delivers. Beyond the
 * round trip, the tests cover refused arguments, replacing a run, runs left open and writes that
 * fail. Two of them fork a child, because they need a process that is killed or has its file size
 * limited.
 */
#include "common/Scratch.h"

#include <ionwright/outside/rawdata/GenDataFile.h>
#include <ionwright/outside/rawdata/RawDataReader.h>

#include "common/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Masses, intensities and extra values run in parallel, one per point; the number of flag bytes is
// independent of them.
struct ScanData {
    std::vector<double> masses;
    std::vector<float> intensities;
    std::vector<unsigned char> flags;
    std::vector<float> extra;
};

// makeScan(5, 3, 100.0) gives masses 100.0 to 102.0 in steps of 0.5, intensities 1000 to 1004,
// extra values 0 to 1.0 in quarters and flag bytes 0, 7, 14. These values are exact in binary, so
// the tests can compare whole vectors with ==.
ScanData makeScan(int points, int flagCount, double first) {
    ScanData d;
    for (int i = 0; i < points; ++i) {
        d.masses.push_back(first + i * 0.5);
        d.intensities.push_back(float(1000 + i));
        d.extra.push_back(float(i) / 4);
    }
    for (int i = 0; i < flagCount; ++i)
        d.flags.push_back((unsigned char)(i * 7));
    return d;
}

// Returns the writer's own result, 0 for success. The counts come from the vectors, so a scan sent
// through here has counts that agree with its arrays; the tests of bad arguments call StoreScan
// directly.
int store(CGenDataFile& w, int function, double rt, const ScanData& d, bool extra = true,
          bool profile = false) {
    COptScanStats stats;
    // Only entries 0 and 38 are set, so that a reader test can also check that an entry left
    // alone, such as 1, comes back with no flags.
    stats.SetValue(0, 12.5f);
    stats.SetValue(38, -1.0f);
    CGenDataFile::SScanFlags flags;
    // The whole word is assigned first, since doing it later would wipe the acquisition flags.
    // Those go in from bit 2 up: 0x5 becomes 0x14, and with 0xC1 the stored word is 0xD5.
    flags.m_nBits = 0xC1;
    flags.SetAcquisitionFlags(0x5);
    // Both store methods share one signature, so a member pointer can pick between them and the
    // argument list is written once.
    auto call = profile ? &CGenDataFile::StoreProfileScan : &CGenDataFile::StoreScan;
    return (w.*call)(function, stats, flags, UINT(d.flags.size()), 50.0, 2000.0, rt,
                     d.masses.data(), d.intensities.data(), d.flags.data(),
                     extra ? d.extra.data() : nullptr, int(d.masses.size()), 0, 0);
}

// Copies each scan out of the callback. A failed walk is reported but does not stop the test,
// which then gets the scans read up to that point.
std::vector<ionwright::RawScan> readScans(ionwright::RawDataReader& r) {
    std::vector<ionwright::RawScan> scans;
    EXPECT_TRUE(r.forEachScan([&](const ionwright::RawScan& s) {
        scans.push_back(s);
        return true;
    })) << r.error();
    return scans;
}

} // namespace

TEST(RawDataWriter, HeaderLinesFollowTheFormatsInOrderWithCrLf) {
    std::string dir = iwtest::scratch().path("header.raw");
    CGenDataFile w;
    ASSERT_EQ(w.Open(dir.c_str()), CGenDataFile::Success) << w.GetLastErrorText();
    w.SetJobCode("J1");
    w.SetBottleNumber("B7");
    w.SetSolventDelay(1.5f);
    w.SetAssociatedDatafile("second.raw");
    // Index 1 is skipped on purpose: the gap must be filled with 0, giving the list 3,0,9.
    w.SetFluxtrainFunction(0, 3);
    w.SetFluxtrainFunction(2, 9);
    // The offset index counts from 0 but the header line from 1, so index 0 appears as channel 1.
    // The function number on the next line is written unchanged.
    w.SetAnalogOffset(0, 0.25);
    w.SetCalStdDevFunction(1, 0.5);
    // The carriage return and the line feed each become a space, so the value cannot break into a
    // second header line.
    w.SetCalibrationFile("cal\r\nfile");
    ASSERT_EQ(w.Close(), CGenDataFile::Success);

    std::string text = iwtest::readFile(fs::path(dir) / "header.txt");
    // Every line ends in CR LF and no bare LF is left.
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lf;
            if (i > 0 && text[i - 1] == '\r')
                ++crlf;
        }
    EXPECT_EQ(lf, crlf);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    // Entries that end in CR LF fix the complete value; the others fix only the key and its place,
    // because values such as the date change from run to run.
    const char* order[] = {"$$ Version: 01.00\r\n",
                           "$$ Acquired Name: header\r\n",
                           "$$ Acquired Date: ",
                           "$$ Acquired Time: ",
                           "$$ Job Code: J1\r\n",
                           "$$ Task Code: ",
                           "$$ User Name: ",
                           "$$ Instrument: ",
                           "$$ Conditions: ",
                           "$$ Laboratory Name: ",
                           "$$ Sample Description: ",
                           "$$ Solvent Delay: 1.500000\r\n",
                           "$$ Submitter: ",
                           "$$ SampleID: ",
                           "$$ Bottle Number: B7\r\n",
                           "$$ Plate Desc: ",
                           "$$ Cal MS1 Lag: 0\r\n",
                           "$$ Cal MS1 Static: ",
                           "$$ Cal MS1 Dynamic: ",
                           "$$ Cal MS2 Lag: 0\r\n",
                           "$$ Cal MS2 Static: ",
                           "$$ Cal MS2 Dynamic: ",
                           "$$ Resolved: \r\n",
                           "$$ Associated Datafile: second.raw\r\n",
                           "$$ Cal MS1 Static Params: ",
                           "$$ Cal MS1 Dynamic Params: ",
                           "$$ Cal MS1 Fast Params: ",
                           "$$ Cal MS2 Static Params: ",
                           "$$ Cal MS2 Dynamic Params: ",
                           "$$ Cal MS2 Fast Params: ",
                           "$$ Cal Time: ",
                           "$$ Cal Date: ",
                           "$$ Processed: ",
                           "$$ Analog Channel 1 Offset: 0.250\r\n",
                           "$$ Cal StdDev Function 1: 0.500000\r\n",
                           "$$ PIC MRM Function:  \r\n",
                           "$$ PIC Scan Function: ",
                           "$$ Fluxtrain Func List: 3,0,9\r\n",
                           "$$ Calibration File: cal  file\r\n"};
    // Each search starts just past the previous match, so a line that exists but stands too early
    // is not found and fails the test. Additional lines in between would go unnoticed.
    size_t at = 0;
    for (const char* expected : order) {
        size_t found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected;
        EXPECT_TRUE(found == 0 || text[found - 1] == '\n') << expected;
        at = found + 1;
    }
}

TEST(RawDataWriter, FunctionsAndScansReadBack) {
    std::string dir = iwtest::scratch().path("scans.raw");
    CGenDataFile w(dir.c_str());
    ASSERT_TRUE(w.IsOpen()) << w.GetLastErrorText();
    CGenDataFileFunction f;
    f.SetIonMode(1);
    f.SetDataFormat(2);
    f.SetTimeRange(0.0, 3600.0);
    f.SetScanTiming(0.45, 0.05);
    ASSERT_EQ(w.AddFunction(f), 0);
    // Reuses f after it was added. The functions must read back with ion modes 1 and 3, so the
    // writer has to keep its own copy of each.
    f.SetIonMode(3);
    ASSERT_EQ(w.AddFunction(f), 0);
    EXPECT_EQ(w.GetNumFunctions(), 2);

    // The lock-mass switch goes to the writer's own copy, after adding.
    CGenDataFileFunctionHandle h;
    // Function numbers count from 1: with two functions, 2 is the last valid one, and 0 and 3 are
    // refused below.
    ASSERT_EQ(w.GetFunctionHandle(2, h), 0);
    CGenDataFileFunction* pf = nullptr;
    ASSERT_EQ(h.GetFunction(pf), 0);
    pf->SetLockMass(1);
    EXPECT_NE(w.GetFunctionHandle(3, h), 0);
    EXPECT_NE(w.GetFunctionHandle(0, h), 0);

    // The second scan has no points at all, which is valid and must still be stored and counted.
    ScanData a = makeScan(5, 3, 100.0), b = makeScan(0, 0, 0), c = makeScan(2, 0, 900.0);
    ASSERT_EQ(store(w, 1, 0.25, a), 0);
    // The update switch holds for the scans stored after it until it is set again, so only the
    // middle scan carries it as off.
    w.SetUpdate(FALSE);
    ASSERT_EQ(store(w, 2, 0.5, b, false, true), 0);
    w.SetUpdate(TRUE);
    // Function 7 was not added to the run. The scan is accepted all the same and keeps its number.
    ASSERT_EQ(store(w, 7, 0.75, c, false), 0);
    EXPECT_EQ(w.GetScanCount(), 3);
    ASSERT_EQ(w.Close(), 0);

    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(dir)) << r.error();
    ASSERT_EQ(r.functions().size(), 2u);
    EXPECT_EQ(r.functions()[0].ionMode, 1);
    EXPECT_EQ(r.functions()[0].lockMass, 0);
    EXPECT_EQ(r.functions()[1].ionMode, 3);
    EXPECT_EQ(r.functions()[1].lockMass, 1);
    EXPECT_EQ(r.functions()[1].dataFormat, 2);
    EXPECT_DOUBLE_EQ(r.functions()[1].endTime, 3600.0);
    EXPECT_DOUBLE_EQ(r.functions()[1].scanTime, 0.45);
    EXPECT_DOUBLE_EQ(r.functions()[1].interScanDelay, 0.05);

    auto scans = readScans(r);
    ASSERT_EQ(scans.size(), 3u);
    const auto& s = scans[0];
    EXPECT_EQ(s.function, 1u);
    EXPECT_EQ(s.storeKind, 0);
    EXPECT_EQ(s.flags, 0xC1 | (0x5 << 2));
    EXPECT_TRUE(s.update);
    EXPECT_DOUBLE_EQ(s.retentionTime, 0.25);
    EXPECT_DOUBLE_EQ(s.lowMass, 50.0);
    EXPECT_DOUBLE_EQ(s.highMass, 2000.0);
    EXPECT_EQ(s.masses, a.masses);
    EXPECT_EQ(s.intensities, a.intensities);
    EXPECT_EQ(std::vector<unsigned char>(s.flagBytes.begin(), s.flagBytes.end()), a.flags);
    EXPECT_EQ(s.extra, a.extra);
    EXPECT_EQ(s.statFlags[0], COptScanStats::StatSet | COptScanStats::StatCurrent);
    EXPECT_FLOAT_EQ(s.statValues[0], 12.5f);
    EXPECT_FLOAT_EQ(s.statValues[38], -1.0f);
    EXPECT_EQ(s.statFlags[1], 0);

    EXPECT_EQ(scans[1].storeKind, 1);
    EXPECT_FALSE(scans[1].update);
    EXPECT_EQ(scans[1].points, 0);
    EXPECT_EQ(scans[2].function, 7u);
    EXPECT_TRUE(scans[2].extra.empty());
    EXPECT_EQ(scans[2].masses, c.masses);
}

TEST(RawDataWriter, RefusesBadScansAndKeepsWhatWasStored) {
    std::string dir = iwtest::scratch().path("bad.raw");
    CGenDataFile w(dir.c_str());
    ASSERT_TRUE(w.IsOpen());
    ScanData a = makeScan(3, 1, 10.0);
    ASSERT_EQ(store(w, 1, 0.1, a), 0);
    COptScanStats stats;
    CGenDataFile::SScanFlags flags;
    // Four points are promised with no arrays behind them. The calls that follow try a negative
    // point count, two flag bytes without a flag array, and an analog block with no data or a
    // negative count.
    EXPECT_EQ(w.StoreScan(1, stats, flags, 0, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, 4, 0, 0),
              CGenDataFile::ErrorArgument);
    EXPECT_EQ(w.StoreScan(1, stats, flags, 0, 0, 1, 0, a.masses.data(), a.intensities.data(),
                          nullptr, nullptr, -1, 0, 0),
              CGenDataFile::ErrorArgument);
    EXPECT_EQ(w.StoreScan(1, stats, flags, 2, 0, 1, 0, a.masses.data(), a.intensities.data(),
                          nullptr, nullptr, 3, 0, 0),
              CGenDataFile::ErrorArgument);
    EXPECT_EQ(w.StoreAnalogScan(2, 3, nullptr), CGenDataFile::ErrorArgument);
    EXPECT_EQ(w.StoreAnalogScan(-1, 3, a.masses.data()), CGenDataFile::ErrorArgument);
    w.Close();
    // Good data this time, so the error can come only from the writer being closed.
    EXPECT_EQ(store(w, 1, 0.2, a), CGenDataFile::ErrorNotOpen);

    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(dir)) << r.error();
    // The refused calls must leave no trace: just the first scan is in the file.
    EXPECT_EQ(readScans(r).size(), 1u);
}

TEST(RawDataWriter, LeavesAnExistingRunAloneUnlessToldToReplaceIt) {
    std::string dir = iwtest::scratch().path("exists.raw");
    {
        CGenDataFile w(dir.c_str());
        ASSERT_TRUE(w.IsOpen());
        ScanData a = makeScan(1, 0, 1.0);
        store(w, 1, 0.1, a);
    }
    CGenDataFile again;
    // Without the replace argument the open is refused, and the scan stored above must still be
    // there afterwards.
    EXPECT_EQ(again.Open(dir.c_str()), CGenDataFile::ErrorExists);
    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(dir));
    EXPECT_EQ(readScans(r).size(), 1u);

    EXPECT_EQ(again.Open(dir.c_str(), true), CGenDataFile::Success);
    again.Close();
    ASSERT_TRUE(r.open(dir));
    EXPECT_EQ(readScans(r).size(), 0u);

    // An ordinary file in the way is refused even when replacing is allowed.
    std::string file = iwtest::scratch().path("plain.raw");
    std::ofstream(file) << "x";
    EXPECT_EQ(again.Open(file.c_str(), true), CGenDataFile::ErrorExists);
}

// A run that replaces another is written beside it and takes its place only when it is closed
// complete; one whose process died half way is cleared away by the next replacement.
TEST(RawDataWriter, ReplacingARunKeepsTheEarlierOneUntilTheNewOneIsClosed) {
    std::string dir = iwtest::scratch().path("replace.raw");
    const fs::path parent = fs::path(dir).parent_path();
    // Counts the entries of the parent folder whose name contains replace.raw, the run itself
    // included. So 1 means the run stands alone and 2 means a replacement lies beside it.
    auto beside = [&] {
        int n = 0;
        for (auto& e : fs::directory_iterator(parent))
            n += e.path().filename().string().find("replace.raw") != std::string::npos;
        return n;
    };
    ScanData a = makeScan(1, 0, 1.0);
    {
        CGenDataFile w(dir.c_str());
        store(w, 1, 0.1, a);
    }
    ionwright::RawDataReader r;
    CGenDataFile w;
    ASSERT_EQ(w.Open(dir.c_str(), true), CGenDataFile::Success);
    store(w, 1, 0.1, a);
    store(w, 1, 0.2, a);
    ASSERT_TRUE(r.open(dir));
    EXPECT_EQ(readScans(r).size(), 1u); // still the earlier run
    // The writer reports the final path, not the place where the new run is being written
    // meanwhile.
    EXPECT_EQ(w.GetPath(), dir);
    ASSERT_EQ(w.Close(), CGenDataFile::Success);
    ASSERT_TRUE(r.open(dir));
    EXPECT_EQ(readScans(r).size(), 2u);
    EXPECT_EQ(beside(), 1);

    // SIGKILL gives the child no chance to run destructors, so its half-written replacement stays
    // on disk as after a real crash. The _exit is reached only if the kill fails, and keeps the
    // child from carrying on with the parent's tests.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CGenDataFile dying(dir.c_str(), true);
        store(dying, 1, 0.1, a);
        ::kill(::getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    // Waits for the child to be gone; counting earlier could miss the folder it leaves.
    waitpid(child, &status, 0);
    EXPECT_EQ(beside(), 2);
    ASSERT_TRUE(r.open(dir));
    EXPECT_EQ(readScans(r).size(), 2u);
    ASSERT_EQ(w.Open(dir.c_str(), true), CGenDataFile::Success);
    EXPECT_EQ(beside(), 2); // the dead one went, this one's is there
    w.Close();
    EXPECT_EQ(beside(), 1);
    ASSERT_TRUE(r.open(dir));
    // The last replacement was closed without storing a scan, so the run that took the place is
    // empty.
    EXPECT_EQ(readScans(r).size(), 0u);
}

TEST(RawDataWriter, AnOpenRunIsReadableBeforeItIsClosed) {
    // What a crash leaves behind: the description of the run and every scan appended so far.
    std::string dir = iwtest::scratch().path("open.raw");
    CGenDataFile w(dir.c_str());
    CGenDataFileFunction f;
    w.AddFunction(f);
    w.DescribeAnalogChannel(1, "Pressure", 1, 1);
    ScanData a = makeScan(4, 0, 1.0);
    ASSERT_EQ(store(w, 1, 0.1, a), 0);
    ASSERT_EQ(store(w, 1, 0.2, a), 0);

    // The writer is still open here and stays so to the end of the test; what the reader finds is
    // what had reached the disk without a close.
    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(dir)) << r.error();
    EXPECT_EQ(r.functions().size(), 1u);
    ASSERT_EQ(r.analogChannels().size(), 1u);
    EXPECT_EQ(r.analogChannels()[0].description, "Pressure");
    EXPECT_EQ(readScans(r).size(), 2u);
    EXPECT_FALSE(r.truncatedTail());
}

TEST(RawDataWriter, AnalogScansReadBack) {
    std::string dir = iwtest::scratch().path("analog.raw");
    CGenDataFile w(dir.c_str());
    w.SetAnalogSample(2);
    // The reader's map uses the same index as this setter, counted from 0, although the header
    // lines count channels from 1.
    w.SetAnalogOffset(3, -0.5);
    // The equals sign is deliberate: it also separates keys from values in analog.txt, so the
    // description has to survive it.
    w.DescribeAnalogChannel(1, "UV=254", 1, 1);
    w.DescribeAnalogChannel(2, "Flow", 2, 2);
    // Two samples of two channels: 6 words, the time first.
    struct {
        double time;
        float readings[4];
    } block = {0.5, {1.25f, -3.0f, 2.0f, 4.0f}};
    // 8 bytes of time and four floats of 4 bytes make 24, or 6 words. Padding would shift the
    // readings, so its absence is checked at compile time.
    static_assert(sizeof block == 24);
    ASSERT_EQ(w.StoreAnalogScan(2, 2, &block), 0);
    float one = 7.0f; // too short for a time: stored as it is
    ASSERT_EQ(w.StoreAnalogScan(1, 0, &one), 0);
    w.Close();

    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(dir)) << r.error();
    EXPECT_EQ(r.analogSample(), 2);
    ASSERT_EQ(r.analogOffsets().count(3), 1u);
    EXPECT_DOUBLE_EQ(r.analogOffsets().at(3), -0.5);
    ASSERT_EQ(r.analogChannels().size(), 2u);
    EXPECT_EQ(r.analogChannels()[0].description, "UV=254");
    std::vector<ionwright::RawAnalogScan> got;
    ASSERT_TRUE(r.forEachAnalogScan([&](const ionwright::RawAnalogScan& a) {
        got.push_back(a);
        return true;
    }));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].samples, 2);
    EXPECT_EQ(got[0].channels, 2);
    EXPECT_DOUBLE_EQ(got[0].time, 0.5);
    // Of the six words, two went into the time, which leaves four readings.
    ASSERT_EQ(got[0].values.size(), 4u);
    EXPECT_EQ(got[0].values[0], 1.25f);
    EXPECT_EQ(got[0].values[3], 4.0f);
    EXPECT_EQ(got[1].bytes, 4u);
    ASSERT_EQ(got[1].values.size(), 1u);
    EXPECT_EQ(got[1].values[0], 7.0f);
}

TEST(RawDataWriter, AFailedAppendLeavesNoTornRecordBeforeLaterScans) {
    // The disk fills in the middle of a scan and frees up again: the scans stored after it must
    // still read, so the part of the failed record that reached the file has to go.
    std::string dir = iwtest::scratch().path("full.raw");
    // The size limit and the ignored signal belong to the whole process, so they are set in a
    // child and leave the other tests alone. Its exit status tells where it failed: 2 for the
    // set-up, 3 if the big scan was stored, 4 for the steps after it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGXFSZ ends the process; ignored, a write past the limit fails
        // with an error that the writer can handle.
        signal(SIGXFSZ, SIG_IGN);
        CGenDataFile w(dir.c_str());
        // The big scan needs 4000 * 16 = 64000 bytes for masses, intensities and extra values, far
        // more than the 4096 allowed below, while the small one fits easily.
        ScanData small = makeScan(2, 1, 10.0), big = makeScan(4000, 0, 500.0);
        if (!w.IsOpen() || store(w, 1, 0.1, small) != 0)
            _exit(2);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t hard = limit.rlim_max;
        // Measured after the first scan was stored, so there is room for the start of the big
        // record but not for its end. Only the soft limit is lowered, because an ordinary process
        // could not raise the hard one again.
        limit.rlim_cur =
            rlim_t(std::filesystem::file_size(std::filesystem::path(dir) / "scans.bin")) + 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        if (store(w, 1, 0.2, big) == 0)
            _exit(3);
        limit.rlim_cur = hard;
        setrlimit(RLIMIT_FSIZE, &limit);
        // The run is readable, but a scan is missing from it: the close says so.
        if (store(w, 1, 0.3, small) != 0 || w.Close() != CGenDataFile::ErrorIO ||
            w.GetLastErrorText().find("1 scan or analog block could not be stored") ==
                std::string::npos)
            _exit(4);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status to look at, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(dir)) << r.error();
    auto scans = readScans(r);
    // The scans at 0.1 and 0.3 remain. Had part of the failed record stayed between them, the
    // reader would have stopped there with an error.
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_DOUBLE_EQ(scans[0].retentionTime, 0.1);
    EXPECT_DOUBLE_EQ(scans[1].retentionTime, 0.3);
    EXPECT_FALSE(r.truncatedTail());
}

TEST(RawDataWriter, HeaderNumbersIgnoreTheHostLocale) {
    // Desktop hosts usually run in the user's locale; the file must read the same everywhere.
    std::string dir = iwtest::scratch().path("locale.raw");
    {
        iwtest::DecimalCommaLocale comma;
        // Without such a locale the test would pass without proving anything, so it is skipped
        // instead.
        if (!comma.active())
            GTEST_SKIP() << "no locale with a decimal comma can be had on this machine";
        CGenDataFile w(dir.c_str());
        ASSERT_TRUE(w.IsOpen()) << w.GetLastErrorText();
        w.SetSolventDelay(1.5f);
        w.SetAnalogOffset(0, 0.25);
        w.SetCalStdDevFunction(2, -0.5);
        ASSERT_EQ(w.Close(), CGenDataFile::Success);
    }

    std::string text = iwtest::readFile(fs::path(dir) / "header.txt");
    // The locale would write 1,500000 here; the point has to stay.
    EXPECT_NE(text.find("$$ Solvent Delay: 1.500000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("$$ Analog Channel 1 Offset: 0.250\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("$$ Cal StdDev Function 2: -0.500000\r\n"), std::string::npos) << text;
}

TEST(RawDataWriter, AnOpenThatCannotWriteTheDescriptionLeavesTheWriterClosed) {
    // The header cannot be written (its temporary is taken by a folder): the open fails, the
    // writer says it is not open, and the folder is not left looking like a run.
    std::string dir = iwtest::scratch().path("nodesc.raw");
    // Creates the run folder as well, so the open meets an existing folder that holds no run.
    fs::create_directories(fs::path(dir) / "header.txt.tmp");
    CGenDataFile w(dir.c_str());
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.GetLastErrorText().empty());
    EXPECT_EQ(store(w, 1, 0.1, makeScan(1, 0, 1.0)), CGenDataFile::ErrorNotOpen);

    fs::remove(fs::path(dir) / "header.txt.tmp");
    // No replace argument is given, yet the open succeeds: the folder alone does not count as an
    // existing run, and the failed attempt must not have made it one.
    EXPECT_EQ(w.Open(dir.c_str()), CGenDataFile::Success) << w.GetLastErrorText();
    EXPECT_TRUE(w.IsOpen());
}
