// Vacuum gauges on dials: the dial set-up from the gauge record, readback and status parts,
// trip levels, and the switchable Penning gauge's enable controller on a clock the test moves.
#include "common/ControlsTestSupport.h"

#include <ionwright/outside/Trace.h>
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/property/VacuumGauge.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/tune/GaugeClock.h>
#include <ionwright/tune/Pressure.h>
#include <ionwright/tune/VacuumGauge.h>

#include <cmath>

using namespace ionwright;

namespace {

// Plain-mbar gauges: the levels that have settings, and the process level, are raw readings.
const char* kGauges = R"(
[instrument]
name = GaugeTest
[readback PEN_RB]
id = 1
limits = 0, 11
[status PEN_ST]
id = 2
message.4 = Penning striking,2,0,0
[gauge PEN]
id = 1
name = Analyser
kind = penning
readback = PEN_RB
status = PEN_ST
limits = 1e-9, 1e-3
trip_levels = 2
gauge_trip = 1e-4
process_trip = 7.5
pressure = 2e-6
target = 2e-6
[readback PIR_RB]
id = 3
limits = 0, 11
[status PIR_ST]
id = 4
[setting PIR_TRIP]
id = 5
limits = 4, 9
value = 6.5
[gauge PIR]
id = 2
name = Backing
kind = pirani
readback = PIR_RB
status = PIR_ST
limits = 1e-3, 1000
trip_levels = 1
gauge_trip_setting = PIR_TRIP
pressure = 2
target = 2
[readback FIX_RB]
id = 6
limits = 0, 11
[status FIX_ST]
id = 7
[gauge FIX]
id = 3
name = Source
kind = pirani
readback = FIX_RB
status = FIX_ST
limits = -3, 3
log_scale = yes
trip_levels = 1
gauge_trip = 0.7
pressure = 2
target = 2
[readback ENABLE_RB]
id = 8
limits = 0, 11
[command PEN_ON]
id = 9
[command PEN_OFF]
id = 10
)";

// Counts the commands written, in order.
class RecordingControl : public CInstCtlClient {
public:
    // The command is recorded before it is forwarded, so it is listed whatever the base class
    // returns, and the base class still sends it. Callers get the base class's result unchanged.
    int RioCommandPropertyWriteRemote(RIOPropertyTag* command) override {
        sent.push_back(command);
        return CInstCtlClient::RioCommandPropertyWriteRemote(command);
    }
    // Holds the handles themselves, so entries are compared by pointer with what tag() returns.
    std::vector<RIOPropertyTag*> sent;
};

// The dial is declared after its parent and so is destroyed first. The gauges are locals of the
// test bodies and end before both of these members.
class VacuumGaugeTest : public iwtest::InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        startInstrument(kGauges);
        ASSERT_TRUE(parent.CreateTopLevel());
        ASSERT_TRUE(iwtest::makeChild(dial, parent, 500, CRect(0, 0, 200, 220)));
    }
    // The argument is the id in the gauge section above: 1 is PEN, 2 is PIR and 3 is FIX.
    static VacuumGaugeTag* gauge(int instance) { return vacuumGaugeGetHandle(instance); }

    iwtest::RecordingParent parent;
    CDialCtl dial;
};

} // namespace

TEST_F(VacuumGaugeTest, DialSetUpFollowsTheRecord) {
    CPenningGauge penning;
    // Create returns 1 on success and 0 when a needed handle is null, so it is compared with a
    // number.
    ASSERT_EQ(penning.Create(&dial, gauge(1), &mon, &parent), 1);
    // The dial's scale is the log10 of the pressure: the record's limits 1e-9 and 1e-3 become -9
    // and -3.
    EXPECT_DOUBLE_EQ(dial.GetMaximum(), -3.0);
    EXPECT_DOUBLE_EQ(dial.GetMinimum(), -9.0);
    EXPECT_EQ(dial.GetNumberOfRegions(), 3); // two trip levels
    // The process level comes first and the gauge level second. The process level 7.5 is a raw
    // reading, so it is converted to a pressure before the logarithm is taken.
    EXPECT_DOUBLE_EQ(dial.GetRegionLimit(1), std::log10(CPressure::CalculatePenningPressure(7.5)));
    EXPECT_DOUBLE_EQ(dial.GetRegionLimit(2), -4.0); // the gauge level is a pressure
    EXPECT_EQ(dial.GetLabel(), CString("Analyser"));
    EXPECT_NEAR(dial.GetValue(), std::log10(2e-6), 0.01);
    EXPECT_TRUE(dial.IsOn());
    EXPECT_FALSE(dial.IsMessageShown());

    CDialCtl second, third;
    ASSERT_TRUE(iwtest::makeChild(second, parent, 501, CRect(0, 0, 200, 220)));
    ASSERT_TRUE(iwtest::makeChild(third, parent, 502, CRect(0, 0, 200, 220)));
    CPiraniGauge adjustable, fixed;
    ASSERT_EQ(adjustable.Create(&second, gauge(2), &mon, &parent, nullptr, nullptr), 1);
    EXPECT_EQ(second.GetNumberOfRegions(), 2); // one trip level
    // An adjustable level is a raw reading and is converted.
    EXPECT_DOUBLE_EQ(second.GetRegionLimit(1), std::log10(CPressure::CalculatePiraniPressure(6.5)));
    ASSERT_EQ(fixed.Create(&third, gauge(3), &mon, &parent, nullptr, nullptr), 1);
    // A log-scale record's limits and fixed level are log10 already.
    EXPECT_DOUBLE_EQ(third.GetMaximum(), 3.0);
    // The limits -3 and 3 are taken over as they stand; a second logarithm would be undefined for
    // -3.
    EXPECT_DOUBLE_EQ(third.GetMinimum(), -3.0);
    EXPECT_DOUBLE_EQ(third.GetRegionLimit(1), 0.7);

    CPenningGauge none;
    // A null gauge handle is refused with 0, even though the other arguments are usable.
    EXPECT_EQ(none.Create(&dial, nullptr, &mon, &parent), 0);
}

TEST_F(VacuumGaugeTest, ReadbackAndStatusFollowTheInstrument) {
    CPiraniGauge pirani;
    ASSERT_EQ(pirani.Create(&dial, gauge(2), &mon, &parent, nullptr, nullptr), 1);
    EXPECT_NEAR(dial.GetValue(), std::log10(2.0), 0.01);

    // 9.0 is a raw reading, not a pressure. The gauge converts it and the dial then gets the log10
    // of the result, once deliver() has run.
    publish("PIR_RB", 9.0);
    deliver();
    EXPECT_DOUBLE_EQ(dial.GetValue(), std::log10(CPressure::CalculatePiraniPressure(9.0)));

    struct Case {
        double status;
        bool on;
        const char* message; // null: hidden
    } cases[] = {{3, false, "Off"}, {0, true, nullptr}, {7, false, "Fault"}, {2, true, nullptr}};
    // The cases alternate between off and on, so each one has to change the dial. Statuses 0 and 2
    // must also clear the text left by the case before them.
    for (const auto& c : cases) {
        publish("PIR_ST", c.status);
        deliver();
        EXPECT_EQ(dial.IsOn(), c.on) << c.status;
        EXPECT_EQ(dial.IsMessageShown(), c.message != nullptr) << c.status;
        if (c.message) {
            EXPECT_EQ(dial.GetMessage(), CString(c.message));
        }
    }
    // A message status shows its text up to the first comma.
    CPenningGauge penning;
    CDialCtl other;
    ASSERT_TRUE(iwtest::makeChild(other, parent, 503, CRect(0, 0, 200, 220)));
    ASSERT_EQ(penning.Create(&other, gauge(1), &mon, &parent), 1);
    publish("PEN_ST", 4);
    deliver();
    EXPECT_FALSE(other.IsOn());
    EXPECT_EQ(other.GetMessage(), CString("Penning striking"));

    // The trip level follows its setting once asked.
    ctl.RioSettingPropertyWriteRemote(tag("PIR_TRIP"), 8.0);
    // Writing the setting is followed by this explicit call, which makes the gauge read the level
    // again. The new value 8.0 lies within the setting's limits of 4 to 9.
    pirani.UpdateProcessTripLevel();
    EXPECT_DOUBLE_EQ(dial.GetRegionLimit(1), std::log10(CPressure::CalculatePiraniPressure(8.0)));
}

TEST_F(VacuumGaugeTest, ADestroyedDialIsLeftAlone) {
    CPiraniGauge pirani;
    ASSERT_EQ(pirani.Create(&dial, gauge(2), &mon, &parent, nullptr, nullptr), 1);
    double shown = dial.GetValue();
    // Only the window goes. The CDialCtl object is still a fixture member, so its last value can
    // be read afterwards and compared with the one saved above.
    dial.DestroyWindow();
    publish("PIR_RB", 9.5);
    deliver(); // must not touch the dead window
    EXPECT_EQ(dial.GetValue(), shown);
}

TEST_F(VacuumGaugeTest, SwitchablePenningWaitsForItsDelay) {
    uint32_t now = 1'000'000;
    // The clock reads the local variable by reference, so a plain assignment to now moves the time
    // the gauge sees.
    GaugeClock previous = setGaugeClock([&] { return now; });
    RecordingControl control;
    // 5.0 lies above the upper bound of 2.0, so the gauge starts disabled and the first step below
    // is a real entry into the bounds.
    publish("ENABLE_RB", 5.0); // out of bounds at first
    {
        // The gauge lives in an inner block, so it ends while the recording control and the test
        // clock still exist.
        CSwitchablePenningGauge gauge1;
        ASSERT_EQ(gauge1.Create(&dial, gauge(1), tag("ENABLE_RB"), 0.5, 2.0, tag("PEN_ON"),
                                tag("PEN_OFF"), 10, &control, &mon, &parent),
                  1);
        CVacuumGaugeStatusReadback* enable = gauge1.GetEnableController();
        ASSERT_NE(enable, nullptr);
        ASSERT_FALSE(control.sent.empty());
        EXPECT_EQ(control.sent.front(), tag("PEN_OFF")); // creation always switches it off
        EXPECT_FALSE(dial.IsOn());
        EXPECT_EQ(dial.GetMessage(), CString("Off"));

        // Enabled and on are separate states. A reading within 0.5 to 2.0 enables the gauge and
        // sends the on command at once, but the dial turns on only when the 10 second delay has
        // passed. At 0 and 5 seconds the two therefore differ; at 10 they agree.
        struct Step {
            uint32_t at; // seconds after the start
            double reading;
            const char* message;
            bool enabled, on;
            RIOPropertyTag* command; // the last command written, if one was
        } steps[] = {
            {0, 1.0, "Waiting", true, false, tag("PEN_ON")},
            {5, 1.2, "Waiting", true, false, nullptr},
            {10, 1.3, "Enabled", true, true, nullptr},
            {11, 2.0, "Enabled", true, true, nullptr}, // the upper bound itself holds
            {12, 2.5, "Off", false, false, tag("PEN_OFF")},
            {13, 0.5, "Waiting", true, false, tag("PEN_ON")}, // the lower bound holds
        };
        for (const auto& s : steps) {
            now = 1'000'000 + s.at;
            // The count is taken before the reading is published, so the checks below can tell one
            // new command from none. Staying within the bounds must not send the on command again.
            size_t before = control.sent.size();
            publish("ENABLE_RB", s.reading);
            deliver();
            EXPECT_EQ(dial.GetMessage(), CString(s.message)) << s.at;
            EXPECT_EQ(enable->IsEnabled(), s.enabled) << s.at;
            EXPECT_EQ(dial.IsOn(), s.on) << s.at;
            if (s.command) {
                ASSERT_EQ(control.sent.size(), before + 1) << s.at;
                EXPECT_EQ(control.sent.back(), s.command) << s.at;
            } else {
                EXPECT_EQ(control.sent.size(), before) << s.at;
            }
        }
        // The enable time is that of the latest entry into the bounds, at second 13, not that of
        // the first entry at second 0.
        EXPECT_EQ(enable->GetEnableTime(), 1'000'013u);
        // A clock set back restarts the wait rather than switching on early.
        now = 999'000;
        // The clock now stands 1,013 seconds before the enable time. A plain unsigned difference
        // would wrap to 4,294,966,283 and look like a finished delay.
        publish("ENABLE_RB", 1.0);
        deliver();
        EXPECT_FALSE(dial.IsOn());
        // Ten seconds after the restarted wait began at 999,000, which is exactly the delay.
        now = 999'010;
        publish("ENABLE_RB", 1.0);
        deliver();
        EXPECT_TRUE(dial.IsOn());
        EXPECT_DOUBLE_EQ(dial.GetValue(), dial.GetMaximum()); // "Enabled" puts the needle up

        // Disabling takes effect in the call itself, without a new reading or a deliver(),
        // although the last reading was within the bounds.
        enable->GaugeDisable();
        EXPECT_EQ(control.sent.back(), tag("PEN_OFF"));
        EXPECT_FALSE(enable->IsEnabled());
        EXPECT_EQ(dial.GetMessage(), CString("Off"));
    }
    // Puts the earlier clock back, because the one installed refers to a local of this test.
    setGaugeClock(previous);
}

TEST_F(VacuumGaugeTest, SwitchablePenningReadingLimits) {
    uint32_t now = 5000;
    GaugeClock previous = setGaugeClock([&] { return now; });
    RecordingControl control;
    publish("ENABLE_RB", 1.0);
    CSwitchablePenningGauge penning;
    ASSERT_EQ(penning.Create(&dial, gauge(1), tag("ENABLE_RB"), 0.5, 2.0, tag("PEN_ON"),
                             tag("PEN_OFF"), 0, &control, &mon, &parent),
              1);
    // The time stays at 5000 throughout this test. With a delay of 0 the wait is over without the
    // clock moving.
    publish("ENABLE_RB", 1.0);
    deliver(); // no delay: on at the second reading in bounds
    ASSERT_TRUE(dial.IsOn());
    struct Case {
        double raw;
        const char* message; // null: the reading shows
    } cases[] = {{1.4, "Off"}, {1.5, nullptr}, {10.7, nullptr}, {11.0, "Error"}, {6.0, nullptr}};
    // Readings of 1.5 and 10.7 still count as pressures, while 1.4 and 11.0 give messages. The
    // reading after each message must also clear it: 1.5 follows "Off" and 6.0 follows "Error".
    for (const auto& c : cases) {
        publish("PEN_RB", c.raw);
        deliver();
        if (c.message) {
            EXPECT_EQ(dial.GetMessage(), CString(c.message)) << c.raw;
            // While a message shows, the needle rests at the top of the scale instead of at a
            // converted pressure.
            EXPECT_DOUBLE_EQ(dial.GetValue(), dial.GetMaximum()) << c.raw;
        } else {
            EXPECT_FALSE(dial.IsMessageShown()) << c.raw;
            EXPECT_DOUBLE_EQ(dial.GetValue(),
                             std::log10(CPressure::CalculatePenningPressure(c.raw)))
                << c.raw;
        }
    }
    setGaugeClock(previous);
}

TEST_F(VacuumGaugeTest, SwitchablePenningRefusesMissingParts) {
    std::vector<std::string> lines;
    // The sink is set and the trace level raised before the first Create, because the text of that
    // refusal is checked below.
    setTraceSink([&](const std::string& l) { lines.push_back(l); });
    setGlobalTraceLevel(2);
    CSwitchablePenningGauge penning;
    EXPECT_EQ(penning.Create(&dial, nullptr, tag("ENABLE_RB"), 0, 1, tag("PEN_ON"), tag("PEN_OFF"),
                             1, &ctl, &mon, &parent),
              0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("CSwitchablePenningGauge::Create NULL handle for Switchable Penning "
                            "Gauge"),
              std::string::npos);
    // The enable readback and the on command are as necessary as the gauge: each call leaves out
    // one of them and must return 0.
    EXPECT_EQ(penning.Create(&dial, gauge(1), nullptr, 0, 1, tag("PEN_ON"), tag("PEN_OFF"), 1, &ctl,
                             &mon, &parent),
              0);
    EXPECT_EQ(penning.Create(&dial, gauge(1), tag("ENABLE_RB"), 0, 1, nullptr, tag("PEN_OFF"), 1,
                             &ctl, &mon, &parent),
              0);
    setGlobalTraceLevel(0);
    // The sink writes to the local vector, so it is removed before that vector ends.
    setTraceSink({});
}
