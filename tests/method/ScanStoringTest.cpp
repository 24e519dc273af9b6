/*
 * Checks how an experiment moves scans and analog blocks from the acquisition share into a data
 * file. A test publishes one scan to the share, calls StoreScan, and then looks at what the
 * recording writer was asked to do. The share holds the current scan, so publishing and storing
 * have to alternate. The cases cover the choice of store by scan kind, the say a function has in
 * storing, summed scans that are held back until FlushData, and the time offset.
 */
#include "DataFileSupport.h"

#include <ionwright/outside/rawdata/RawDataReader.h>
#include <ionwright/outside/Trace.h>

#include <gmock/gmock.h>

using ionwright::SimulatedAcquisitionExperiment;
using ionwright::SimulatedAcquisitionFunction;

namespace {

class QuietFunction : public SimulatedAcquisitionFunction {
public:
    using SimulatedAcquisitionFunction::SimulatedAcquisitionFunction;
    // Returning false here is what turns the writer's update switch off, recorded as "SetUpdate
    // 0"; the simulated function without this override gives "SetUpdate 1".
    bool UpdateOrbanta() override { return false; }
};

// A function that stores its own scans (and says so).
class SelfStoringFunction : public SimulatedAcquisitionFunction {
public:
    using SimulatedAcquisitionFunction::SimulatedAcquisitionFunction;
    int offered = 0;
    // Returning true tells the experiment that the scan is dealt with, so no store call reaches
    // the writer; the counter proves that the offer was made.
    bool StoreScan(CGenDataFile*, COptScanStats&, CGenDataFile::SScanFlags&) override {
        ++offered;
        return true;
    }
};

class ScanStoring : public IsolatedTest {
protected:
    // The base set-up runs before anything that needs path(). The function added here becomes
    // number 1, so functions that a test adds later start at number 2.
    void SetUp() override {
        IsolatedTest::SetUp();
        e.Init();
        auto* f = new SimulatedAcquisitionFunction(e.GetParamFile(), true);
        e.AddFunction(f, 1);
        ASSERT_EQ(w.Open(path("scans.raw").c_str()), 0);
    }
    SimulatedAcquisitionExperiment e;
    RecordingWriter w;
};

} // namespace

TEST_F(ScanStoring, TheScanKindChoosesTheStore) {
    struct Case {
        int kind, subKind;
        char store; // 0: nothing stored
        double firstMass;
    };
    // Kind 0 goes to store A whatever its sub-kind. Kind 1 depends on the sub-kind: 1 goes to
    // store B, 4 goes to store A with other masses (the first is 5000 instead of 100), and 2
    // stores nothing. Kinds 3 and -1 store nothing either.
    const Case cases[] = {
        {0, 0, 'A', 100.0}, {0, 7, 'A', 100.0}, {1, 1, 'B', 100.0}, {1, 4, 'A', 5000.0},
        {1, 2, 0, 0},       {3, 0, 0, 0},       {-1, 0, 0, 0},
    };
    e.SetTimeOffset(0.25f);
    for (const auto& c : cases) {
        // Cleared for each case so that the size check counts this case's scan alone.
        w.scans.clear();
        ASSERT_TRUE(publish(1, 90.0, c.kind, c.subKind));
        e.StoreScan(&w);
        if (!c.store) {
            EXPECT_TRUE(w.scans.empty()) << c.kind << "/" << c.subKind;
            continue;
        }
        ASSERT_EQ(w.scans.size(), 1u) << c.kind << "/" << c.subKind;
        const auto& s = w.scans[0];
        EXPECT_EQ(s.store, c.store);
        EXPECT_EQ(s.function, 1);
        EXPECT_EQ(s.points, 3);
        EXPECT_DOUBLE_EQ(s.firstMass, c.firstMass);
        EXPECT_FLOAT_EQ(s.firstIntensity, 10.0f);
        // The scan was published at 90 seconds and is stored in minutes with the offset added: 90
        // / 60 + 0.25 = 1.75.
        EXPECT_DOUBLE_EQ(s.rt, 1.5 + 0.25);
        EXPECT_DOUBLE_EQ(s.low, 50.0);
        EXPECT_DOUBLE_EQ(s.high, 950.0);
        EXPECT_EQ(s.nFlags, 2u);
        EXPECT_EQ(s.acquisitionFlags, 0xAu);
        EXPECT_TRUE(s.extra);
    }
}

TEST_F(ScanStoring, SkippedScansAndNoWriterStoreNothing) {
    // The last argument marks the scan as skipped; the writer must then see no call at all, not
    // even the update switch.
    ASSERT_TRUE(publish(1, 1.0, 0, 0, 3, false, true));
    e.StoreScan(&w);
    EXPECT_TRUE(w.calls.empty());
    ASSERT_TRUE(publish(1, 1.0, 0, 0));
    // A normal scan is waiting in the share this time, so it is the null writer alone that keeps
    // the three calls from storing.
    e.StoreScan(nullptr);
    e.StoreAnalogScan(nullptr);
    e.FlushData(nullptr);
    EXPECT_TRUE(w.calls.empty());
}

TEST_F(ScanStoring, AScanOfAMissingFunctionIsStoredByKindAndTraced) {
    std::vector<std::string> trace;
    ionwright::setTraceSink([&](const std::string& line) { trace.push_back(line); });
    ionwright::setGlobalTraceLevel(2);
    ASSERT_TRUE(publish(9, 6.0, 0, 0));
    e.StoreScan(&w);
    // With the sixth argument set, a scan of a missing function is traced but not stored: two
    // trace lines, yet one scan in the writer.
    ASSERT_TRUE(publish(9, 7.0, 0, 0, 3, true));
    e.StoreScan(&w);
    ionwright::setGlobalTraceLevel(0);
    // The sink refers to the local trace vector, so it has to be removed before this test returns.
    ionwright::setTraceSink({});

    ASSERT_EQ(w.scans.size(), 1u);
    EXPECT_EQ(w.scans[0].function, 9);
    EXPECT_TRUE(w.named("SetUpdate").empty());
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_NE(trace[0].find("CAcquisitionExperiment::StoreScan Failed to get function 9"),
              std::string::npos);
}

TEST_F(ScanStoring, TheFunctionIsOfferedTheScanFirstAndSetsTheUpdateSwitch) {
    auto* quiet = new QuietFunction(e.GetParamFile(), true);
    e.AddFunction(quiet, 1);
    auto* self = new SelfStoringFunction(e.GetParamFile(), true);
    e.AddFunction(self, 1);
    ASSERT_TRUE(publish(2, 1.0, 0, 0));
    e.StoreScan(&w);
    ASSERT_TRUE(publish(3, 1.0, 0, 0));
    e.StoreScan(&w);
    // Function 2 switches the update off and leaves the storing to the experiment. Function 3
    // switches it on and takes the scan itself, so no store call follows.
    EXPECT_THAT(w.calls, ::testing::ElementsAre("SetUpdate 0", "StoreA", "SetUpdate 1"));
    EXPECT_EQ(self->offered, 1);
}

TEST_F(ScanStoring, ExtraStatisticsGoToEntries33And34OfPlainScans) {
    e.SetExtraStatistics(1, 2.5f, -4.0f);
    ASSERT_TRUE(publish(1, 1.0, 0, 0));
    e.StoreScan(&w);
    // A scan of kind 1, sub-kind 1 goes to store B, and there the extra entries stay unset.
    ASSERT_TRUE(publish(1, 1.0, 1, 1));
    e.StoreScan(&w);
    ASSERT_EQ(w.scans.size(), 2u);
    EXPECT_TRUE(w.scans[0].stat33);
    EXPECT_TRUE(w.scans[0].stat34);
    EXPECT_FLOAT_EQ(w.scans[0].value33, 2.5f);
    EXPECT_FLOAT_EQ(w.scans[0].value34, -4.0f);
    EXPECT_FALSE(w.scans[1].stat33);
}

TEST_F(ScanStoring, APointCountBeyondTheDataHeldIsCut) {
    // The share claims ten points but its arrays hold four: the writer gets four.
    ASSERT_TRUE(publish(1, 1.0, 0, 0, 10, false, false, 4));
    e.StoreScan(&w);
    ASSERT_EQ(w.scans.size(), 1u);
    EXPECT_EQ(w.scans[0].points, 4);
    // The file is closed before it is read back, so that the reader sees it complete.
    w.Close();
    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(path("scans.raw")));
    int points = -1;
    r.forEachScan([&](const ionwright::RawScan& s) {
        points = s.points;
        return true;
    });
    EXPECT_EQ(points, 4);
}

TEST_F(ScanStoring, MCAFunctionStoresEveryNthScanAndFlushesTheRest) {
    auto* f = static_cast<SimulatedAcquisitionFunction*>(e.GetFunction(1));
    f->SetScansToSum(10);
    f->SetDataFormat(DataFormat(2));
    for (int n = 1; n <= 25; ++n) {
        // Time and first mass both carry n, so a stored scan tells which one it was. With 10 scans
        // to sum, numbers 10 and 20 are stored during the loop, and the flush stores number 25,
        // the last one held.
        ASSERT_TRUE(publish(1, 60.0 * n, 2, 0, 3, true, false, -1, double(n)));
        e.StoreScan(&w);
    }
    ASSERT_EQ(w.scans.size(), 2u);
    EXPECT_DOUBLE_EQ(w.scans[0].firstMass, 10.0);
    EXPECT_DOUBLE_EQ(w.scans[1].firstMass, 20.0);
    EXPECT_DOUBLE_EQ(w.scans[1].rt, 20.0);
    e.FlushData(&w);
    ASSERT_EQ(w.scans.size(), 3u);
    EXPECT_DOUBLE_EQ(w.scans[2].firstMass, 25.0);
    EXPECT_DOUBLE_EQ(w.scans[2].rt, 25.0);
    EXPECT_EQ(w.scans[2].nFlags, 2u);
    EXPECT_FALSE(w.scans[2].extra);
    // A second flush has nothing left to store.
    e.FlushData(&w);
    EXPECT_EQ(w.scans.size(), 3u);
}

TEST_F(ScanStoring, OnlyAnMCAFunctionOfDataFormat2FlushesItsCopy) {
    auto* f = static_cast<SimulatedAcquisitionFunction*>(e.GetFunction(1));
    f->SetScansToSum(10);
    // Three scans stay below the ten to be summed, so nothing is stored in the loop; as the data
    // format is not 2 here, the flush must not store them either.
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(publish(1, 1.0 * n, 0, 0, 3, true));
        e.StoreScan(&w);
    }
    e.FlushData(&w);
    EXPECT_TRUE(w.scans.empty());
}

TEST_F(ScanStoring, AnalogBlocksGetTheTimeOffset) {
    e.SetTimeOffset(2.0f);
    ionwright::AcquisitionPublisher p;
    // The block is one time followed by the readings, samples times channels of them: 2 x 2 = 4
    // floats.
    struct {
        double time;
        float readings[4];
    } block = {0.75, {1, 2, 3, 4}};
    AcqDataHeader h{};
    h.nSamples = 2;
    h.nChannels = 2;
    ASSERT_EQ(p.PublishAnalog(h, &block, sizeof block), 1);
    e.StoreAnalogScan(&w);
    ASSERT_EQ(w.analogs.size(), 1u);
    EXPECT_EQ(w.analogs[0].samples, 2);
    EXPECT_EQ(w.analogs[0].channels, 2);
    EXPECT_DOUBLE_EQ(w.analogs[0].time, 2.75);
    // The share's own block is left as the acquisition system wrote it.
    double shared = 0;
    CAcquisitionInterfaceShare::GetDataArea(eAcqAnalogData, &shared, sizeof shared);
    EXPECT_DOUBLE_EQ(shared, 0.75);
}
