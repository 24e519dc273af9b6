/*
 * Drives the MCP conditioning dialog against a simulated instrument and checks the voltages it
 * writes, the messages it shows and the result it closes with. Most tests run the dialog modally
 * with automatic start, while an idle hook moves a virtual clock so that ramps lasting many
 * minutes finish at once. Others create the window modeless and call its button and timer handlers
 * directly. Message boxes are answered and recorded, so a test can compare their texts with the
 * host's string resources.
 */
#include "TuneTestSupport.h"

#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/tune/MCPConditioningDialog.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TuneResourceIds.h>

using ionwright::MessageBoxRecorder;

namespace {

constexpr UINT kTemplate = 10060;

// The texts of the host's messages as the resource lookup gives them (the library's own set
// holds defaults for them too).
std::string text(UINT id) {
    // A missing string is reported with EXPECT because ASSERT can't be used in a function that
    // returns a value.
    CString s;
    EXPECT_TRUE(s.LoadString(id)) << id;
    return s.str();
}

// The instrument starts with operate status 1, which lets a ramp start without further setup, and
// its voltage limits leave room for every ramp in these tests.
const char* kInstrument = R"(
[instrument]
name = MCP bench
[setting MCP_VOLTAGE_SETTING]
id = 1
limits = 0, 3000
value = 0
[status OPERATE_STATUS]
id = 2
value = 1
)";

class MCPTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadHostResources();
        loadInstrument(kInstrument);
    }
    // Returns the voltages as applied, in the order written. Taking the writes also removes them:
    // the loop over short ramps expects 2, 2 and 4 writes, which would add up if earlier ones
    // stayed. Call it once per ramp and keep the result.
    std::vector<double> voltagesWritten() {
        std::vector<double> v;
        for (const auto& w : takeWrites())
            if (w.symbol == "MCP_VOLTAGE_SETTING")
                v.push_back(w.applied);
        return v;
    }
    // Runs the dialog modally; every time it idles the clock moves on by one step interval
    // (the loop idles once and then waits for a message), and `eachTick` runs first.
    INT_PTR runModal(CMCPConditioningDialog& dialog, const std::function<void(int)>& eachTick,
                     int maxTicks = 400) {
        ionwright::VirtualClock clock;
        int ticks = 0;
        // The hook holds references to locals of this method, so the previous hook has to be put
        // back before returning.
        auto previous = ionwright::setModalIdleHook([&](HWND modal) {
            if (modal != dialog.GetSafeHwnd())
                return; // a message box: answered by the recorder
            if (++ticks > maxTicks) {
                // Ends a ramp that never finishes. The result -7 matches neither IDOK nor
                // IDCANCEL, so the caller's check fails instead of the test hanging.
                dialog.EndDialog(-7);
                return;
            }
            if (eachTick)
                eachTick(ticks);
            // The interval is in minutes and the clock in milliseconds. Advancing after eachTick
            // means that a status published there is already in place when the next step falls
            // due.
            clock.advance(unsigned(dialog.m_nStepInterval) * 60000u);
        });
        const INT_PTR result = dialog.DoModal();
        ionwright::setModalIdleHook(previous);
        return result;
    }
    // Dialogs keep pointers to both objects. As fixture members they outlive the dialogs, which
    // are locals of the test bodies.
    CInstCtlClient client;
    MessageSink parent;
};

} // namespace

TEST_F(MCPTest, RampsInTwoHundredStepsOfFiveVolts) {
    MessageBoxRecorder boxes;
    CMCPConditioningDialog dialog(&client, &parent, "OPERATE_STATUS", kTemplate);
    dialog.SetAutoStartMCPTrue();
    EXPECT_EQ(dialog.GetVoltageStep(), 5);
    int ticksSeen = 0;
    const INT_PTR result = runModal(dialog, [&](int) { ++ticksSeen; });
    EXPECT_EQ(result, IDOK);
    const std::vector<double> v = voltagesWritten();
    ASSERT_EQ(v.size(), 201u); // the start voltage, then one write per tick
    EXPECT_DOUBLE_EQ(v.front(), 1000.0);
    for (size_t i = 1; i < v.size(); ++i)
        ASSERT_DOUBLE_EQ(v[i] - v[i - 1], 5.0) << i;
    EXPECT_DOUBLE_EQ(v.back(), 2000.0);
    // Step messages to the parent wait in the queue, so they must be pumped before counting. There
    // is one for each write, including the start voltage, and the last carries the end voltage.
    ionwright::pumpMessages();
    EXPECT_EQ(parent.count(WM_MCP_CONDITIONING_STEP), 201);
    EXPECT_EQ(parent.received.back().second, WPARAM(2000));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, text(IDS_MCP_COMPLETE));
    EXPECT_GE(ticksSeen, 200);
}

TEST_F(MCPTest, UnevenStepsStopAtTheEndVoltage) {
    MessageBoxRecorder boxes;
    CMCPConditioningDialog dialog(&client, &parent, "OPERATE_STATUS", kTemplate);
    dialog.m_nStartVoltage = 0;
    dialog.m_nEndVoltage = 1000;
    dialog.m_nRampDuration = 7;
    // Seven minutes at two per step count as three whole steps. The third would reach 1002, so it
    // is cut to the end voltage, 1000.
    dialog.m_nStepInterval = 2; // three steps of 334 (333.3 + 0.99)
    dialog.SetAutoStartMCPTrue();
    EXPECT_EQ(runModal(dialog, nullptr), IDOK);
    EXPECT_EQ(voltagesWritten(), (std::vector<double>{0, 334, 668, 1000}));
}

TEST_F(MCPTest, ShortRampsAndTinyStepsStillEnd) {
    // A duration below one interval, and steps that round to nothing, would divide by zero or
    // never reach the end.
    const struct {
        int start, end, duration, interval;
        // The first case has 1 / 60 = 0 whole steps and must still jump to the end in one. In the
        // last, 3 V over 1200 steps truncates to 0 and is raised to 1 V, which gives 100, 101, 102
        // and 103.
        size_t writes;
    } cases[] = {{1000, 2000, 1, 60, 2}, {0, 1, 1200, 1, 2}, {100, 103, 1200, 1, 4}};
    for (const auto& c : cases) {
        MessageBoxRecorder boxes;
        CMCPConditioningDialog dialog(&client, &parent, "OPERATE_STATUS", kTemplate);
        dialog.m_nStartVoltage = c.start;
        dialog.m_nEndVoltage = c.end;
        dialog.m_nRampDuration = c.duration;
        dialog.m_nStepInterval = c.interval;
        dialog.SetAutoStartMCPTrue();
        EXPECT_EQ(runModal(dialog, nullptr), IDOK) << c.duration << "/" << c.interval;
        const std::vector<double> v = voltagesWritten();
        EXPECT_EQ(v.size(), c.writes);
        ASSERT_FALSE(v.empty());
        EXPECT_DOUBLE_EQ(v.back(), c.end);
    }
}

TEST_F(MCPTest, LeavingOperateStopsTheRamp) {
    MessageBoxRecorder boxes;
    CMCPConditioningDialog dialog(&client, &parent, "OPERATE_STATUS", kTemplate);
    dialog.SetAutoStartMCPTrue();
    const INT_PTR result = runModal(dialog, [&](int tick) {
        // By the eleventh idle ten steps have been made, so the voltage is 1000 + 10 * 5 = 1050.
        // The step due next finds the status at 0, writes nothing and ends the ramp, leaving the
        // voltage where it was.
        if (tick == 11)
            publish("OPERATE_STATUS", 0.0);
    });
    EXPECT_EQ(result, IDOK); // a ramp had started
    const std::vector<double> v = voltagesWritten();
    ASSERT_EQ(v.size(), 11u);
    EXPECT_DOUBLE_EQ(v.back(), 1050.0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, text(IDS_MCP_NOT_IN_OPERATE));
}

// With no ramp started the dialog closes with IDCANCEL, whereas a ramp that is interrupted gives
// IDOK. An unknown status symbol brings up two messages, first that the status is missing and then
// that the instrument is not in operate.
TEST_F(MCPTest, RefusesToStartOutsideOperate) {
    const struct {
        const char* symbol;
        double status;
        const char* instrumentName;
        std::vector<UINT> messages;
    } cases[] = {
        {"OPERATE_STATUS", 0.0, nullptr, {IDS_MCP_NOT_IN_OPERATE}},
        // Some instruments show operate as another status value.
        {"OPERATE_STATUS", 1.0, "Tavrin7", {IDS_MCP_NOT_IN_OPERATE}},
        {"OPERATE_STATUS", 1.0, "Orbel-2", {IDS_MCP_NOT_IN_OPERATE}},
        {"NO_SUCH_STATUS", 1.0, nullptr, {IDS_MCP_NO_OPERATE_STATUS, IDS_MCP_NOT_IN_OPERATE}},
    };
    for (const auto& c : cases) {
        publish("OPERATE_STATUS", c.status);
        // The app is not passed to the dialog; creating it is enough for the dialog to find its
        // instrument name.
        CMSApp app;
        if (c.instrumentName)
            app.SetInstrumentName(c.instrumentName);
        MessageBoxRecorder boxes;
        CMCPConditioningDialog dialog(&client, &parent, c.symbol, kTemplate);
        dialog.SetAutoStartMCPTrue();
        EXPECT_EQ(runModal(dialog, nullptr), IDCANCEL) << c.symbol;
        EXPECT_TRUE(voltagesWritten().empty());
        std::vector<std::string> texts, expected;
        for (const auto& b : boxes.shown())
            texts.push_back(b.text);
        for (UINT id : c.messages)
            expected.push_back(text(id));
        EXPECT_EQ(texts, expected);
    }
    // The two named instruments count 5 and 9 as operate, and other names count 1. Adding 0.5 must
    // fail, which shows that the status is compared exactly and not truncated first.
    for (auto [name, value] :
         {std::pair{"Tavrin7", 5.0}, std::pair{"Orbel-2", 9.0}, std::pair{"Other", 1.0}}) {
        CMSApp app;
        app.SetInstrumentName(name);
        publish("OPERATE_STATUS", value);
        CMCPConditioningDialog dialog(&client, &parent, "OPERATE_STATUS", kTemplate);
        EXPECT_TRUE(dialog.InstrumentInOperate()) << name;
        publish("OPERATE_STATUS", value + 0.5);
        EXPECT_FALSE(dialog.InstrumentInOperate()) << name;
    }
}

TEST_F(MCPTest, StartNeedsAStartBelowTheEnd) {
    MessageBoxRecorder boxes;
    CMCPConditioningDialog dialog(&client, &parent, "OPERATE_STATUS", kTemplate);
    // Created modeless, so no modal loop or clock runs and the ramp moves only when the test calls
    // OnTimer.
    ASSERT_TRUE(dialog.Create(kTemplate, &parent));
    dialog.ShowWindow(SW_SHOW);
    CRect shrunk;
    dialog.GetWindowRect(&shrunk);
    EXPECT_FALSE(dialog.GetDlgItem(IDC_MCP_PROGRESS)->IsWindowVisible());
    // Equal voltages are refused too: the start must be strictly below the end.
    dialog.SetDlgItemText(IDC_MCP_START_VOLTAGE, "2000");
    dialog.SetDlgItemText(IDC_MCP_END_VOLTAGE, "2000");
    dialog.OnStartButtonClicked();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, text(IDS_MCP_START_NOT_BELOW_END));
    EXPECT_FALSE(dialog.RampRunning());
    EXPECT_TRUE(voltagesWritten().empty());
    // The dialog grew back to its full height to show where the ramp would be.
    CRect full;
    dialog.GetWindowRect(&full);
    EXPECT_EQ(full.Height(), shrunk.Height() + CMCPConditioningDialog::kShrink);

    dialog.SetDlgItemText(IDC_MCP_START_VOLTAGE, "1500");
    dialog.OnStartButtonClicked();
    EXPECT_TRUE(dialog.RampRunning());
    EXPECT_TRUE(dialog.GetDlgItem(IDC_MCP_PROGRESS)->IsWindowVisible());
    EXPECT_FALSE(dialog.GetDlgItem(IDC_MCP_START_VOLTAGE)->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(IDC_MCP_START)->IsWindowEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(IDC_MCP_ABORT)->IsWindowEnabled());
    auto* progress = static_cast<CProgressCtrl*>(dialog.GetDlgItem(IDC_MCP_PROGRESS));
    // The progress bar counts in volts, not in percent, so its position equals the last voltage
    // written.
    EXPECT_EQ(progress->GetPos(), 1500);
    dialog.OnTimer(CMCPConditioningDialog::kTimerId);
    EXPECT_EQ(progress->GetPos(), 1503); // 500 V in 240 steps: 2.08 + 0.99, truncated
    // Aborting writes nothing more and leaves the voltage at 1503. The result is IDOK because a
    // ramp had started.
    dialog.OnAbortButtonClicked();
    EXPECT_FALSE(dialog.RampRunning());
    EXPECT_EQ(dialog.m_nModalResult, IDOK);
    EXPECT_EQ(voltagesWritten(), (std::vector<double>{1500, 1503}));
    dialog.DestroyWindow();
}

TEST_F(MCPTest, SaveHandsTheFieldsToTheHost) {
    class SavingApp : public CMSApp {
    public:
        void SaveMCPConditioningSettings(CMCPConditioningDialog* d) override {
            // Packs both voltages into one number, so a single comparison checks them: 800 * 10000
            // + 2400 = 8002400. This works while the end voltage stays below 10000.
            saved = d->m_nStartVoltage * 10000 + d->m_nEndVoltage;
        }
        int saved = 0;
    } app;
    CMCPConditioningDialog dialog(&client, &parent, "OPERATE_STATUS", kTemplate);
    ASSERT_TRUE(dialog.Create(kTemplate, &parent));
    dialog.SetDlgItemText(IDC_MCP_START_VOLTAGE, "800");
    dialog.SetDlgItemText(IDC_MCP_END_VOLTAGE, "2400");
    // Saving must first copy the edit controls into the dialog's fields, since the host reads the
    // fields. It gives IDOK without starting a ramp or writing a voltage.
    dialog.OnSaveMCPButtonClicked();
    EXPECT_EQ(app.saved, 8002400);
    EXPECT_EQ(dialog.m_nModalResult, IDOK);
    EXPECT_TRUE(voltagesWritten().empty());
    dialog.DestroyWindow();
}
