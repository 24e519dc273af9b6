/*
 * Checks a tune page against a small scripted dialog and a small simulated instrument, both
 * defined as text below. A test binds controls to instrument symbols through the page's Initialise
 * calls, then drives either end: user changes must arrive as write records, and published values
 * must show in the controls once deliver has run. Three things decide the outcomes: the page's
 * control client, without which nothing is written, the monitor client that carries updates, and
 * the static modified flag, which the fixture clears. The last groups cover the ion mode and model
 * name lookups and the colouring of bit registers from an XML file.
 */
#include "common/TraceCapture.h"
#include "TuneTestSupport.h"
#include "common/Scratch.h"

#include <ionwright/instrument/ParameterModes.h>
#include <ionwright/outside/controls/BitRegisterCtrl.h>
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/GasFlow.h>
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/layout/LineManager.h>
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/tune/LampState.h>
#include <ionwright/tune/RIOUICheckBox.h>
#include <ionwright/tune/TunePage.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

// The tests address these controls by the same literal numbers, so an id changed here must be
// changed there too. The captions are empty because the bindings configure the controls at run
// time. DS_CONTROL and WS_CHILD let the dialog sit inside the fixture's host window.
const char* kScript = R"(
#define IDD_TEST_PAGE 9001
IDD_TEST_PAGE DIALOGEX 0, 0, 300, 160
STYLE DS_SETFONT | DS_CONTROL | WS_CHILD
FONT 8, "MS Shell Dlg"
BEGIN
    LTEXT   "Voltage", 42900, 4, 4, 40, 10
    CONTROL "", 41501, "CSliderCtl", WS_TABSTOP, 50, 4, 150, 18
    CONTROL "", 41502, "CSliderCtl", WS_TABSTOP, 50, 26, 150, 18
    CONTROL "", 43001, "CEditCtl", WS_TABSTOP, 50, 48, 80, 13
    CONTROL "", 43002, "CEditCtl", WS_TABSTOP, 140, 48, 80, 13
    CONTROL "", 42001, "CEditCtl", 0, 50, 66, 80, 13
    CONTROL "", 42002, "CEditCtl", 0, 140, 66, 80, 13
    CONTROL "", 42501, "CLampCtl", 0, 230, 66, 12, 12
    CONTROL "", 42502, "CLampCtl", 0, 250, 66, 12, 12
    CONTROL "", 42510, "CGasFlow", 0, 50, 84, 80, 12
    CONTROL "", 42530, "CBitRegisterCtrl", 0, 50, 100, 120, 12
    CONTROL "", 42531, "CBitRegisterCtrl", 0, 50, 116, 120, 12
    PUSHBUTTON "Go", 40501, 180, 84, 40, 14
    CONTROL "On", 41001, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 180, 104, 40, 12
END
)";

// Values here are the starting points the tests rely on: a slider bound to VOLTAGE_SETTING opens
// at 4, an edit control on FLOW_SETTING at 20, and BOARD_STATUS at 5. WIDE_LIMITS is bound to no
// control; it only lends its range of 0 to 1000 to others.
const char* kInstrument = R"(
[instrument]
name = Page bench
ion_mode = 0
polarity = positive
[setting VOLTAGE_SETTING]
id = 1
name = Voltage
limits = -10, 10
value = 4
[readback VOLTAGE_READBACK]
id = 2
name = Voltage
limits = -10, 10
follows = VOLTAGE_SETTING
[setting WIDE_LIMITS]
id = 3
limits = 0, 1000
value = 0
[setting FLOW_SETTING]
id = 4
limits = 0, 50
value = 20
[readback FLOW_READBACK]
id = 5
limits = 0, 50
follows = FLOW_SETTING
ion_mode_specific = no
[status STATE_STATUS]
id = 6
value = 1
message.0 = Idle
message.1 = Busy
[status BOARD_STATUS]
id = 7
value = 5
[command GO_COMMAND]
id = 8
name = Go
[command ON_COMMAND]
id = 9
[command OFF_COMMAND]
id = 10
)";

// The static local makes the load happen once per process, however many tests ask for it. A failed
// load is remembered as well, so later tests stop at the assertion without trying again.
void loadScript() {
    static const bool loaded = [] {
        std::string error;
        const bool ok =
            ionwright::loadResourceScript(iwtest::scratch().write("page.rc", kScript), &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    ASSERT_TRUE(loaded);
}

// A page that binds nothing itself; each test binds what it needs.
class TestPage : public CTunePage {
public:
    TestPage() : CTunePage(9001) {}
    using CTunePage::AddBinding;
    // Counts the calls, so that a test can tell a single initialisation from a repeated one.
    int initialised = 0;
    void Initialise() override { ++initialised; }
};

// Gives each test a freshly created page inside a plain popup window. The application holds both
// clients, but the page starts without a control client, so tests that expect writes must call
// SetInstCtlClient themselves.
class TunePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog template and the instrument have to be in place before the page is created,
        // since the page is built from resource 9001 and the tests look symbols up straight away.
        loadScript();
        loadInstrument(kInstrument);
        app.SetInstCtlClient(&ctl);
        app.SetInstMonClient(&mon);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 640, 400, nullptr, nullptr));
        ASSERT_TRUE(page.Create(9001, &host));
        // The flag is static and would otherwise carry over from the previous test.
        CTunePage::m_bModified = 0;
    }
    void TearDown() override {
        // The child goes before its parent, because destroying the host first would take the
        // page's window with it.
        page.DestroyWindow();
        host.DestroyWindow();
    }
    // Null when the id is absent or belongs to another control class, as with edit below.
    CSliderCtl* slider(int id) { return dynamic_cast<CSliderCtl*>(page.GetDlgItem(id)); }
    CEditCtl* edit(int id) { return dynamic_cast<CEditCtl*>(page.GetDlgItem(id)); }
    // Lets the instrument move and the bindings hear of it.
    void deliver() {
        // Pumping comes first so that pending messages are handled before the monitor passes its
        // updates to the bindings.
        ionwright::pumpMessages();
        mon.ProcessUpdates();
    }

    // Members are destroyed in reverse order, so the page and its bindings go while the monitor
    // client they registered with still exists. Keep the page last.
    CMSApp app;
    CInstCtlClient ctl;
    CInstMonClient mon;
    CWnd host;
    TestPage page;
};

} // namespace

TEST_F(TunePageTest, InitialisesOnceFromItsDialog) {
    EXPECT_EQ(page.initialised, 1);
    EXPECT_TRUE(page.ControlsActive());
    EXPECT_EQ(page.GetModificationSwitch(), 1);
    // The application does have a control client by now; the page does not pick it up by itself.
    EXPECT_EQ(page.GetInstCtlClient(), nullptr);
    ASSERT_NE(page.GetLineManager(), nullptr);
    EXPECT_EQ(page.GetLineManager()->GetWindow(), &page);
}

// Covers the form that is handed its monitor client and reports success as 1 or 0. The one
// successful call sets precision, step, range, value and readback display together.
TEST_F(TunePageTest, MonitorClientSliderBindsAndConfigures) {
    EXPECT_EQ(page.InitialiseSliderControl(&mon, 41501, "VOLTAGE_SETTING", "VOLTAGE_READBACK",
                                           "WIDE_LIMITS", 2, 0.25f, POLARITY_RELATION_0, 0, TRUE),
              1);
    CSliderCtl* s = slider(41501);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetDecimalPlaces(), 2);
    // The single step argument of 0.25 sets both the fine increment and the quantisation.
    EXPECT_DOUBLE_EQ(s->GetFineIncrement(), 0.25);
    EXPECT_DOUBLE_EQ(s->GetQuantisation(), 0.25);
    EXPECT_DOUBLE_EQ(s->GetRangeMax(), 1000.0); // from the limits symbol
    // The value comes from the instrument at binding time, with no update delivered yet.
    EXPECT_DOUBLE_EQ(s->GetValue(), 4.0);
    EXPECT_EQ(s->GetReadbackState(), READBACK_STATE_SHOWN);
    ASSERT_EQ(page.GetControlProperties().GetSize(), 1);
    const sControlPropertiesStruct& p = page.GetControlProperties()[0];
    EXPECT_EQ(p.m_nControlId, 41501);
    EXPECT_EQ(p.m_bReadback, 1);
    EXPECT_EQ(p.m_bKeepEnabled, 1);
    EXPECT_EQ(page.GetBindingCount(), 1);
    // One entry stands for the whole slider, although it names a setting and a readback.
    EXPECT_EQ(mon.GetUpdateTable().GetCount(), 1);

    // Refusals: no control, no setting, an unknown limits symbol leaves the range alone.
    EXPECT_EQ(page.InitialiseSliderControl(&mon, 41999, "VOLTAGE_SETTING", nullptr, nullptr, 0,
                                           1.0f, POLARITY_RELATION_0, 0, FALSE),
              0);
    EXPECT_EQ(page.InitialiseSliderControl(&mon, 41502, "NO_SUCH", nullptr, nullptr, 0, 1.0f,
                                           POLARITY_RELATION_0, 0, FALSE),
              0);
    EXPECT_EQ(page.InitialiseSliderControl(&mon, 41502, "VOLTAGE_SETTING", nullptr, "NO_SUCH", 0,
                                           1.0f, POLARITY_RELATION_0, 2, FALSE),
              1);
    EXPECT_DOUBLE_EQ(slider(41502)->GetRangeMin(), 0.0); // magnitudes of -10..10
    EXPECT_DOUBLE_EQ(slider(41502)->GetRangeMax(), 10.0);
    EXPECT_EQ(page.GetControlProperties()[1].m_bReadback, 0);
    // Four calls were made, two were refused, and the refused ones added no binding.
    EXPECT_EQ(page.GetBindingCount(), 2);
}

// The plain forms take no monitor client and return no result, so their outcome has to be read
// from the page's records: the control properties show what was configured and the binding count
// shows what was really connected.
TEST_F(TunePageTest, PlainFormsNeedTheHostApplication) {
    {
        CWinApp other; // not a CMSApp: the plain forms do nothing
        app.SetInstMonClient(nullptr);
    }
    // With the host's client gone the plain slider form creates nothing at all.
    page.InitialiseSliderControl(41501, "VOLTAGE_SETTING", "VOLTAGE_READBACK", nullptr, TRUE, FALSE,
                                 3, 0.5f, POLARITY_RELATION_0);
    // Not even the properties record is made, in contrast to the missing setting below.
    EXPECT_EQ(page.GetControlProperties().GetSize(), 0);
    app.SetInstMonClient(&mon);
    // A missing setting still configures the control and records its given flags.
    page.InitialiseSliderControl(41501, "NO_SUCH", nullptr, nullptr, TRUE, TRUE, 3, 0.5f,
                                 POLARITY_RELATION_0);
    // The control is configured and recorded but not connected, so the two counts differ: one
    // record, no binding.
    EXPECT_EQ(page.GetBindingCount(), 0);
    ASSERT_EQ(page.GetControlProperties().GetSize(), 1);
    // No readback symbol was passed, so this 1 comes from the flag alone.
    EXPECT_EQ(page.GetControlProperties()[0].m_bReadback, 1);
    EXPECT_EQ(slider(41501)->GetDecimalPlaces(), 3);
    EXPECT_DOUBLE_EQ(slider(41501)->GetFineIncrement(), 0.5);

    page.InitialiseEditControl(43001, "FLOW_SETTING", "FLOW_READBACK", "WIDE_LIMITS", FALSE, FALSE,
                               1, POLARITY_RELATION_0);
    EXPECT_EQ(edit(43001)->GetDecimalPlaces(), 1);
    // The limits symbol wins over the setting's own range, which ends at 50.
    EXPECT_DOUBLE_EQ(edit(43001)->GetLimitMax(), 1000.0);
    EXPECT_DOUBLE_EQ(edit(43001)->GetValue(), 20.0);
    EXPECT_EQ(page.GetControlProperties()[1].m_bReadback, 0); // the flag given, not the symbol
    // This form has no limits symbol and one flag fewer. With no readback flag to copy, the record
    // shows 1 for a call that names a readback.
    page.InitialiseEditControl(43002, "FLOW_SETTING", "FLOW_READBACK", FALSE, 0,
                               POLARITY_RELATION_0);
    EXPECT_EQ(page.GetControlProperties()[2].m_bReadback, 1);
    // These are the two edit controls; the slider with the missing setting is still unbound.
    EXPECT_EQ(page.GetBindingCount(), 2);
}

// Takes a change from control to write record in three situations: without a control client, with
// one, and with the modification switch off. Writing and counting are independent, and each can
// happen without the other.
TEST_F(TunePageTest, SliderAndEditChangesAreWrittenAndMarkThePageModified) {
    page.InitialiseSliderControl(&mon, 41501, "VOLTAGE_SETTING", "VOLTAGE_READBACK", nullptr, 1,
                                 0.1f, POLARITY_RELATION_3, 0, FALSE);
    page.InitialiseEditControl(&mon, 43001, "FLOW_SETTING", "FLOW_READBACK", nullptr, 1,
                               POLARITY_RELATION_0, 0, FALSE);
    // Empties the log, so that the next call returns only what was written after this point.
    takeWrites();
    // Without a control client nothing is written, yet the change counts.
    ASSERT_TRUE(slider(41501)->SetValueFromUser(-2.5) || slider(41501)->SetValueFromUser(2.5));
    // The change above stops at the first of the two values the slider accepts, so whichever sign
    // suits the polarity relation is enough.
    EXPECT_TRUE(takeWrites().empty());
    EXPECT_EQ(CTunePage::m_bModified, 1);

    CTunePage::m_bModified = 0;
    page.SetInstCtlClient(&ctl);
    slider(41501)->SetValueFromUser(6.0);
    auto writes = takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].symbol, "VOLTAGE_SETTING");
    // The slider's write carries its polarity relation along with the value, so the requested
    // number is checked here and the relation separately.
    EXPECT_EQ(writes[0].kind, ionwright::WriteRecord::Polarity);
    EXPECT_EQ(writes[0].relation, 3);
    EXPECT_NEAR(writes[0].requested, 6.0, 1e-6);
    EXPECT_EQ(CTunePage::m_bModified, 1);

    edit(43001)->TypeText("33.5");
    // Text typed into the control is taken as a value when it is committed. 33.5 lies within the
    // setting's range of 0 to 50, so it is applied unchanged.
    ASSERT_TRUE(edit(43001)->CommitText());
    writes = takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].symbol, "FLOW_SETTING");
    EXPECT_DOUBLE_EQ(writes[0].applied, 33.5);

    // The switch off: changes are written but not counted.
    CTunePage::m_bModified = 0;
    page.SetModificationSwitch(0);
    slider(41501)->SetValueFromUser(7.0);
    // Taking the record both proves the write and leaves the log empty.
    EXPECT_EQ(takeWrites().size(), 1u);
    EXPECT_EQ(CTunePage::m_bModified, 0);
}

// Binds the same slider twice with different ion modes. The map holds one mode per control id, and
// a change must produce one write for the later mode, not one for each call.
TEST_F(TunePageTest, IonModeSlidersWriteTheirModesValue) {
    page.SetInstCtlClient(&ctl);
    page.InitialiseSliderControl(41501, "VOLTAGE_SETTING", "VOLTAGE_READBACK", nullptr, TRUE, FALSE,
                                 1, 0.5f, POLARITY_RELATION_1, ION_MODE_API);
    page.InitialiseSliderControl(41501, "VOLTAGE_SETTING", "VOLTAGE_READBACK", nullptr, TRUE, FALSE,
                                 1, 0.5f, POLARITY_RELATION_1, ION_MODE_ES);
    ASSERT_EQ(page.GetIonModeMap().size(), 1u);
    EXPECT_EQ(page.GetIonModeMap().at(41501), ION_MODE_ES); // the later call replaces
    // Drops anything logged during setup, so the count below covers the user's change alone.
    takeWrites();
    slider(41501)->SetValueFromUser(3.0);
    const auto writes = takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].kind, ionwright::WriteRecord::IonModeSetting);
    EXPECT_EQ(writes[0].ionMode, int(ION_MODE_ES));
    EXPECT_EQ(writes[0].relation, 1);
    EXPECT_DOUBLE_EQ(writes[0].requested, 3.0);
}

TEST_F(TunePageTest, CommandButtonsAndCheckBoxesWriteTheirCommands) {
    page.SetInstCtlClient(&ctl);
    // A push button has no binding object: the page finds the command to write in the window's
    // user data, which must hold the property handle.
    CWnd* go = page.GetDlgItem(40501);
    ::SetWindowLongPtr(go->GetSafeHwnd(), GWLP_USERDATA,
                       LONG_PTR(getPropertyHandleFromSymbol("GO_COMMAND")));
    auto* box = dynamic_cast<CButton*>(page.GetDlgItem(41001));
    ASSERT_NE(box, nullptr);
    // The check box needs two handles, one for each direction. The new object is passed straight
    // to the page, and the test keeps no pointer to it.
    page.AddBinding(new CRIOUICheckBox(box, &page, getPropertyHandleFromSymbol("ON_COMMAND"),
                                       getPropertyHandleFromSymbol("OFF_COMMAND"), 0));
    takeWrites();
    // Only notifies the page, so the box's check state has to be set beforehand to choose between
    // the on and off commands.
    auto click = [&](int id) {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         LPARAM(page.GetDlgItem(id)->GetSafeHwnd()));
    };
    click(40501);
    box->SetCheck(BST_CHECKED);
    click(41001);
    box->SetCheck(BST_UNCHECKED);
    click(41001);
    std::vector<std::string> symbols;
    for (const auto& w : takeWrites()) {
        EXPECT_EQ(w.kind, ionwright::WriteRecord::Command);
        symbols.push_back(w.symbol);
    }
    EXPECT_EQ(symbols, (std::vector<std::string>{"GO_COMMAND", "ON_COMMAND", "OFF_COMMAND"}));
    // Commands count as modifications too, not just changed settings.
    EXPECT_EQ(CTunePage::m_bModified, 1);
    // A button without a command writes nothing.
    ::SetWindowLongPtr(go->GetSafeHwnd(), GWLP_USERDATA, 0);
    click(40501);
    EXPECT_TRUE(takeWrites().empty());
}

// Three controls show how the recorded flags steer page-wide calls: 41501 and 43001 have a
// readback and may be disabled, while 41502 has no readback and is marked to stay enabled.
TEST_F(TunePageTest, EnablingReadbackStatesAndLimitsFollowTheControlProperties) {
    page.InitialiseSliderControl(&mon, 41501, "VOLTAGE_SETTING", "VOLTAGE_READBACK", nullptr, 0,
                                 1.0f, POLARITY_RELATION_0, 0, FALSE);
    page.InitialiseSliderControl(&mon, 41502, "VOLTAGE_SETTING", nullptr, nullptr, 0, 1.0f,
                                 POLARITY_RELATION_0, 0, TRUE);
    page.InitialiseEditControl(&mon, 43001, "FLOW_SETTING", "FLOW_READBACK", nullptr, 0,
                               POLARITY_RELATION_0, 0, FALSE);
    // Argument 2 is the case to watch: it enables the controls but leaves the page reporting them
    // as not active. The closing 0 shows that disabling works again from that state.
    const struct {
        int argument;
        bool enabled, active;
    } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        page.EnableControls(c.argument);
        EXPECT_EQ(bool(slider(41501)->IsWindowEnabled()), c.enabled) << c.argument;
        EXPECT_EQ(bool(edit(43001)->IsWindowEnabled()), c.enabled) << c.argument;
        EXPECT_TRUE(slider(41502)->IsWindowEnabled()) << "keep-enabled";
        EXPECT_EQ(bool(page.ControlsActive()), c.active) << c.argument;
    }
    page.SetReadbackState(READBACK_STATE_NONE);
    EXPECT_EQ(slider(41501)->GetReadbackState(), READBACK_STATE_NONE);
    EXPECT_EQ(edit(43001)->GetReadbackState(), READBACK_STATE_NONE);
    // Gives the slider without a readback a state of its own, so that the next page-wide call
    // would be noticed if it touched it.
    slider(41502)->SetReadbackState(READBACK_STATE_DISPLAY);
    page.SetReadbackState(READBACK_STATE_SHOWN);
    EXPECT_EQ(slider(41501)->GetReadbackState(), READBACK_STATE_SHOWN);
    EXPECT_EQ(slider(41502)->GetReadbackState(), READBACK_STATE_DISPLAY); // no readback
    page.SetSliderLimits(41502, -3.0, 3.0);
    EXPECT_DOUBLE_EQ(slider(41502)->GetRangeMin(), -3.0);
    EXPECT_DOUBLE_EQ(slider(41501)->GetRangeMin(), -10.0); // another id: untouched
    page.SetSliderLimits(42001, -3.0, 3.0);                // not a setting control: nothing
    // Takes the slider and its label by separate ids and disables both in one call.
    page.EnableSliderAndOrLabel(41501, 42900, FALSE);
    EXPECT_FALSE(slider(41501)->IsWindowEnabled());
    EXPECT_FALSE(page.GetDlgItem(42900)->IsWindowEnabled());
}

// Binds one control of each display kind, publishes new values and checks how each turns a number
// into text, position, colour or bits.
TEST_F(TunePageTest, DisplayBindingsFollowTheInstrument) {
    page.InitialiseReadbackControl(&mon, 42001, "VOLTAGE_READBACK", 2, POLARITY_RELATION_0, 0,
                                   "the voltage");
    // The final 2 selects the hexadecimal format checked further down.
    page.InitialiseReadbackControl(42002, "BOARD_STATUS", 0, POLARITY_RELATION_0, nullptr, 2);
    page.InitialiseGasFlowControl(&mon, 42510, "FLOW_READBACK", 1);
    page.InitialiseLampControl(42501, "STATE_STATUS");
    CLampStateControl bands;
    bands.m_ErrorColour = RGB(1, 1, 1);
    // The bands meet at 5.0. A voltage of 7.25 falls into the second one, so the lamp has to take
    // its colour, RGB(200, 0, 0).
    bands.m_States.Add({0.0, 5.0, RGB(0, 200, 0)});
    bands.m_States.Add({5.0, 10.0, RGB(200, 0, 0)});
    page.InitialiseLampControl(42502, "VOLTAGE_READBACK", bands);
    page.SetupBitRegister(42530, "BOARD_STATUS", false);
    // Two readbacks, one gas flow, two lamps and one bit register, each with its own binding.
    EXPECT_EQ(page.GetBindingCount(), 6);
    EXPECT_STREQ(edit(42001)->GetToolTip(), "the voltage");
    EXPECT_EQ(edit(42001)->GetReadbackState(), READBACK_STATE_DISPLAY);
    EXPECT_EQ(edit(42002)->GetReadbackFormat(), CEditCtl::READBACK_HEXADECIMAL);
    auto* bits = dynamic_cast<CBitRegisterCtrl*>(page.GetDlgItem(42530));
    // The register already shows the instrument's starting value, before any update is delivered.
    EXPECT_EQ(bits->GetState(), 5);
    EXPECT_FALSE(bits->IsBorderShown());
    EXPECT_EQ(page.GetBitRegisterId("BOARD_STATUS"), 42530u);

    page.SetInstCtlClient(&ctl);
    // The readback follows this setting, so the setting is moved to the same value that is
    // published for the readback on the next line.
    ctl.RioSettingPropertyWriteRemote(getPropertyHandleFromSymbol("VOLTAGE_SETTING"), 7.25);
    publish("VOLTAGE_READBACK", 7.25);
    publish("FLOW_READBACK", 12.5);
    publish("STATE_STATUS", 0);
    publish("BOARD_STATUS", 0x12);
    // Published values reach the controls only through this step.
    deliver();
    EXPECT_STREQ(edit(42001)->GetReadbackText(), "7.25");
    auto* flow = dynamic_cast<CGasFlow*>(page.GetDlgItem(42510));
    // With one decimal place the position counts tenths: 12.5 becomes 125.
    EXPECT_EQ(flow->GetScrollPos(), 125);
    EXPECT_STREQ(flow->GetFlowText(), "12.5");
    EXPECT_EQ(dynamic_cast<CLampCtl*>(page.GetDlgItem(42501))->GetState(), 0);
    EXPECT_EQ(dynamic_cast<CLampCtl*>(page.GetDlgItem(42502))->GetColour(), RGB(200, 0, 0));
    EXPECT_EQ(bits->GetState(), 0x12);
}

// The settings are changed behind the page's back, and the page is then told to catch up.
TEST_F(TunePageTest, UpdateWithLastTransferValuesRefreshesTheSettings) {
    page.InitialiseSliderControl(&mon, 41501, "VOLTAGE_SETTING", nullptr, nullptr, 1, 0.5f,
                                 POLARITY_RELATION_0, 0, FALSE);
    page.InitialiseEditControl(&mon, 43001, "FLOW_SETTING", nullptr, nullptr, 1,
                               POLARITY_RELATION_0, 0, FALSE);
    // Another process's client changes both settings.
    CInstCtlClient other;
    other.RioSettingPropertyWriteRemote(getPropertyHandleFromSymbol("VOLTAGE_SETTING"), -6.0);
    other.RioSettingPropertyWriteRemote(getPropertyHandleFromSymbol("FLOW_SETTING"), 44.0);
    // No update is delivered in this test, so the new values come from the last transferred values
    // that this call reads.
    page.UpdateWithLastTransferValues();
    EXPECT_DOUBLE_EQ(slider(41501)->GetValue(), -6.0);
    EXPECT_DOUBLE_EQ(edit(43001)->GetValue(), 44.0);
}

// Checks that a page takes its registrations with it when it goes. Entries left behind would have
// the shared monitor calling into bindings of a page that no longer exists.
TEST_F(TunePageTest, BindingsLeaveTheMonitorWithThePage) {
    {
        TestPage second;
        ASSERT_TRUE(second.Create(9001, &host));
        second.InitialiseSliderControl(&mon, 41501, "VOLTAGE_SETTING", "VOLTAGE_READBACK", nullptr,
                                       0, 1.0f, POLARITY_RELATION_0, 0, FALSE);
        second.InitialiseReadbackControl(&mon, 42001, "VOLTAGE_READBACK", 2, POLARITY_RELATION_0, 0,
                                         nullptr);
        int calls = 0;
        second.InitialiseRIOUpdateCallback(0, "STATE_STATUS", [&] { ++calls; });
        second.InitialiseRIOUpdateCallback(0, "GO_COMMAND", [&] { ++calls; }); // none results
        // The count includes the callback on GO_COMMAND. A command returns no result to watch, so
        // the monitor's table below has one entry fewer, 3 against 4.
        EXPECT_EQ(second.GetBindingCount(), 4);
        EXPECT_EQ(mon.GetUpdateTable().GetCount(), 3);
        publish("STATE_STATUS", 0);
        deliver();
        EXPECT_EQ(calls, 1);
        // The window goes first and the page object follows at the end of the block; the table is
        // checked after both.
        second.DestroyWindow();
    }
    // The fixture's own page bound nothing, so the table must be completely empty.
    EXPECT_EQ(mon.GetUpdateTable().GetCount(), 0);
}

// Maps an ion mode and a polarity to a parameter mode. Most rows give a different number for each
// polarity, mode 8 gives 16 for both, and -1 marks modes with no counterpart, including values
// outside the table such as -1 itself.
TEST(TunePageModes, ParameterModesOfIonModes) {
    const struct {
        int mode, positive, negative;
    } cases[] = {{0, 0, 1},    {1, 2, 3},    {2, 4, 5},    {3, 6, 7},    {4, 10, 11},
                 {5, 8, 9},    {6, -1, -1},  {7, -1, -1},  {8, 16, 16},  {9, 14, 15},
                 {10, 17, 18}, {11, 21, 22}, {12, -1, -1}, {16, -1, -1}, {-1, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CTunePage::GetMode(InstrumentIonMode(c.mode), 1), c.positive) << c.mode;
        EXPECT_EQ(CTunePage::GetMode(InstrumentIonMode(c.mode), 0), c.negative) << c.mode;
    }
    // Polarity is treated as a truth value: 7 counts as positive just as 1 does.
    EXPECT_EQ(CTunePage::GetMode(ION_MODE_ES, 7), PARAM_MODE_ES_POSITIVE);
}

TEST(TunePageModes, InstrumentModelNames) {
    EXPECT_STREQ(CTunePage::GetInstrumentName(0), "Unprogrammed");
    // Collecting the names in a set shows that the seven codes have seven different names, which
    // the checks inside the loop alone would not.
    std::set<std::string> names;
    for (int code = 1; code <= 7; ++code) {
        const CString name = CTunePage::GetInstrumentName(code);
        EXPECT_FALSE(name.IsEmpty());
        EXPECT_STRNE(name, "Unknown");
        EXPECT_STRNE(name, "Unprogrammed");
        names.insert(name.str());
    }
    EXPECT_EQ(names.size(), 7u);
    // Tries both neighbours of the valid range as well as extreme values, since a lookup that used
    // the code as an index unchecked would fail here.
    for (int code : {-1, 8, 1000, INT32_MIN})
        EXPECT_STREQ(CTunePage::GetInstrumentName(code), "Unknown") << code;
}

// Feeds the page a file that mixes good entries with bad ones. Good lamps must colour the register
// that SetupBitRegister recorded under the status name, and bad ones must be passed over without
// stopping the rest.
TEST_F(TunePageTest, BoardStatusesColourTheRegisteredRegisters) {
    page.SetupBitRegister(42530, "BOARD_STATUS", true);
    page.SetupBitRegister(42531, nullptr, true); // registered under no symbol, bound to nothing
    auto* bits = dynamic_cast<CBitRegisterCtrl*>(page.GetDlgItem(42530));
    auto* other = dynamic_cast<CBitRegisterCtrl*>(page.GetDlgItem(42531));
    // Hidden on purpose, so that the style check below can show that reading the file makes the
    // register visible.
    bits->ShowWindow(SW_HIDE);
    // Remembered so that the register without a symbol can be shown to stay as it was.
    const COLORREF untouched = other->GetStateColour(0, 1);
    // Order matters in this text: a BitLamp applies to the BitRegister that encloses it. The first
    // lamp stands before any register and the last belongs to a status nobody registered, so
    // neither has a control to colour.
    const std::string path = iwtest::scratch().write("board.xml", R"(<Board>
  <BitLamp bit="0" state="1" colour="red" tooltip="no register yet"/>
  <BitRegister status="BOARD_STATUS">
    <BitLamp bit="0" state="1" colour="bright_green" tooltip="Locked"/>
    <BitLamp bit="2" state="0" colour="10,20,30" tooltip="Cold"/>
    <BitLamp bit="-1" state="1" colour="red" tooltip="bad bit"/>
    <BitLamp bit="40" state="0" colour="red" tooltip="past the register"/>
    <BitLamp bit="1" state="7" colour="red" tooltip="bad state"/>
  </BitRegister>
  <BitRegister status="UNKNOWN"><BitLamp bit="0" state="1" colour="blue"/></BitRegister>
</Board>)");
    TraceCapture trace;
    page.ReadXMLBoardStatuses(path.c_str());
    // Colours can be given by name or as three decimal numbers; this lamp uses the first form and
    // bit 2 the second.
    EXPECT_EQ(bits->GetStateColour(0, 1), RGB(0, 255, 0));
    EXPECT_STREQ(bits->GetTooltipText(0, 1), "Locked");
    EXPECT_EQ(bits->GetStateColour(2, 0), RGB(10, 20, 30));
    EXPECT_STREQ(bits->GetTooltipText(2, 0), "Cold");
    EXPECT_NE(bits->GetStateColour(1, 1), RGB(225, 87, 133));
    // The lamp for bit 40 did not enlarge the register.
    EXPECT_EQ(bits->GetNumberOfBits(), 8);
    EXPECT_TRUE(bits->IsWindowVisible() || !page.IsWindowVisible());
    // Reads the control's own style bit, because IsWindowVisible also depends on the parent
    // windows, and the fixture never shows its host.
    EXPECT_EQ(bits->GetStyle() & WS_VISIBLE, DWORD(WS_VISIBLE));
    EXPECT_EQ(other->GetStateColour(0, 1), untouched);
    EXPECT_EQ(page.GetCurrentBitRegister(), 0u); // the unknown register came last
    EXPECT_TRUE(trace.contains("No resource id for bit with tooltip no register yet"));
    EXPECT_TRUE(trace.contains("No resource id for bit with tooltip "));
    // A file that is not XML changes nothing.
    std::ofstream(path) << "<Board><BitRegister status=\"BOARD_STATUS\"><BitLamp bit=\"3\"";
    // The temporary stream above closes at the end of its statement, so the shortened text is on
    // disk before it is read.
    page.ReadXMLBoardStatuses(path.c_str());
    // Bit 3 appears in the broken file, yet it keeps the default colour: nothing is applied from a
    // file that fails to load.
    EXPECT_EQ(bits->GetStateColour(3, 1), CBitRegisterCtrl::kDefaultOn);
    EXPECT_TRUE(trace.contains("Failed to load xml file " + path));
}
