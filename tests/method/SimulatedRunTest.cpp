#include "DataFileSupport.h"
#include "common/ToolRunner.h"

#include <ionwright/outside/rawdata/RawDataReader.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>

#include <cstdlib>
#include <map>
#include <vector>

using ionwright::SimulatedAcquisitionExperiment;
using ionwright::SimulatedAcquisitionFunction;

namespace {

class SimulatedRun : public IsolatedTest {};

// Start and end are in minutes, while the scan time and the channel delay are in seconds: 0.4 +
// 0.1 gives the 0.5 s that each scan takes. The function's number is its place in the order of the
// calls, starting at 1.
SimulatedAcquisitionFunction* add(SimulatedAcquisitionExperiment& e, double start, double end,
                                  Polarity polarity, DataFormat format, double scanTime) {
    auto* f = new SimulatedAcquisitionFunction(e.GetParamFile(), true);
    f->SetFunctionType(FunctionType(1));
    f->SetStartTime(start);
    f->SetEndTime(end);
    f->SetPolarity(polarity);
    f->SetDataFormat(format);
    f->SetScanTime(scanTime);
    f->SetChannelDelay(0, 0.1);
    f->SetStartMass(100.0);
    f->SetEndMass(300.0);
    e.AddFunction(f, 1);
    return f;
}

} // namespace

TEST_F(SimulatedRun, MixedPolarityLockMassMCAAndAnalogChannelsReadBack) {
    SimulatedAcquisitionExperiment e;
    e.Init();
    e.SetRunTime(1.0);
    e.SetSampleText(9, "S-001");
    e.SetAnalogChannel(1, "UV", 1);
    e.SetAnalogChannel(4, "Pressure", 1);
    e.SetTimeOffset(0.5f);
    add(e, 0.0, 1.0, Polarity(1), DataFormat(0), 0.4);             // plain scans
    add(e, 0.0, 1.0, Polarity(0), DataFormat(1), 0.4);             // profile, other polarity
    auto* mca = add(e, 0.5, 1.0, Polarity(0), DataFormat(2), 0.4); // summed, second half only
    mca->SetScansToSum(4);

    CGenDataFile w;
    ASSERT_EQ(w.Open(path("run.raw").c_str()), 0);
    ionwright::SimulationOptions options;
    options.lockMass = true;
    ionwright::SimulationResult result;
    std::string error;
    ASSERT_TRUE(ionwright::runSimulatedAcquisition(e, w, options, result, error)) << error;
    EXPECT_TRUE(result.configured);
    ASSERT_EQ(w.Close(), 0);

    // Each cycle is 0.5 s per active function: 60 s of functions 1 and 2, functions 1 to 3
    // from 30 s on.
    const long long mcaPublished = result.perFunction[3];
    EXPECT_GT(result.perFunction[1], 30);
    EXPECT_EQ(result.perFunction[1], result.perFunction[2]);
    EXPECT_GT(mcaPublished, 8);
    // One analog block is published for each scan of function 1.
    EXPECT_EQ(result.analogBlocks, result.perFunction[1]);

    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(path("run.raw"))) << r.error();
    EXPECT_EQ(r.headerValue("SampleID"), "S-001");
    EXPECT_EQ(r.headerValue("Acquired Name"), "run");
    // The time offset set on the experiment is what the header carries as the solvent delay.
    EXPECT_EQ(r.headerValue("Solvent Delay"), "0.500000");
    ASSERT_EQ(r.functions().size(), 3u);
    EXPECT_EQ(r.functions()[0].lockMass, 1);
    EXPECT_EQ(r.functions()[1].lockMass, 1);
    // The lock mass option marks the plain and the profile function but not the summed one.
    EXPECT_EQ(r.functions()[2].lockMass, 0);
    // The file combines source and polarity in one number: electrospray is 0 when positive and 1
    // when negative.
    EXPECT_EQ(r.functions()[0].ionMode, 0);
    EXPECT_EQ(r.functions()[1].ionMode, 1);
    EXPECT_EQ(r.functions()[1].dataFormat, 5);
    EXPECT_EQ(r.functions()[2].dataFormat, 6);
    // The start was set as 0.5 minutes and is read back in seconds.
    EXPECT_DOUBLE_EQ(r.functions()[2].startTime, 30.0);
    ASSERT_EQ(r.analogChannels().size(), 2u);
    // Channels 1 and 4 are enabled, and the file lists them without gaps, so channel 4 sits at
    // index 1.
    EXPECT_EQ(r.analogChannels()[1].description, "Pressure");

    std::map<uint32_t, long long> stored;
    std::map<uint32_t, int> kinds;
    // The starting values lie outside any real time, so the first scan replaces both.
    double first = 1e9, last = -1e9;
    bool pointsOk = true;
    ASSERT_TRUE(r.forEachScan([&](const ionwright::RawScan& s) {
        ++stored[s.function];
        kinds[s.function] = s.storeKind;
        first = std::min(first, s.retentionTime);
        last = std::max(last, s.retentionTime);
        pointsOk =
            pointsOk && s.points == 100 && s.masses.front() >= 100.0 && s.masses.back() <= 300.0;
        return true;
    })) << r.error();
    EXPECT_FALSE(r.truncatedTail());
    EXPECT_TRUE(pointsOk);
    EXPECT_EQ(stored[1], result.perFunction[1]);
    // With 10 published scans, for example, 10 / 4 gives 2 full sums and the remaining 2 scans
    // give one more, so 3 are stored; with 12 there is no rest and the result is 3 as well.
    EXPECT_EQ(stored[2], result.perFunction[2]);
    // Every fourth summed scan, and the last partial sum at the end of the run.
    EXPECT_EQ(stored[3], mcaPublished / 4 + (mcaPublished % 4 ? 1 : 0));
    EXPECT_EQ(kinds[1], 0);
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[3], 0);
    // The first scan is taken at time 0 and moved by the 0.5 minute offset; the run lasts 1.0
    // minute, so the last one must lie below 1.5.
    EXPECT_DOUBLE_EQ(first, 0.5);
    EXPECT_LT(last, 1.5);

    long long analog = 0;
    double analogTime = -1;
    ASSERT_TRUE(r.forEachAnalogScan([&](const ionwright::RawAnalogScan& a) {
        ++analog;
        EXPECT_EQ(a.channels, 2);
        analogTime = a.time;
        return true;
    }));
    EXPECT_EQ(analog, result.analogBlocks);
    EXPECT_GT(analogTime, 0.5);
}

TEST_F(SimulatedRun, TheCommandLineRunsShowsAndReportsAMethod) {
    using iwtest::runTool;
    std::string method = path("demo.exp"), raw = path("demo.raw");
    iwtest::ToolResult r = runTool({"method", "new", method});
    ASSERT_EQ(r.status, 0) << r.err;

    r = runTool({"acquire", method, "--out", raw, "--scans", "40"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("40 scans"), std::string::npos) << r.out;
    // Not a terminal: no progress bar.
    EXPECT_EQ(r.text().find('\r'), std::string::npos);

    r = runTool({"raw", "show", raw});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("$$ Acquired Name: demo"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Scans: 40"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("function 1:"), std::string::npos) << r.out;

    // A second run into the same file is refused; --force replaces it.
    r = runTool({"acquire", method, "--out", raw, "--scans", "5"});
    EXPECT_NE(r.status, 0) << r.out;
    r = runTool({"acquire", method, "--out", raw, "--scans", "5", "--force"});
    EXPECT_EQ(r.status, 0) << r.err;

    r = runTool({"method", "report", method});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("MS Method Report"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Function 1 : "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Number of Functions\t3"), std::string::npos) << r.out;

    const std::vector<std::vector<std::string>> bad = {
        {"acquire"},
        {"acquire", "nothing.exp", "--out", "x.raw"},
        {"raw", "show", "nothing.raw"},
        {"method", "report", "nothing.exp"},
        {"acquire", "m", "--out", "x", "--scans", "-3"}};
    for (const auto& words : bad)
        EXPECT_NE(runTool(words).status, 0) << iwtest::joined(words);
}

namespace {

// The tool in a child whose files may grow to `limit` bytes at most, as on a small disk.
iwtest::ToolResult runLimited(const std::vector<std::string>& words, unsigned long long limit) {
    iwtest::RunOptions options;
    options.fileSizeLimit = limit;
    return iwtest::runTool(words, options);
}

// Gives -1 for a file that cannot be opened, so an unreadable file is not mistaken for one with no
// scans.
long long scansIn(const std::string& raw) {
    ionwright::RawDataReader r;
    if (!r.open(raw))
        return -1;
    long long n = 0;
    r.forEachScan([&](const ionwright::RawScan&) {
        ++n;
        return true;
    });
    return n;
}

// Counts the direct entries of the folder without going into subfolders.
int entriesBeside(const std::filesystem::path& dir) {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

} // namespace

// A disk that fills up: the run stops at the first scan the file could not take, says how many
// are in it and fails; --force over an earlier run keeps that run until the new one is whole.
TEST_F(SimulatedRun, AFullDiskStopsTheRunAndKeepsTheEarlierOne) {
    const std::string method = path("m.exp"), raw = path("x.raw");
    ASSERT_EQ(runLimited({"method", "new", method}, 0).status, 0);
    // The share is made here: under the limit it could not be sized.
    ionwright::shm::refreshPrefix();
    ionwright::AcquisitionPublisher share;
    ASSERT_TRUE(share.ok()) << share.error();

    iwtest::ToolResult full =
        runLimited({"acquire", method, "--out", raw, "--scans", "10000"}, 64 * 1024);
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_EQ(full.text().find("acquired"), std::string::npos) << full.text();
    const size_t at = full.err.find("after ");
    ASSERT_NE(at, std::string::npos) << full.err;
    const long long said = std::atoll(full.err.c_str() + at + 6);
    EXPECT_GT(said, 0);
    EXPECT_EQ(scansIn(raw), said) << full.err;

    const std::string kept = path("kept.raw");
    ASSERT_EQ(runLimited({"acquire", method, "--out", kept, "--scans", "5"}, 0).status, 0);
    const int before = entriesBeside(dir_);
    iwtest::ToolResult over =
        runLimited({"acquire", method, "--out", kept, "--scans", "10000", "--force"}, 64 * 1024);
    EXPECT_EQ(over.status, 1) << over.err;
    EXPECT_EQ(scansIn(kept), 5);
    EXPECT_EQ(entriesBeside(dir_), before); // nothing half-made left beside it
    iwtest::ToolResult replaced =
        runLimited({"acquire", method, "--out", kept, "--scans", "7", "--force"}, 0);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(scansIn(kept), 7);
    EXPECT_EQ(entriesBeside(dir_), before);
}

// The acquisition share a run made goes with it, unless it is asked to stay.
TEST_F(SimulatedRun, TheToolRemovesTheShareItMade) {
    ionwright::shm::refreshPrefix(); // this test's prefix, as the tool sees it
    // A share left from before would be taken as someone else's and kept, so the test starts
    // without one.
    ionwright::removeAcquisitionShare();
    const std::string method = path("m.exp");
    ASSERT_EQ(runLimited({"method", "new", method}, 0).status, 0);
    ASSERT_EQ(runLimited({"acquire", method, "--out", path("a.raw"), "--scans", "3"}, 0).status, 0);
    EXPECT_FALSE(ionwright::acquisitionShareExists());
    ASSERT_EQ(
        runLimited({"acquire", method, "--out", path("b.raw"), "--scans", "3", "--keep-share"}, 0)
            .status,
        0);
    EXPECT_TRUE(ionwright::acquisitionShareExists());
    // One that was there before the run belongs to someone else and stays.
    ASSERT_EQ(runLimited({"acquire", method, "--out", path("c.raw"), "--scans", "3"}, 0).status, 0);
    EXPECT_TRUE(ionwright::acquisitionShareExists());
}
