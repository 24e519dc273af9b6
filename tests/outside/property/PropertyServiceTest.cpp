/*
 * Tests the property service from definition text to client calls. A parsed definition is loaded
 * into the PropertyDirectory singleton, whose values live in a shared memory block named after the
 * instrument, and symbols are turned into handles for reading. CInstCtlClient changes values and
 * leaves a record that SimulatedInstrument collects when it steps; CInstMonClient reports changes
 * to its registered updates when ProcessUpdates is called. Since the directory and the block
 * outlast a test body, the fixture removes both afterwards. Some tests run part of their work in a
 * child process to check that two processes share the same values.
 */
#include "common/StoreFixture.h"

#include <ionwright/definitions/FunctionVocabulary.h>
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/outside/property/SimulatedInstrument.h>
#include <ionwright/outside/property/VacuumGauge.h>

#include <ionwright/outside/Trace.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <vector>

using namespace ionwright;

namespace {

std::string examplePath() {
    return sourceDir() + "/examples/simulated-instrument/instrument.ini";
}

// The tests assert these numbers directly: limits of 10 either side, a start value of 2, a lag of
// 1, ids 1 to 5. STATE has no value entry and starts at 0, which selects the message Idle; GO
// moves it to 1.
const char* kSmall = R"(
[instrument]
name = Bench
tick = 0.1
[setting HV_SETTING]
id = 1
name = High Voltage
limits = -10, 10
value = 2
[readback HV_READBACK]
id = 2
name = High Voltage
follows = HV_SETTING
lag = 1
[readback TEMP_READBACK]
id = 3
name = Temperature
value = 25
ion_mode_specific = no
[status STATE]
id = 4
name = State
message.0 = Idle
message.1 = Busy,2,0,1
[command GO]
id = 5
name = Go
sets = STATE=1
)";

class PropertyServiceTest : public StoreTest {
protected:
    void TearDown() override {
        // clear() alone leaves the shared block in place, and the next test to load Bench would
        // meet this test's block, so the block is removed as well.
        PropertyDirectory::instance().removeShared();
        PropertyDirectory::instance().clear();
        StoreTest::TearDown();
    }
    InstrumentDefinition small() {
        InstrumentDefinition d;
        std::string error;
        EXPECT_TRUE(parseInstrumentDefinition(kSmall, d, error)) << error;
        return d;
    }
};

// Counts the calls the monitor client makes and what the update saw at the time.
class Probe : public CInstMonReadbackUpdate {
public:
    // The base constructor enters the update in the client's table, with the first handle driving
    // DoUpdate and the second UpdateSettingValue; the second may be null.
    Probe(CInstMonClient* c, RIOPropertyTag* rb, RIOPropertyTag* st)
        : CInstMonReadbackUpdate(c, nullptr, rb, st) {}
    void DoUpdate() override {
        ++updates;
        last = rioPropertyGetLastTransferVal(m_hWatched);
        mode = GetLastReadbackIonMode();
        // Removes the entry while ProcessUpdates is still going through the table, which is the
        // case the table has to cope with.
        if (withdrawOnUpdate)
            m_pMonClient->GetUpdateTable().RemoveEntry(this);
    }
    int UpdateSettingValue() override {
        ++settings;
        return 1;
    }
    int updates = 0, settings = 0, mode = -1;
    double last = 0;
    bool withdrawOnUpdate = false;
};

} // namespace

TEST_F(PropertyServiceTest, ExampleInstrumentLoads) {
    InstrumentDefinition def;
    std::string error;
    ASSERT_TRUE(loadInstrumentDefinition(examplePath(), def, error)) << error;
    EXPECT_EQ(def.name, "Ionwright Demo");
    EXPECT_EQ(def.gauges.size(), 4u);
    int penning = 0, pirani = 0;
    for (const auto& g : def.gauges) {
        penning += g.kind == GaugeKind::Penning;
        pirani += g.kind == GaugeKind::Pirani;
    }
    EXPECT_EQ(penning, 1);
    EXPECT_EQ(pirani, 2);
    ASSERT_NE(def.find("MCP_VOLTAGE_SETTING"), nullptr);
}

TEST_F(PropertyServiceTest, BadDefinitionsAreRefusedWithTheirLine) {
    // Each error is a piece to be found in the message. The first five include the line, counted
    // from 1 over the whole text; for the other seven only the reason is checked.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"name = x", "line 1: entry before any section"},
        {"[instrument\nname = x", "line 1: unterminated"},
        {"[setting A]\nid = 1\ncolour = red", "line 3: unknown key"},
        {"[setting A]\nlimits = 5, 1", "line 2: bad value for limits"},
        {"[setting A]\nvalue = 1e999", "line 2: bad value"},
        {"[setting A]\nid = 1\n[setting B]\nid = 1", "used twice"},
        {"[setting A]\n[setting A]", "defined twice"},
        {"[readback R]\nfollows = NOPE", "not a setting"},
        {"[widget W]", "unknown section kind"},
        {"[gauge G]\nreadback = X\nstatus = Y", "is not a readback"},
        {"[status S]\nsequence = 1, 2", "needs a period"},
        {"[command C]\nsets = NOPE=1", "not a setting or status"},
    };
    for (const auto& c : cases) {
        InstrumentDefinition d;
        std::string error;
        EXPECT_FALSE(parseInstrumentDefinition(c.text, d, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

TEST_F(PropertyServiceTest, DirectoryAnswersBySymbolAndHandle) {
    std::string error;
    ASSERT_TRUE(PropertyDirectory::instance().load(small(), error)) << error;
    RIOPropertyTag* hv = getPropertyHandleFromSymbol("HV_SETTING");
    RIOPropertyTag* state = getPropertyHandleFromSymbol("STATE");
    ASSERT_NE(hv, nullptr);
    EXPECT_EQ(getPropertyHandleFromSymbol("hv_setting"), nullptr); // exact symbols
    EXPECT_EQ(getPropertyHandleFromSymbol(nullptr), nullptr);
    double lo = 0, hi = 0;
    EXPECT_EQ(rioPropertyGetLimits(hv, &lo, &hi), 1);
    EXPECT_EQ(lo, -10);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(rioPropertyGetLastTransferVal(hv), 2.0);
    EXPECT_EQ(rioPropertyGetInstanceId(hv), 1);
    EXPECT_STREQ(rioPropertyGetInstanceName(hv), "High Voltage");
    EXPECT_TRUE(rioPropertyIsSetting(hv));
    EXPECT_FALSE(rioPropertyIsReadback(hv));
    EXPECT_TRUE(rioPropertyIsStatus(state));
    EXPECT_STREQ(rioStatusPropertyGetMessage(state), "Idle");
    EXPECT_EQ(rioStatusPropertyGetMessage(hv), nullptr);
    int id = 0;
    EXPECT_EQ(iniFileGetInstanceIdFromSymbol("GO", &id), 1);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(iniFileGetInstanceIdFromSymbol("NOPE", &id), 0);
    // A null handle reads as nothing everywhere.
    EXPECT_EQ(rioPropertyGetLastTransferVal(nullptr), 0.0);
    EXPECT_EQ(rioPropertyGetLimits(nullptr, &lo, &hi), 0);
    // A name is an empty string for a null handle, not a null pointer, whereas a status message is
    // null in that case.
    EXPECT_STREQ(rioPropertyGetInstanceName(nullptr), "");
    EXPECT_EQ(rioStatusPropertyGetMessage(nullptr), nullptr);
    // Handles of a cleared directory stay safe to use.
    PropertyDirectory::instance().clear();
    EXPECT_EQ(rioPropertyIsSetting(hv), 0);
    EXPECT_EQ(rioPropertyGetLastTransferVal(hv), 0.0);
}

TEST_F(PropertyServiceTest, SimulatorDrivesUpdatesThroughAMonitorClient) {
    SimulatedInstrument sim;
    std::string error;
    ASSERT_TRUE(sim.start(small(), error)) << error;
    RIOPropertyTag* setting = getPropertyHandleFromSymbol("HV_SETTING");
    RIOPropertyTag* readback = getPropertyHandleFromSymbol("HV_READBACK");
    CInstMonClient mon;
    CInstCtlClient ctl;
    Probe probe(&mon, readback, setting);
    EXPECT_EQ(mon.GetUpdateTable().GetCount(), 1);
    EXPECT_EQ(mon.ProcessUpdates(), 0); // nothing new since the update was made

    EXPECT_EQ(ctl.RioSettingPropertyWriteRemote(setting, 8.0), 1);
    EXPECT_EQ(mon.ProcessUpdates(), 1);
    EXPECT_EQ(probe.settings, 1);
    // The write changes the setting at once, but the readback follows only when the simulator
    // steps, so DoUpdate has not run yet.
    EXPECT_EQ(probe.updates, 0);

    sim.step(0.1);
    EXPECT_EQ(mon.ProcessUpdates(), 1);
    EXPECT_EQ(probe.updates, 1);
    // Going from 2 towards 8 with a lag of 1, a first-order response reaches 2 + 6 * (1 - e^-0.1),
    // about 2.57, after 0.1 seconds.
    EXPECT_GT(probe.last, 2.0); // on its way
    EXPECT_LT(probe.last, 3.0); // with a lag of one second
    // On the same reckoning, ten lags later about 0.0003 of the gap is left, well inside the
    // tolerance of 0.01.
    sim.step(10.0);
    mon.ProcessUpdates();
    EXPECT_NEAR(probe.last, 8.0, 0.01);
    EXPECT_EQ(probe.mode, 0); // an ES readback

    ASSERT_EQ(sim.writes().size(), 1u);
    EXPECT_EQ(sim.writes()[0].symbol, "HV_SETTING");
    EXPECT_EQ(sim.writes()[0].applied, 8.0);

    // An update that withdraws itself is not called again; one destroyed is never called.
    probe.withdrawOnUpdate = true;
    sim.step(0.1);
    mon.ProcessUpdates();
    int before = probe.updates;
    sim.step(0.1);
    EXPECT_EQ(mon.ProcessUpdates(), 0);
    EXPECT_EQ(probe.updates, before);
    { Probe gone(&mon, readback, nullptr); }
    // Zero covers both cases: probe took itself out during DoUpdate, and the destructor of gone
    // took out its own entry.
    EXPECT_EQ(mon.GetUpdateTable().GetCount(), 0);
}

TEST_F(PropertyServiceTest, WritesFromAnotherProcessReachTheSimulator) {
    SimulatedInstrument sim;
    std::string error;
    InstrumentDefinition def = small();
    ASSERT_TRUE(sim.start(def, error)) << error;
    CInstMonClient mon;
    Probe probe(&mon, getPropertyHandleFromSymbol("STATE"),
                getPropertyHandleFromSymbol("HV_SETTING"));
    // The lambda's result comes back to this process as a number: 1 for a failed load, 2 for a
    // refused write. Assertions made in a child would not reach this process's test result.
    ASSERT_EQ(
        inChild([&] {
            // A fresh directory in the child: it attaches to the running instrument.
            PropertyDirectory::instance().clear();
            std::string e;
            if (!PropertyDirectory::instance().load(def, e))
                return 1;
            CInstCtlClient ctl;
            // The && sends GO only after the setting write is accepted, which fixes the order of
            // the two records checked below.
            return ctl.RioSettingPolarityWriteRemote(getPropertyHandleFromSymbol("HV_SETTING"), 5.0,
                                                     POLARITY_RELATION_2) &&
                           ctl.RioCommandPropertyWriteRemote(getPropertyHandleFromSymbol("GO"))
                       ? 0
                       : 2;
        }),
        0);
    // Read before any step: the child's write has already changed the shared value, without the
    // simulator's help.
    EXPECT_EQ(rioPropertyGetLastTransferVal(getPropertyHandleFromSymbol("HV_SETTING")), -5.0);
    sim.step(0.1);
    auto writes = sim.writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].kind, WriteRecord::Polarity);
    EXPECT_EQ(writes[0].requested, 5.0);
    EXPECT_EQ(writes[0].applied, -5.0); // opposes the positive polarity
    EXPECT_NE(writes[0].pid, getpid());
    EXPECT_EQ(writes[1].symbol, "GO");
    // The command's effect, seen by this process's monitor client.
    EXPECT_EQ(rioPropertyGetLastTransferVal(getPropertyHandleFromSymbol("STATE")), 1.0);
    EXPECT_STREQ(rioStatusPropertyGetMessage(getPropertyHandleFromSymbol("STATE")), "Busy,2,0,1");
    mon.ProcessUpdates();
    EXPECT_EQ(probe.updates, 1);
    EXPECT_EQ(probe.settings, 1);
}

TEST_F(PropertyServiceTest, WritesApplyPolarityRelationAndLimits) {
    // Polarity 1 is positive and 0 negative. Relation 0 keeps the value, 1 gives its magnitude the
    // sign of the polarity, 2 the opposite sign, so 3 under relation 2 and positive polarity
    // becomes -3. An unknown relation such as 9 leaves the value alone.
    struct Case {
        double value;
        int relation, polarity;
        double expected;
    } cases[] = {
        {-3, 0, 1, -3}, {-3, 1, 1, 3}, {3, 1, 0, -3},  {3, 2, 1, -3},
        {-3, 2, 0, 3},  {-3, 3, 0, 3}, {-3, 9, 1, -3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applyPolarityRelation(c.value, c.relation, c.polarity), c.expected)
            << c.value << " " << c.relation << " " << c.polarity;

    std::string error;
    ASSERT_TRUE(PropertyDirectory::instance().load(small(), error)) << error;
    CInstCtlClient ctl;
    RIOPropertyTag* hv = getPropertyHandleFromSymbol("HV_SETTING");
    EXPECT_EQ(ctl.RioSettingPropertyWriteRemote(hv, 50.0), 1);
    EXPECT_EQ(rioPropertyGetLastTransferVal(hv), 10.0); // kept within the limits
    // NaN compares false with both limits, so clamping cannot bring it into range; the write is
    // refused instead.
    EXPECT_EQ(ctl.RioSettingPropertyWriteRemote(hv, std::nan("")), 0);
    EXPECT_EQ(ctl.RioSettingPropertyWriteRemote(getPropertyHandleFromSymbol("HV_READBACK"), 1), 0);
    EXPECT_EQ(ctl.RioSettingPropertyWriteRemote(nullptr, 1), 0);
    EXPECT_EQ(ctl.RioCommandPropertyWriteRemote(hv), 0);
    PropertyDirectory::instance().setPolarity(0);
    EXPECT_EQ(ctl.RioSettingPolarityWriteRemote(hv, 4.0, POLARITY_RELATION_1), 1);
    EXPECT_EQ(rioPropertyGetLastTransferVal(hv), -4.0);
}

TEST_F(PropertyServiceTest, IonModeWritesKeepAValuePerMode) {
    std::string error;
    SimulatedInstrument sim;
    ASSERT_TRUE(sim.start(small(), error)) << error;
    CInstCtlClient ctl;
    RIOPropertyTag* hv = getPropertyHandleFromSymbol("HV_SETTING");
    // Each mode remembers its own value. Writing for a mode that is not the current one stores 6
    // for API and leaves the live 2 untouched; the same call for ES changes the live value too.
    EXPECT_EQ(ctl.RioIonModeSpecificSettingWriteRemote(ION_MODE_API, hv, 6.0, POLARITY_RELATION_0),
              1); // API: not live
    EXPECT_EQ(rioPropertyGetLastTransferVal(hv), 2.0);
    EXPECT_EQ(ctl.GetIonModeLastTransferVal(hv, ION_MODE_API), 6.0);
    EXPECT_EQ(ctl.GetIonModeLastTransferVal(hv, ION_MODE_ES), 2.0); // never set: the live value
    EXPECT_EQ(ctl.RioIonModeSpecificSettingWriteRemote(ION_MODE_ES, hv, 7.0, POLARITY_RELATION_0),
              1); // ES: live
    EXPECT_EQ(rioPropertyGetLastTransferVal(hv), 7.0);
    ctl.SetIonModeLastTransferVal(hv, ION_MODE_EI, 1.25);
    EXPECT_EQ(ctl.GetIonModeLastTransferVal(hv, ION_MODE_EI), 1.25);
    sim.step(0.1);
    auto w = sim.writes();
    // Two records, for API and ES: SetIonModeLastTransferVal stores a value for the mode and adds
    // no write record.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].kind, WriteRecord::IonModeSetting);
    EXPECT_EQ(w[0].ionMode, 1);

    // A readback that belongs to no ion mode is delivered with mode 16.
    CInstMonClient mon;
    Probe temp(&mon, getPropertyHandleFromSymbol("TEMP_READBACK"), nullptr);
    PropertyDirectory::instance().publish(getPropertyHandleFromSymbol("TEMP_READBACK"), 30.0);
    mon.ProcessUpdates();
    EXPECT_EQ(temp.mode, kNoIonMode);
    EXPECT_EQ(mon.GetLastReadbackIonMode(), kNoIonMode);
}

TEST_F(PropertyServiceTest, GaugesOfTheExampleInstrument) {
    SimulatedInstrument sim;
    std::string error;
    ASSERT_TRUE(sim.startFile(examplePath(), error)) << error;
    std::vector<VacuumGaugeTag*> all;
    for (VacuumGaugeTag* g = vacuumGaugeGetFirst(); g; g = vacuumGaugeGetNext(g))
        all.push_back(g);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_STREQ(all[0]->pszName, "Backing");
    VacuumGaugeTag* penning = vacuumGaugeGetHandle(3);
    ASSERT_EQ(penning, all[2]);
    EXPECT_EQ(vacuumGaugeGetHandle(99), nullptr);
    EXPECT_EQ(penning->nLogScale, 1);
    EXPECT_EQ(penning->nTripLevels, 2);
    EXPECT_EQ(penning->hGaugeTripLevel, nullptr);
    // On a logarithmic scale levels are powers of ten: -4 stands for a pressure of 1e-4. With
    // hGaugeTripLevel null there is no property to read, so the value is a fixed one.
    EXPECT_EQ(vacuumGaugeGetGaugeTripLevel(penning), -4);
    EXPECT_EQ(vacuumGaugeGetProcessTripLevel(penning), -4.7); // the adjustable level's setting
    EXPECT_EQ(vacuumGaugeGetGaugeTripLevel(all[0]), 0.7);
    ASSERT_TRUE(rioPropertyIsReadback(penning->hReadback));

    int category = -1;
    EXPECT_EQ(vacuumGaugeGetStatusCategory(penning, &category), 1);
    EXPECT_EQ(category, kGaugeStatusOff); // switchable: off until enabled
    EXPECT_LT(rioPropertyGetLastTransferVal(penning->hReadback), 1.5);
    CInstCtlClient ctl;
    ctl.RioCommandPropertyWriteRemote(getPropertyHandleFromSymbol("PENNING_ENABLE_COMMAND"));
    sim.step(200.0); // pumped down
    vacuumGaugeGetStatusCategory(penning, &category);
    EXPECT_EQ(category, 0);
    double value = 0;
    EXPECT_EQ(vacuumGaugeGetValue(penning, &value), 1);
    // log10(8e-7) is about -6.1; a tolerance of 0.1 in the logarithm allows a factor of about 1.26
    // in pressure.
    EXPECT_NEAR(value, std::log10(8e-7), 0.1);
    double raw = rioPropertyGetLastTransferVal(penning->hReadback);
    EXPECT_NEAR(std::log10(gaugePressureFromRaw(GaugeKind::Penning, raw)), std::log10(8e-7), 0.1);
    double backing = 0;
    vacuumGaugeGetValue(all[0], &backing);
    EXPECT_NEAR(backing, std::log10(1.5), 0.1);
    EXPECT_EQ(vacuumGaugeGetValue(nullptr, &value), 0);
    EXPECT_EQ(vacuumGaugeGetStatusCategory(nullptr, &category), 0);
}

TEST_F(PropertyServiceTest, GaugeCurvesRoundTrip) {
    struct Case {
        GaugeKind kind;
        double pressure;
    } cases[] = {{GaugeKind::Penning, 1e-6},     {GaugeKind::Penning, 5e-4},
                 {GaugeKind::Pirani, 2.0},       {GaugeKind::PiraniM, 0.5},
                 {GaugeKind::RelayPirani, 1e-2}, {GaugeKind::Ion, 3e-7}};
    for (const auto& c : cases) {
        double raw = gaugeRawFromPressure(c.kind, c.pressure, 1.0);
        // Compared as a ratio, because the pressures run from 3e-7 to 2 and an absolute tolerance
        // of 1e-6 would let nearly any error pass at the low end.
        EXPECT_NEAR(gaugePressureFromRaw(c.kind, raw, 1.0) / c.pressure, 1.0, 1e-6)
            << gaugeKindName(c.kind);
    }
}

TEST_F(PropertyServiceTest, AnotherDefinitionUnderTheSameNameIsRefused) {
    std::string error;
    ASSERT_TRUE(PropertyDirectory::instance().load(small(), error)) << error;
    InstrumentDefinition other = small();
    other.properties.pop_back();
    // Drops only this process's view; the shared block of the first definition remains, and the
    // shorter one under the same name collides with it.
    PropertyDirectory::instance().clear();
    EXPECT_FALSE(PropertyDirectory::instance().load(other, error));
    EXPECT_NE(error.find("another definition"), std::string::npos) << error;
    // The instrument side replaces it.
    EXPECT_TRUE(PropertyDirectory::instance().load(other, error, true)) << error;
}

TEST_F(PropertyServiceTest, OverrunWritesAreCountedAsLost) {
    SimulatedInstrument sim;
    std::string error;
    ASSERT_TRUE(sim.start(small(), error)) << error;
    CInstCtlClient ctl;
    RIOPropertyTag* hv = getPropertyHandleFromSymbol("HV_SETTING");
    // The values run from -10 to 9, within the limits, so none is altered. Nothing steps during
    // the loop, so the records pile up.
    for (int i = 0; i < 5000; ++i)
        ctl.RioSettingPropertyWriteRemote(hv, (i % 20) - 10);
    sim.step(0.1);
    // The log holds 4096 records and keeps the newest: 5000 - 4096 = 904 are counted as lost, and
    // the last one kept is write 4999, with 19 - 10 = 9.
    EXPECT_EQ(sim.writes().size(), 4096u);
    EXPECT_EQ(sim.lostWrites(), 5000u - 4096u);
    EXPECT_EQ(sim.writes().back().applied, (4999 % 20) - 10);
}

TEST_F(PropertyServiceTest, HostApplicationIsFoundOnlyWhenItIsOne) {
    EXPECT_EQ(currentMSApp(), nullptr);
    {
        CMSApp app("tune");
        ASSERT_EQ(currentMSApp(), &app);
        EXPECT_EQ(app.GetInstMonClient(), nullptr);
        app.CreateInstrumentClients();
        EXPECT_NE(app.GetInstMonClient(), nullptr);
        EXPECT_NE(app.GetInstCtlClient(), nullptr);
        app.SetInstrumentName("Tavrin7");
        EXPECT_EQ(app.GetInstrumentName(), "Tavrin7");
        EXPECT_EQ(app.GetLowerMassLimit(), 2.0);
        EXPECT_EQ(app.GetUpperMassLimit(), 2048.0);
        EXPECT_EQ(app.GetMinimumScanTime(), 0.001);
    }
    EXPECT_EQ(currentMSApp(), nullptr);
    // An ordinary application object is not enough: the lookup answers null unless the application
    // is a CMSApp.
    CWinApp plain("plain");
    EXPECT_EQ(currentMSApp(), nullptr);
}

namespace {

// Cuts a shared block short, as a careless or hostile process may at any time.
void cutBlock(const std::string& name, off_t size) {
    // No O_CREAT: a wrong name fails here instead of making a new block. Shrinking also affects
    // processes that have the block mapped, where touching a page past the new end raises SIGBUS.
    int fd = shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// Collects trace lines for as long as it lives. The sink captures this, so the destructor has to
// unset it before the members go, and the object must stay where it was made.
struct TraceLines {
    TraceLines() {
        setTraceSink([this](const std::string& l) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(l);
        });
    }
    ~TraceLines() { setTraceSink({}); }
    int count(const std::string& piece) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& l : lines)
            n += l.find(piece) != std::string::npos;
        return n;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

} // namespace

// A property block cut short while it is in use is never touched (a bus error would end the
// process): a client reads the instrument as absent, the instrument side replaces the block.
// Each is one trace line, however often the block is asked for.
TEST_F(PropertyServiceTest, ACutBlockIsAbsentOrReplacedNeverABusError) {
    SimulatedInstrument sim;
    std::string error;
    InstrumentDefinition def = small();
    ASSERT_TRUE(sim.start(def, error)) << error;
    const std::string block = shm::objectName("rio", def.name);
    RIOPropertyTag* hv = getPropertyHandleFromSymbol("HV_SETTING");
    // 7 differs from the 2 of the definition, so reading 7 shows that the shared block is in use
    // and reading 2 later shows a fresh one.
    ASSERT_TRUE(PropertyDirectory::instance().publish(hv, 7.0));

    EXPECT_EQ(inChild([&] {
                  TraceLines trace;
                  PropertyDirectory::instance().clear();
                  std::string e;
                  if (!PropertyDirectory::instance().load(def, e))
                      return 1;
                  RIOPropertyTag* h = getPropertyHandleFromSymbol("HV_SETTING");
                  if (rioPropertyGetLastTransferVal(h) != 7.0)
                      return 2;
                  // After the cut to 0 the second size makes the file longer again, yet 100 bytes
                  // are too few for a block, so it is still unusable and gets its own trace line.
                  for (off_t size : {off_t(0), off_t(100)}) {
                      cutBlock(block, size);
                      for (int i = 0; i < 50; ++i) {
                          // All three kinds of use are repeated: the read must give 0 and the
                          // write must be refused, while changeCounter just has to return.
                          if (rioPropertyGetLastTransferVal(h) != 0.0 ||
                              PropertyDirectory::instance().write(h, WriteRecord::Setting, 1, 1, -1,
                                                                  -1, true))
                              return 3;
                          PropertyDirectory::instance().changeCounter();
                      }
                  }
                  if (trace.count("was cut to 0") != 1 || trace.count("cannot be used") != 1)
                      return 4;
                  return 0;
              }),
              0);

    // The instrument's next use replaces the block: the values start from the definition.
    TraceLines trace;
    cutBlock(block, 0);
    // The step is the instrument side's first use after the cut, and it puts a new block in place.
    // The earlier 7 is lost with the old block, and hv, obtained before, works on the new one.
    sim.step(0.1);
    EXPECT_EQ(rioPropertyGetLastTransferVal(hv), 2.0);
    ASSERT_TRUE(PropertyDirectory::instance().publish(hv, 4.0));
    EXPECT_EQ(rioPropertyGetLastTransferVal(hv), 4.0);
    EXPECT_EQ(trace.count("was cut to 0"), 1) << trace.lines.size();
    EXPECT_EQ(trace.count("is replaced"), 1);
}
