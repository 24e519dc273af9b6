// Property-bound controls on the simulated instrument: set-up from the setting, readbacks and
// statuses reaching the controls, user-data records, and a slider drag writing the setting.
#include "common/ControlsTestSupport.h"

#include <ionwright/outside/controls/BitRegisterCtrl.h>
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/GasFlow.h>
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/layout/LineManager.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Button.h>
#include <ionwright/platform/windows/core/Input.h>
#include <ionwright/platform/windows/framework/Static.h>
#include <ionwright/platform/windows/framework/StatusBar.h>
#include <ionwright/tune/Pressure.h>
#include <ionwright/tune/RIOUICheckBox.h>
#include <ionwright/tune/RIOUIDial.h>
#include <ionwright/tune/RIOUIEditCtl.h>
#include <ionwright/tune/RIOUIGasFlow.h>
#include <ionwright/tune/RIOUIGeneral.h>
#include <ionwright/tune/RIOUILampReadback.h>
#include <ionwright/tune/RIOUIReadback.h>
#include <ionwright/tune/RIOUISlider.h>
#include <ionwright/tune/RIOUIStatus.h>
#include <ionwright/tune/RIOUpdateCallback.h>

#include <cmath>

using namespace ionwright;

namespace {

// Describes the simulated instrument that the tests bind controls to; they look properties up by
// the symbol in the section header, while labels and messages show the name. The numbers are
// picked up again in the expectations: HV's limits span zero, NEG's are wholly negative, CONE's
// value 250 is not its midpoint 300, and the ids are added to a base to give control ids. Changing
// a limit, value, id or message here means changing the tests that rely on it. In most tests a
// value is published, delivered to the bindings, and then read from the control.
const char* kInstrument = R"(
[instrument]
name = BindingTest
ion_mode = 0
[setting HV]
id = 11
name = High Voltage
limits = -10, 10
value = 3
[readback HV_RB]
id = 12
name = High Voltage
limits = -10, 10
[setting NEG]
id = 13
name = Deflector
limits = -10, -2
value = -4
[setting CONE]
id = 14
name = Cone
limits = 200, 400
value = 250
[readback FLOW_RB]
id = 21
name = Cone Gas
limits = 0, 300
value = 50
[readback GAUGE_RB]
id = 22
name = Backing Pirani
limits = 0, 11
[status GAUGE_ST]
id = 23
[gauge BACKING]
id = 1
kind = pirani
readback = GAUGE_RB
status = GAUGE_ST
pressure = 2
target = 2
[status VAC_ST]
id = 31
name = Vacuum
value = 0
message.0 = Vacuum ready,1,0,1
message.1 = Pumping,2
message.2 =
[status BOARD]
id = 32
name = Board
value = 0x2F
[command PUMP_ON]
id = 41
name = Pumps On
[command PUMP_OFF]
id = 42
name = Pumps Off
)";

// A page as the tune pages are: a slider's change is written through its user-data record.
class PageWindow : public iwtest::RecordingParent {
public:
    // Set by the fixture once the page exists. While it is null, changes are still recorded but
    // not written.
    CInstCtlClient* client = nullptr;
    // The notification carries just the control's window, so the property to write comes from the
    // record that CRIOUISlider attached to the slider. That record goes when the binding does,
    // hence the null check: a slider that has outlived its binding writes nothing.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == SLN_VALUECHANGED && client) {
            CWnd* control = CWnd::FromHandle(HWND(lParam));
            auto* slider = dynamic_cast<CSliderCtl*>(control);
            RIOUISettingData* data = settingDataOf(control);
            if (slider && data)
                client->RioSettingPolarityWriteRemote(data->m_hSetting, slider->GetValue(),
                                                      data->m_Polarity);
        }
        // The message goes on to the base even after a write, because page.count() in the drag
        // test depends on the base having recorded it.
        return iwtest::RecordingParent::OnCommand(wParam, lParam);
    }
};

// Members are destroyed in reverse order, so owned, declared after page, deletes the controls
// while their parent page still exists. Keep that order when adding members.
class BindingTest : public iwtest::InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        // The instrument must be running before a test body asks for tag(), since the symbols come
        // from this text.
        startInstrument(kInstrument);
        ASSERT_TRUE(page.CreateTopLevel(800, 600));
        page.client = &ctl;
    }
    // Makes a control of type T on the page and returns a plain pointer that stays valid until the
    // fixture goes; do not delete it. The control is handed to owned before its window is made, so
    // it is freed even if that fails. The check is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    template <class T> T* child(UINT id, CRect rect = CRect(10, 10, 250, 40)) {
        auto* c = new T;
        owned.emplace_back(c);
        EXPECT_TRUE(iwtest::makeChild(*c, page, id, rect));
        return c;
    }
    PageWindow page;
    std::vector<std::unique_ptr<CWnd>> owned;
};

// A host's dial conversion: the relay Pirani curve.
class RelayDial : public CRIOUIDial {
public:
    using CRIOUIDial::CRIOUIDial;
    // The dial test expects the base-10 logarithm of this result: a reading of 100 gives 10^(1 -
    // 2) = 0.1 here and shows as -1.
    double CalculatePressure(double value) override { return std::pow(10.0, 1 - 0.02 * value); }
};

} // namespace

TEST_F(BindingTest, SliderSetUpFromTheSetting) {
    // With magnitudes, limits that span zero start at 0, so -10..10 becomes 0..10, while -10..-2
    // is turned round into 2..10. The value is not converted along with the limits. For CONE the
    // kept midpoint is (200 + 400) / 2 = 300, where the setting holds 250.
    struct Case {
        const char* setting;
        DWORD flags;
        double min, max, value;
    } cases[] = {
        {"HV", 0, -10, 10, 3},
        {"HV", RIOUI_USE_MAGNITUDES, 0, 10, 3},
        {"NEG", RIOUI_USE_MAGNITUDES, 2, 10, -4}, // the value as it stands, outside the range
        {"CONE", RIOUI_KEEP_SLIDER_VALUE, 200, 400, 300}, // keeps the midpoint
        {"CONE", RIOUI_KEEP_SLIDER_VALUE | RIOUI_USE_MAGNITUDES, 200, 400, 300},
    };
    UINT id = 41500;
    for (const auto& c : cases) {
        auto* slider = child<CSliderCtl>(++id);
        // Each pass has its own binding, which ends with the pass, while the slider stays on the
        // page. The null first tag leaves the binding without a readback.
        CRIOUISlider binding(&mon, &page, nullptr, tag(c.setting));
        ASSERT_EQ(binding.Create(tag(c.setting), slider, POLARITY_RELATION_1, c.flags), 1);
        EXPECT_EQ(slider->GetRangeMin(), c.min) << c.setting << " " << c.flags;
        EXPECT_EQ(slider->GetRangeMax(), c.max) << c.setting << " " << c.flags;
        EXPECT_EQ(slider->GetValue(), c.value) << c.setting << " " << c.flags;
        EXPECT_EQ(slider->GetDecimalPlaces(), 0);
        EXPECT_EQ(slider->GetFineIncrement(), 1.0);
        EXPECT_EQ(slider->GetQuantisation(), 1.0);
        EXPECT_EQ(slider->GetReadbackState(), READBACK_STATE_NONE); // no readback bound
        EXPECT_FALSE(slider->GetOptionalMode());
        RIOUISettingData* data = settingDataOf(slider);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_hSetting, tag(c.setting));
        EXPECT_EQ(data->m_Polarity, POLARITY_RELATION_1);
    }
    // The record goes with its binding.
    auto* slider = child<CSliderCtl>(41600);
    {
        CRIOUISlider binding(&mon, &page, tag("HV_RB"), tag("HV"));
        binding.Create(tag("HV"), slider, POLARITY_RELATION_0, RIOUI_SLIDER_OPTIONAL);
        EXPECT_TRUE(slider->GetOptionalMode());
        EXPECT_EQ(slider->GetReadbackState(), READBACK_STATE_SHOWN);
        EXPECT_NE(settingDataOf(slider), nullptr);
    }
    // The slider is still alive here; what has gone is the record, detached when the binding was
    // destroyed. PageWindow::OnCommand would otherwise follow a pointer to freed data.
    EXPECT_EQ(settingDataOf(slider), nullptr);
}

TEST_F(BindingTest, ANonSettingIsRefusedAndWithdrawn) {
    // Must exist before the Create calls, so that their message boxes are recorded for the checks
    // below.
    MessageBoxRecorder boxes;
    auto* slider = child<CSliderCtl>(41501);
    auto* edit = child<CEditCtl>(43001);
    CRIOUISlider s(&mon, &page, tag("HV_RB"), tag("HV_RB"));
    CRIOUIEditCtl e(&mon, &page, tag("HV_RB"), tag("FLOW_RB"));
    // A binding enters the update table when it is constructed, before Create. A refused Create
    // therefore has to take it out again, or updates would go to a binding that has no control.
    ASSERT_TRUE(mon.GetUpdateTable().Contains(&s));
    EXPECT_EQ(s.Create(tag("HV_RB"), slider, POLARITY_RELATION_0, 0), 0);
    EXPECT_EQ(e.Create(tag("FLOW_RB"), edit, POLARITY_RELATION_0, 0), 0);
    EXPECT_FALSE(mon.GetUpdateTable().Contains(&s));
    EXPECT_FALSE(mon.GetUpdateTable().Contains(&e));
    // Fatal on purpose: the lines below index both entries.
    ASSERT_EQ(boxes.count(), 2u);
    // The text uses the property's name and not its symbol, so HV_RB appears as "High Voltage",
    // the name it shares with the setting HV.
    EXPECT_EQ(boxes.shown()[0].text, "Not a setting property: High Voltage");
    EXPECT_EQ(boxes.shown()[1].text, "Not a setting property: Cone Gas");
    // The mask 0xF0 picks the icon bits out of the style, leaving the button bits aside.
    EXPECT_EQ(boxes.shown()[0].style & 0xF0, MB_ICONEXCLAMATION);
    EXPECT_EQ(settingDataOf(slider), nullptr);
}

TEST_F(BindingTest, ReadbacksAndSettingChangesReachTheControls) {
    auto* slider = child<CSliderCtl>(41511);
    auto* edit = child<CEditCtl>(43011);
    auto* box = child<CEditCtl>(43012);
    CRIOUISlider s(&mon, &page, tag("HV_RB"), tag("HV"));
    CRIOUIEditCtl e(&mon, &page, tag("HV_RB"), tag("HV"));
    CRIOUIReadback r(&mon, &page, tag("HV_RB"));
    // Published before the Create calls and with no deliver() in between, so the 2.5 seen below
    // comes from Create itself and not from a later update.
    publish("HV_RB", 2.5);
    ASSERT_EQ(s.Create(tag("HV"), slider, POLARITY_RELATION_0, 0), 1);
    ASSERT_EQ(e.Create(tag("HV"), edit, POLARITY_RELATION_0, 0), 1);
    ASSERT_EQ(r.Create(box, POLARITY_RELATION_0, 0), 1);
    // The readback shows at once.
    EXPECT_EQ(slider->GetReadbackValue(), 2.5);
    EXPECT_EQ(edit->GetReadbackValue(), 2.5);
    EXPECT_EQ(edit->GetReadbackState(), READBACK_STATE_SHOWN);
    // The same control class ends in a different state here: an edit bound to a setting shows its
    // readback beside the value, while CRIOUIReadback makes the box a pure display.
    EXPECT_EQ(box->GetReadbackState(), READBACK_STATE_DISPLAY);
    EXPECT_EQ(edit->GetLimitMin(), -10);
    EXPECT_EQ(edit->GetValue(), 3);

    publish("HV_RB", 4.25);
    deliver();
    EXPECT_EQ(slider->GetReadbackValue(), 4.25);
    EXPECT_EQ(edit->GetReadbackValue(), 4.25);
    EXPECT_EQ(box->GetReadbackValue(), 4.25);
    EXPECT_EQ(slider->GetValue(), 3); // a readback never moves the setting

    // The write goes through the client and touches neither control, so both can learn of -6 only
    // through their bindings.
    ctl.RioSettingPropertyWriteRemote(tag("HV"), -6.0);
    deliver();
    EXPECT_EQ(slider->GetValue(), -6.0);
    EXPECT_EQ(edit->GetValue(), -6.0);
}

// Follows a drag the whole way: mouse input moves the slider, the slider notifies the page, the
// page writes through the client, and the simulator logs the write.
TEST_F(BindingTest, DraggingTheSliderWritesTheSetting) {
    auto* slider = child<CSliderCtl>(41514, CRect(10, 10, 330, 40));
    CRIOUISlider s(&mon, &page, tag("HV_RB"), tag("HV"));
    ASSERT_EQ(s.Create(tag("HV"), slider, POLARITY_RELATION_0, 0), 1);
    CRect client;
    slider->GetClientRect(&client);
    CRect thumb = slider->GetThumbRect(client);
    CRect track = slider->GetTrackRect(client);
    // The press has to land on the thumb to take hold of it, so its position is asked of the
    // slider and not computed from the range.
    CPoint start = thumb.CenterPoint();
    simulateMouseDown(slider->GetSafeHwnd(), start);
    // A rectangle's right edge is exclusive, so right - 1 is the last pixel within the track.
    simulateMouseMove(slider->GetSafeHwnd(), CPoint(track.right - 1, start.y));
    simulateMouseUp(slider->GetSafeHwnd(), CPoint(track.right - 1, start.y));
    pumpMessages();
    // The pixel reached need not map exactly to 10, hence the tolerance of one. The checks further
    // down compare with the slider's own value and can be exact.
    EXPECT_NEAR(slider->GetValue(), 10.0, 1.0);
    EXPECT_GE(page.count(41514, SLN_VALUECHANGED), 1u);
    // The simulator is stepped before its list of writes is read.
    sim.step(0.1);
    auto writes = sim.writes();
    // Fatal because back() on an empty list is undefined.
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().symbol, "HV");
    EXPECT_EQ(writes.back().applied, slider->GetValue());
    EXPECT_EQ(rioPropertyGetLastTransferVal(tag("HV")), slider->GetValue());
}

// A binding made for ES keeps its last readback through six readings of a foreign mode and drops
// to zero on the seventh. The drop reaches both the slider and the value the client stores for
// that mode.
TEST_F(BindingTest, IonModeSliderCountsMissesOfOtherModes) {
    CMSApp app("binding test");
    app.SetInstCtlClient(&ctl);
    auto* slider = child<CSliderCtl>(41520);
    CRIOUIIonModeSlider s(&mon, &page, tag("HV_RB"), tag("HV"), ION_MODE_ES);
    ASSERT_EQ(s.Create(tag("HV"), slider, POLARITY_RELATION_0, RIOUI_USE_MAGNITUDES), 1);
    publish("HV_RB", 5.0, ION_MODE_ES);
    deliver();
    EXPECT_EQ(slider->GetReadbackValue(), 5.0);
    publish("HV_RB", 7.0, ION_MODE_ASAP); // ASAP readbacks belong to ES and API
    deliver();
    EXPECT_EQ(slider->GetReadbackValue(), 7.0);
    EXPECT_EQ(ctl.GetIonModeLastTransferVal(tag("HV_RB"), ION_MODE_ES), 7.0);
    for (int miss = 1; miss <= 7; ++miss) {
        publish("HV_RB", 9.0, ION_MODE_EI);
        deliver();
        // The seventh miss is left out because it clears the readback; the checks after the loop
        // cover it.
        if (miss < 7) {
            EXPECT_EQ(slider->GetReadbackValue(), 7.0) << miss;
        }
        // Sent in every pass to show that it neither adds to the count nor restarts it. If it
        // counted, seven misses would be reached in the fourth pass and the 7.0 check there would
        // fail; if it restarted the count, seven would not be reached at all.
        publish("HV_RB", 9.0, 16); // readbacks of no ion mode are no misses
        deliver();
    }
    EXPECT_EQ(s.GetReadbackMisses(), 7);
    EXPECT_EQ(slider->GetReadbackValue(), 0.0);
    // This same value was 7.0 before the loop, so the misses cleared the client's copy as well as
    // the control.
    EXPECT_EQ(ctl.GetIonModeLastTransferVal(tag("HV_RB"), ION_MODE_ES), 0.0);
}

TEST_F(BindingTest, LineFormsMakeTheirEntries) {
    CLineManager lines(&page, 5, 10);
    CLine* line = lines.AddLine();
    CRIOUISlider s(&mon, &page, nullptr, tag("HV"));
    ASSERT_EQ(s.Create(line, tag("HV"), POLARITY_RELATION_0, RIOUI_CREATE_LABEL), 1);
    CRIOUIEditCtl e(&mon, &page, tag("HV_RB"), tag("HV"));
    ASSERT_EQ(e.Create(line, tag("HV"), POLARITY_RELATION_0, 0), 1);
    CRIOUIReadback r(&mon, &page, tag("FLOW_RB"));
    ASSERT_EQ(r.Create(line, tag("FLOW_RB"), POLARITY_RELATION_0, RIOUI_CREATE_LABEL), 1);
    CRIOUICheckBox check(&ctl, line, tag("PUMP_ON"), tag("PUMP_OFF"), 0);
    // Six entries: label and slider for HV, the edit without a label since its flags are 0, label
    // and box for the cone gas, and the check box. The indices below depend on this order.
    ASSERT_EQ(line->GetEntryCount(), 6);
    EXPECT_EQ(dynamic_cast<CLabelEntry*>(line->GetEntry(0))->GetText(), CString("High Voltage"));
    // Control ids are a base for the kind of control plus the property's id in the instrument
    // text: 41500 + 11 for the slider, 43000 + 11 and 43000 + 21 for the edits, 41000 + 41 for the
    // check box, which takes the id of its checked command.
    EXPECT_EQ(line->GetEntry(1)->GetID(), 41500u + 11);
    EXPECT_EQ(line->GetEntry(2)->GetID(), 43000u + 11);
    EXPECT_EQ(dynamic_cast<CLabelEntry*>(line->GetEntry(3))->GetText(), CString("Cone Gas"));
    EXPECT_EQ(line->GetEntry(4)->GetID(), 43000u + 21);
    EXPECT_EQ(line->GetEntry(5)->GetID(), 41000u + 41);
    // The binding and the line's entry must point at one and the same control, not at two alike.
    EXPECT_EQ(s.GetSlider(), dynamic_cast<CSliderEntry*>(line->GetEntry(1))->GetSlider());
    EXPECT_EQ(e.GetEdit(), dynamic_cast<CEditEntry*>(line->GetEntry(2))->GetEdit());
    // 50 is the starting value in the instrument text; nothing was published, so Create fetched
    // it.
    EXPECT_EQ(r.GetEdit()->GetReadbackValue(), 50.0);
    EXPECT_EQ(page.GetDlgItem(41511), s.GetSlider()); // a child of the page, by its id
    ASSERT_EQ(check.GetButtonEntry(), line->GetEntry(5));
    EXPECT_EQ(check.GetButtonEntry()->GetStyle(), DWORD(BS_AUTOCHECKBOX));
    EXPECT_EQ(check.GetButtonEntry()->GetTitle(), CString("Pumps On"));
    EXPECT_EQ(checkBoxDataOf(check.GetButton()), nullptr); // the line form attaches nothing
}

TEST_F(BindingTest, CheckBoxOnAButtonCarriesBothCommands) {
    auto* button = child<CButton>(41041);
    {
        CRIOUICheckBox check(button, &page, tag("PUMP_ON"), tag("PUMP_OFF"), 0);
        RIOUICheckBoxData* data = checkBoxDataOf(button);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_hCheckedCommand, tag("PUMP_ON"));
        EXPECT_EQ(data->m_hUncheckedCommand, tag("PUMP_OFF"));
        // The two kinds of record must not be taken for each other: asking a check box for a
        // setting record gives null.
        EXPECT_EQ(settingDataOf(button), nullptr);
    }
    // As with the slider, the record is detached with its binding while the button lives on.
    EXPECT_EQ(checkBoxDataOf(button), nullptr);
}

// Covers two families of binding. CRIOUIPressureReadback converts the reading present at Create to
// a logarithm and passes later ones through unchanged. The gauge readbacks look a gauge up by name
// and convert each delivered reading to a pressure, not to its logarithm.
TEST_F(BindingTest, PressureReadbacks) {
    auto* edit = child<CEditCtl>(43050);
    publish("GAUGE_RB", 8.0);
    CRIOUIPressureReadback penning(&mon, &page, tag("GAUGE_RB"));
    ASSERT_EQ(penning.Create(edit, POLARITY_RELATION_0, RIOUI_PRESSURE_PENNING, 2), 1);
    EXPECT_DOUBLE_EQ(edit->GetReadbackValue(),
                     std::log10(CPressure::CalculatePenningPressure(8.0)));
    publish("GAUGE_RB", 1e-6); // later readbacks come as they are
    deliver();
    EXPECT_EQ(edit->GetReadbackValue(), 1e-6);

    auto* pirani = child<CEditCtl>(43051);
    CRIOUIPressureReadback p(&mon, &page, tag("GAUGE_RB"));
    // Has to come before Create, as the first reading is the one that gets converted: 1 - 0.02 *
    // 40 = 0.2, the logarithm of the relay Pirani pressure.
    publish("GAUGE_RB", 40.0);
    p.Create(pirani, POLARITY_RELATION_0, RIOUI_PRESSURE_PIRANI, 2);
    EXPECT_DOUBLE_EQ(pirani->GetReadbackValue(), 1.0 - 0.02 * 40.0);

    // A negative reading shows 0, while readings around 2 are held at the floor of 1e-4. At 9 the
    // curve's own result is shown.
    struct Case {
        double raw, shown;
    } cases[] = {{-0.1, 0.0},
                 {1.999, 1.0e-4},
                 {2.0, 1.0e-4}, // the curve gives less there: never below 1e-4
                 {9.0, CPressure::CalculatePiraniPressure(9.0)}};
    auto* box = child<CEditCtl>(43052);
    CRIOUIPiraniReadback gaugeBox(&mon, &page, tag("GAUGE_RB"));
    // "BACKING" is the gauge section of the instrument text, which names GAUGE_RB as its readback.
    ASSERT_EQ(gaugeBox.Create(box, "BACKING"), 1);
    EXPECT_EQ(box->GetReadbackState(), READBACK_STATE_DISPLAY);
    for (const auto& c : cases) {
        publish("GAUGE_RB", c.raw);
        deliver();
        EXPECT_DOUBLE_EQ(box->GetReadbackValue(), c.shown) << c.raw;
    }
    // No such gauge: nothing shown.
    auto* none = child<CEditCtl>(43053);
    CRIOUIPenningReadback missing(&mon, &page, tag("GAUGE_RB"));
    missing.Create(none, "NO_SUCH_GAUGE");
    publish("GAUGE_RB", 5.0);
    deliver();
    // The reading was published and delivered, so it is the unknown gauge name that keeps the
    // control without a readback.
    EXPECT_FALSE(none->HasReadback());
}

TEST_F(BindingTest, LampBandsAndStatuses) {
    auto* lamp = child<CLampCtl>(100);
    // State 0 is the error colour and band i becomes state i + 1, so two bands make three states.
    // The bands overlap between 5 and 10 on purpose, to show which one wins.
    CLampStateControl bands;
    bands.m_ErrorColour = RGB(1, 2, 3);
    bands.m_States.Add({0.0, 10.0, RGB(0, 200, 0)});
    bands.m_States.Add({5.0, 20.0, RGB(200, 200, 0)});
    CRIOUILampReadback rb(&mon, &page, tag("HV_RB"));
    publish("HV_RB", 3.0);
    ASSERT_EQ(rb.Create(lamp, bands), 1);
    EXPECT_EQ(lamp->GetNumberOfStates(), 3);
    EXPECT_EQ(lamp->GetStateColour(0), RGB(1, 2, 3));
    EXPECT_EQ(lamp->GetStateColour(2), RGB(200, 200, 0));
    // The first band that holds the value wins, and both ends belong to a band: 7 lies in both and
    // gives 1, 10 still gives 1, 20 still gives 2. Values outside both bands, such as 20.5 and -1,
    // give the error state 0.
    struct Case {
        double value;
        int state;
    } cases[] = {{3.0, 1}, {10.0, 1}, {7.0, 1}, {15.0, 2}, {20.0, 2}, {20.5, 0}, {-1.0, 0}};
    for (const auto& c : cases) {
        publish("HV_RB", c.value);
        deliver();
        EXPECT_EQ(lamp->GetState(), c.state) << c.value;
    }
    auto* empty = child<CLampCtl>(101);
    CRIOUILampReadback none(&mon, &page, tag("HV_RB"));
    // With no bands there is nothing for a value to match, which leaves the error state.
    none.Create(empty, CLampStateControl());
    EXPECT_EQ(empty->GetState(), 0);

    auto* statusLamp = child<CLampCtl>(102);
    auto* reg = child<CBitRegisterCtrl>(103);
    CRIOUILampStatus ls(&mon, &page, tag("VAC_ST"));
    CRIOUIBitRegisterStatus bs(&mon, &page, tag("BOARD"));
    ASSERT_EQ(ls.Create(statusLamp), 1);
    ASSERT_EQ(bs.Create(reg), 1);
    EXPECT_EQ(reg->GetState(), 0x2F);
    // The lamp takes the whole part of a status: 2.9 gives state 2, where rounding would give 3.
    publish("VAC_ST", 2.9);
    // Sets the highest and the lowest bit, to show that bit 31 survives the way from the
    // instrument to the control.
    publish("BOARD", 0x80000001u);
    deliver();
    EXPECT_EQ(statusLamp->GetState(), 2);
    EXPECT_EQ(reg->GetBitState(31), 1);
    EXPECT_EQ(reg->GetBitState(0), 1);
    CRIOUILampStatus unbound(&mon, &page, nullptr);
    // A binding without a tag refuses Create even though the control is a good one.
    EXPECT_EQ(unbound.Create(statusLamp), 0);
}

TEST_F(BindingTest, VacuumStatusSplitsItsMessage) {
    CWnd* text = child<CStatic>(200);
    auto* lamp = child<CLampCtl>(201);
    // Made by hand because child() has no parameter for a style, and the check box needs
    // BS_AUTOCHECKBOX.
    auto* check = new CButton;
    owned.emplace_back(check);
    ASSERT_TRUE(check->Create("Vacuum", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                              CRect(0, 0, 80, 20), &page, 202));
    CRIOUIVacuumStatus vs(&mon, &page, tag("VAC_ST"));
    // The controls are passed as ids and found on the page: 202 is the check box, 200 the text and
    // 201 the lamp.
    ASSERT_EQ(vs.Create(page.GetSafeHwnd(), 202, 200, 201), 1);
    CString s;
    text->GetWindowText(s);
    EXPECT_EQ(s, CString("Vacuum ready"));
    // The status value 0 selects message.0, "Vacuum ready,1,0,1". The text ends at the first comma
    // and the first number is the lamp state.
    EXPECT_EQ(lamp->GetState(), 1);
    EXPECT_EQ(check->GetCheck(), 1);
    publish("VAC_ST", 1); // "Pumping,2": a lamp state, no check state
    deliver();
    text->GetWindowText(s);
    EXPECT_EQ(s, CString("Pumping"));
    EXPECT_EQ(lamp->GetState(), 2);
    // Still 1 from the message before: a message too short to carry a check state leaves the box
    // as it was.
    EXPECT_EQ(check->GetCheck(), 1);
    publish("VAC_ST", 2); // an empty message changes nothing
    deliver();
    text->GetWindowText(s);
    EXPECT_EQ(s, CString("Pumping"));

    auto parts = splitStatusMessage("Ready,1,x,1");
    EXPECT_EQ(parts.text, "Ready");
    // Counting stops at the first field that is not a number, so the 1 after the x is not counted.
    EXPECT_EQ(parts.count, 1);
}

// Unlike the vacuum binding, the pane shows the message whole, with its commas and numbers.
TEST_F(BindingTest, StatusBarPaneShowsTheMessage) {
    auto* bar = new CStatusBar;
    owned.emplace_back(bar);
    ASSERT_TRUE(bar->Create(&page));
    const UINT panes[] = {0, 1};
    ASSERT_TRUE(bar->SetIndicators(panes, 2));
    // Placeholder text, so that the check after Create proves the pane was really written.
    bar->SetPaneText(1, "before");
    CRIOUIStatusBar binding(&mon, &page, tag("VAC_ST"));
    ASSERT_EQ(binding.Create(bar, 1), 1);
    EXPECT_EQ(bar->GetPaneText(1), CString("Vacuum ready,1,0,1"));
    publish("VAC_ST", 2); // an empty message leaves the pane
    deliver();
    EXPECT_EQ(bar->GetPaneText(1), CString("Vacuum ready,1,0,1"));
    publish("VAC_ST", 1);
    deliver();
    EXPECT_EQ(bar->GetPaneText(1), CString("Pumping,2"));
    // The other pane stays empty throughout, so the binding kept to the index it was given.
    EXPECT_EQ(bar->GetPaneText(0), CString(""));
    CRIOUIStatusBar unbound(&mon, &page, nullptr);
    EXPECT_EQ(unbound.Create(bar, 0), 0);
}

TEST_F(BindingTest, GasFlowScalesItsReadback) {
    auto* bar = child<CGasFlow>(300);
    // The last argument is the number of decimals. One decimal scales scroll positions by 10, so
    // the limits 0..300 become the range 0..3000 checked below.
    CRIOUIGasFlow flow(&mon, &page, tag("FLOW_RB"), 1);
    ASSERT_EQ(flow.Create(bar), 1);
    // Starting from -1 makes the check on lo fail if GetScrollRange leaves it untouched.
    int lo = -1, hi = -1;
    bar->GetScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 3000);
    // Positions are the value times ten, cut to a whole number: 150.25 gives 1502. Outside the
    // limits the text becomes MAX or OFF and the position stays at the nearer end, but exactly 300
    // and exactly 0 still show as numbers.
    struct Case {
        double value;
        const char* text;
        int pos;
    } cases[] = {{150.25, "150.2", 1502},
                 {300.0, "300.0", 3000},
                 {300.2, "MAX", 3000},
                 {-0.5, "OFF", 0},
                 {0.0, "0.0", 0}};
    for (const auto& c : cases) {
        publish("FLOW_RB", c.value);
        deliver();
        EXPECT_EQ(bar->GetFlowText(), CString(c.text)) << c.value;
        EXPECT_EQ(bar->GetScrollPos(), c.pos) << c.value;
    }
    auto* whole = child<CGasFlow>(301);
    CRIOUIGasFlow plain(&mon, &page, tag("FLOW_RB"));
    publish("FLOW_RB", 42.9);
    ASSERT_EQ(plain.Create(whole), 1);
    // Without decimals the value is cut, not rounded: 42.9 shows as 42.
    EXPECT_EQ(whole->GetFlowText(), CString("42"));
    CRIOUIGasFlow unbound(&mon, &page, nullptr);
    EXPECT_EQ(unbound.Create(whole), 0);
}

TEST_F(BindingTest, DialShowsTheConvertedReadback) {
    auto* dial = child<CDialCtl>(400, CRect(0, 0, 200, 220));
    RelayDial binding(&mon, &page, tag("GAUGE_RB"));
    publish("GAUGE_RB", 100.0);
    // Left showing so that the check on IsMessageShown proves Create clears it.
    dial->ShowMessage("stale");
    ASSERT_EQ(binding.Create(dial), 1);
    // The limits 0 and 11 pass through the same conversion as the reading. This curve falls as the
    // reading rises, so the maximum, 1 - 0.22 = 0.78, is below the minimum of 1. Code that uses
    // the dial's range must not assume min < max.
    EXPECT_DOUBLE_EQ(dial->GetMaximum(), 1.0 - 0.02 * 11);
    EXPECT_DOUBLE_EQ(dial->GetMinimum(), 1.0);
    EXPECT_EQ(dial->GetNumberOfRegions(), 2);
    EXPECT_EQ(dial->GetRegionLimit(1), dial->GetMaximum());
    EXPECT_EQ(dial->GetLabel(), CString("Backing Pirani"));
    // The reading 100 lies beyond the upper limit of 11, and its converted value, 1 - 0.02 * 100 =
    // -1, is kept and not clamped to the dial's ends.
    EXPECT_DOUBLE_EQ(dial->GetValue(), -1.0);
    EXPECT_FALSE(dial->IsMessageShown());
    EXPECT_DOUBLE_EQ(binding.VoltsToPressure(2.0, 1, 2, 0, 1, 0.5), 4.5);
}

// The kind of property decides the class: a readback and a status each get their own callback
// type, while a setting or an unknown symbol gives null. The caller owns the result, hence the
// unique_ptr.
TEST_F(BindingTest, CallbacksFollowTheCreationRule) {
    int readbacks = 0, statuses = 0;
    std::unique_ptr<CUpdate> rb(RIOUpdateCallback::CreateCallback(
        "HV_RB", [&] { ++readbacks; }, &mon, &page));
    std::unique_ptr<CUpdate> st(RIOUpdateCallback::CreateCallback(
        "VAC_ST", [&] { ++statuses; }, &mon, &page));
    EXPECT_NE(dynamic_cast<RIOUpdateCallback::CRIOReadbackCallback*>(rb.get()), nullptr);
    EXPECT_NE(dynamic_cast<RIOUpdateCallback::CRIOStatusCallback*>(st.get()), nullptr);
    EXPECT_EQ(RIOUpdateCallback::CreateCallback(
                  "HV", [] {}, &mon, &page),
              nullptr);
    EXPECT_EQ(RIOUpdateCallback::CreateCallback(
                  "NOPE", [] {}, &mon, &page),
              nullptr);
    publish("HV_RB", 1.0);
    publish("VAC_ST", 1.0);
    deliver();
    // Exactly one call after one published value also shows that creating the callback did not
    // call it, unlike CRIOUIGeneralStatus below.
    EXPECT_EQ(readbacks, 1);
    EXPECT_EQ(statuses, 1);

    struct Seen {
        void* user = nullptr;
        RIOPropertyTag* handle = nullptr;
        int calls = 0;
    } seen;
    // Captures nothing, so it can be passed as a plain function pointer. The state it fills
    // travels through the user pointer, which must outlive the binding; seen is declared before gs
    // and so is destroyed after it.
    auto record = [](void* user, RIOPropertyTag* handle) {
        auto* s = static_cast<Seen*>(user);
        s->user = user;
        s->handle = handle;
        ++s->calls;
    };
    CRIOUIGeneralStatus gs(&mon, &page, tag("BOARD"));
    ASSERT_EQ(gs.Create(record, &seen), 1);
    // Create makes the first call itself, with the current status; nothing has been published for
    // BOARD.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.handle, tag("BOARD"));
    CRIOUIGeneralReadback gr(&mon, &page, nullptr);
    // With no tag to follow, Create returns 0.
    EXPECT_EQ(gr.Create(record, &seen), 0);
}
