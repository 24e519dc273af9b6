// Gauge behaviour of the simulated instrument: striking, interlocks, drift and the further
// gauge curves.
#include "common/StoreFixture.h"

#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/SimulatedInstrument.h>
#include <ionwright/outside/property/VacuumGauge.h>

#include <algorithm>
#include <cmath>

using namespace ionwright;

namespace {

// PEN may only run while BACKING_RB reads between 2.0 and 8.0, which the 1.5 mbar of BACKING
// satisfies, so the definition as it stands lets PEN strike. Keep the PEN section last:
// FurtherCurvesAndKeysParse appends keys to the end of this text and relies on them landing in it.
const char* kGauges = R"(
[instrument]
name = GaugeSim
tick = 0.1
[readback BACKING_RB]
id = 1
limits = 0, 11
[status BACKING_ST]
id = 2
[gauge BACKING]
id = 1
kind = pirani
readback = BACKING_RB
status = BACKING_ST
pressure = 1.5
target = 1.5
[readback PEN_RB]
id = 3
limits = 0, 11
[status PEN_ST]
id = 4
message.4 = Penning striking,2,0,0
[command ON]
id = 5
[command OFF]
id = 6
[gauge PEN]
id = 2
kind = penning
readback = PEN_RB
status = PEN_ST
log_scale = yes
limits = -9, -3
pressure = 1e-6
target = 1e-6
enable = ON
disable = OFF
strike_time = 1.5
interlock = BACKING_RB, 2.0, 8.0
)";

// Parses a fresh def_ before each test, so a test can edit gauges[0] (BACKING) freely. An edit
// reaches a simulation only through the next start().
class SimulatedGaugeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test starts from a
        // half-parsed definition.
        ASSERT_TRUE(parseInstrumentDefinition(kGauges, def_, error)) << error;
    }
    void TearDown() override {
        // The directory is a single instance for the whole process, so it is emptied here to keep
        // one test's symbols and gauges out of the next.
        PropertyDirectory::instance().removeShared();
        PropertyDirectory::instance().clear();
        StoreTest::TearDown();
    }
    static int category(int instance) {
        // Starts at -1 because 0 is the category of a gauge that reads normally; a call that left
        // c untouched would otherwise pass for one.
        int c = -1;
        vacuumGaugeGetStatusCategory(vacuumGaugeGetHandle(instance), &c);
        return c;
    }
    InstrumentDefinition def_;
};

} // namespace

TEST_F(SimulatedGaugeTest, SwitchedOnGaugeStrikesThenReads) {
    SimulatedInstrument sim;
    std::string error;
    ASSERT_TRUE(sim.start(def_, error)) << error;
    RIOPropertyTag* reading = getPropertyHandleFromSymbol("PEN_RB");
    EXPECT_EQ(category(2), kGaugeStatusOff);
    CInstCtlClient ctl;
    ctl.RioCommandPropertyWriteRemote(getPropertyHandleFromSymbol("ON"));
    // 0.5 s is inside the 1.5 s strike time, so the gauge still shows its striking message and a
    // raw value of exactly 0.
    sim.step(0.5);
    EXPECT_EQ(category(2), kGaugeStatusMessage);
    EXPECT_STREQ(rioStatusPropertyGetMessage(getPropertyHandleFromSymbol("PEN_ST")),
                 "Penning striking,2,0,0");
    EXPECT_EQ(rioPropertyGetLastTransferVal(reading), 0.0);
    // Brings the total to 2.0 s, past the strike time, and only now does the readback carry a
    // pressure.
    sim.step(1.5);
    EXPECT_EQ(category(2), 0);
    double raw = rioPropertyGetLastTransferVal(reading);
    EXPECT_NEAR(gaugePressureFromRaw(GaugeKind::Penning, raw), 1e-6, 1e-8);
    ctl.RioCommandPropertyWriteRemote(getPropertyHandleFromSymbol("OFF"));
    sim.step(0.2);
    EXPECT_EQ(category(2), kGaugeStatusOff);
    EXPECT_EQ(rioPropertyGetLastTransferVal(reading), 0.0);
}

TEST_F(SimulatedGaugeTest, InterlockRefusesAndTripsTheGauge) {
    // Without drift and with the pressure equal to its target, the backing stays put, so the
    // interlock sees a steady 9.2 V against its upper limit of 8.
    def_.gauges[0].driftAmplitude = 0.0;
    def_.gauges[0].pressure = def_.gauges[0].target = 5.0; // 9.2 V: outside
    SimulatedInstrument sim;
    std::string error;
    ASSERT_TRUE(sim.start(def_, error)) << error;
    std::vector<std::string> gaugeEvents;
    sim.setEventHandler([&](const SimulatedInstrument::Event& e) {
        if (e.kind == SimulatedInstrument::Event::Gauge && e.symbol == "PEN")
            gaugeEvents.push_back(e.text);
    });
    CInstCtlClient ctl;
    ctl.RioCommandPropertyWriteRemote(getPropertyHandleFromSymbol("ON"));
    // Twice the strike time, so a gauge that had been allowed to strike would be reading by now
    // and not merely late.
    sim.step(3.0);
    EXPECT_EQ(category(2), kGaugeStatusOff);
    ASSERT_FALSE(gaugeEvents.empty());
    EXPECT_EQ(gaugeEvents.front(), "interlocked");

    // A pumped-down backing lets it strike; a vent (the backing rising past 2 mbar, 8 V) trips
    // it.
    def_.gauges[0].pressure = 1.5;
    def_.gauges[0].target = 50.0;
    def_.gauges[0].timeConstant = 5.0;
    // Starting the same simulation again takes in the edited definition. The handler set above
    // stays in force, which the check for "tripped" at the end depends on.
    ASSERT_TRUE(sim.start(def_, error)) << error;
    gaugeEvents.clear();
    ctl.RioCommandPropertyWriteRemote(getPropertyHandleFromSymbol("ON"));
    // Short enough that the rising backing is still under 2 mbar when the gauge begins to strike.
    sim.step(0.1);
    EXPECT_EQ(category(2), kGaugeStatusMessage);
    // The total of 1.1 s is below the 1.5 s strike time, so the trip catches the gauge while it is
    // still striking.
    sim.step(1.0);
    EXPECT_EQ(category(2), kGaugeStatusOff);
    EXPECT_NE(std::find(gaugeEvents.begin(), gaugeEvents.end(), "tripped"), gaugeEvents.end());
}

TEST_F(SimulatedGaugeTest, DriftSwingsThePressureAboutItsTarget) {
    def_.gauges[0].driftAmplitude = 0.5;
    def_.gauges[0].driftPeriod = 10.0;
    SimulatedInstrument sim;
    std::string error;
    ASSERT_TRUE(sim.start(def_, error)) << error;
    VacuumGaugeTag* backing = vacuumGaugeGetHandle(1);
    double lo = 1e9, hi = 0;
    // 100 steps of 0.1 s cover the 10 s period once, so both the crest and the trough are sampled.
    for (int i = 0; i < 100; ++i) {
        sim.step(0.1);
        double v = 0;
        vacuumGaugeGetValue(backing, &v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The amplitude is a fraction of the target: 0.5 of 1.5 mbar gives a swing from 0.75 to 2.25
    // mbar.
    EXPECT_NEAR(hi, 1.5 * 1.5, 0.02);
    EXPECT_NEAR(lo, 1.5 * 0.5, 0.02);
}

TEST_F(SimulatedGaugeTest, FurtherCurvesAndKeysParse) {
    struct Case {
        GaugeKind kind;
        double raw, pressure;
    } cases[] = {
        {GaugeKind::RelayIon, 250.0, std::pow(10.0, 0.024 * 250.0 - 10.0)},
        {GaugeKind::ExpChamberPirani, 1024.0, 12.363},
        {GaugeKind::CalderPirani, 4.0, 1e-2},
    };
    for (const auto& c : cases) {
        // Compared as a ratio because the pressures lie far apart, from 1e-4 (0.024 * 250 - 10 =
        // -4) to 12.363, and one absolute tolerance would not suit them all. The next check runs
        // the curve backwards.
        EXPECT_NEAR(gaugePressureFromRaw(c.kind, c.raw, 10.0) / c.pressure, 1.0, 1e-12);
        EXPECT_NEAR(gaugeRawFromPressure(c.kind, c.pressure, 10.0), c.raw, 1e-9);
    }
    // In turn: a negative time, an interlock without its upper limit, limits in the wrong order,
    // an unknown readback, a drift amplitude above 1, which would swing the pressure below zero,
    // and a drift period of zero.
    struct Bad {
        const char* key;
    } bad[] = {
        {"strike_time = -1"},       {"interlock = BACKING_RB, 3"}, {"interlock = BACKING_RB, 5, 2"},
        {"interlock = NOPE, 1, 2"}, {"drift = 1.5, 10"},           {"drift = 0.1, 0"}};
    for (const auto& b : bad) {
        InstrumentDefinition d;
        std::string error;
        std::string text = std::string(kGauges) + b.key + "\n";
        EXPECT_FALSE(parseInstrumentDefinition(text, d, error)) << b.key;
    }
}
