// The vacuum monitor on the simulated instrument: the grid of dials, their values and
// messages, the trip-levels button and dialog, size handling, and a picture of the monitor.
#include "common/ControlsTestSupport.h"
#include "common/Scratch.h"
#include "common/ToolRunner.h"

#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/layout/FormManager.h>
#include <ionwright/outside/layout/LineManager.h>
#include <ionwright/outside/property/VacuumGauge.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/core/Input.h>
#include <ionwright/platform/windows/display/Render.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>
#include <ionwright/tune/TripLevelsDlg.h>
#include <ionwright/tune/VacuumMonitorView.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

using namespace ionwright;

namespace {

// Gauges without adjustable levels, one out of range low.
const char* kFixed = R"(
[instrument]
name = FixedGauges
[readback A_RB]
id = 1
limits = 0, 11
[status A_ST]
id = 2
message.4 = Gauge warming up,2,0,0
[gauge A]
id = 1
name = Fore
kind = pirani
readback = A_RB
status = A_ST
log_scale = yes
limits = -3, 3
trip_levels = 1
gauge_trip = 0.5
pressure = 2
target = 2
[readback B_RB]
id = 3
limits = 0, 11
[status B_ST]
id = 4
[gauge B]
id = 2
name = Plain
kind = pressure
readback = B_RB
status = B_ST
limits = 1e-3, 100
trip_levels = 1
gauge_trip = 10
pressure = 1e-3
target = 1e-3
)";

// Gives the view the fixture's two clients through Initialise. The base version is not called,
// because it puts up a message box and leaves the view without clients. The pointers are borrowed:
// this class deletes neither.
class TestMonitorView : public CVacuumMonitorView {
public:
    TestMonitorView(CInstCtlClient* ctl, CInstMonClient* mon) : ctl_(ctl), mon_(mon) {}
    void Initialise() override {
        m_pInstCtlClient = ctl_;
        m_pInstMonClient = mon_;
    }

private:
    CInstCtlClient* ctl_;
    CInstMonClient* mon_;
};

class VacuumMonitorTest : public iwtest::InstrumentTest {
protected:
    // When an ASSERT fails here, gtest skips the test body but still runs TearDown, so frame has
    // to start as null for the check there.
    void SetUp() override {
        InstrumentTest::SetUp();
        std::string error;
        ASSERT_TRUE(
            loadResourceScript(sourceDir() + "/examples/vacuum-monitor/vacuum-monitor.rc", &error))
            << error;
    }
    void TearDown() override {
        // The window handle is asked, not the frame object, which has already deleted itself if a
        // test destroyed the window. The window goes before the base class tears down, because the
        // view still holds pointers to the fixture's clients.
        if (frame && ::IsWindow(frameHwnd))
            ::DestroyWindow(frameHwnd); // the frame and the view delete themselves
        InstrumentTest::TearDown();
    }
    // The monitor in a frame, initialised as a host does it.
    CVacuumMonitorView* open(CVacuumMonitorView* v = nullptr, CRect rect = CRect(0, 0, 720, 580)) {
        // Frame and view are made with new and never deleted here, since destroying their windows
        // does that.
        frame = new CFrameWnd;
        EXPECT_TRUE(frame->Create(nullptr, "Vacuum", WS_OVERLAPPEDWINDOW, rect));
        frameHwnd = frame->GetSafeHwnd();
        view = v ? v : new TestMonitorView(&ctl, &mon);
        CRect client;
        frame->GetClientRect(&client);
        // A view that cannot be made deletes itself.
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, frame,
                          AFX_IDW_PANE_FIRST)) {
            // The pointer would dangle after the view deleted itself. The null result stops the
            // calling test at its ASSERT_TRUE(open()).
            view = nullptr;
            return nullptr;
        }
        frame->SetActiveView(view);
        // The view was created as AFX_IDW_PANE_FIRST, the pane that RecalcLayout stretches over
        // the frame's client area. It gets its size here, before OnInitialUpdate, which is called
        // by hand because no document template made this frame.
        frame->RecalcLayout();
        view->OnInitialUpdate();
        frame->ShowWindow(SW_SHOW);
        pumpMessages();
        return view;
    }
    // Finds a dial by the gauge's instance number, not its place in the grid. The result is null
    // when the view has no panel for that gauge; the tests use it unchecked, so they must ask for
    // gauges their instrument defines.
    CDialCtl* dialOf(int instance) {
        VacuumGaugePanel* panel = view->GetPanel(vacuumGaugeGetHandle(instance));
        return panel ? panel->m_pDialEntry->GetDial() : nullptr;
    }
    void run(double seconds) {
        // Adding 0.1 repeatedly does not land exactly on the target. Ten additions give
        // 0.9999999999999999, which is still below 1.0 and would cause an eleventh step, so the
        // limit is lowered by 1e-9. Values are delivered after each step, as they would arrive
        // over time.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            sim.step(0.1);
            deliver();
        }
        pumpMessages();
    }
    CFrameWnd* frame = nullptr;
    HWND frameHwnd = nullptr;
    CVacuumMonitorView* view = nullptr;
};

} // namespace

TEST_F(VacuumMonitorTest, GaugesInAGridOfThreeWithTheTripLevelsButton) {
    startExample();
    ASSERT_TRUE(open());
    ASSERT_EQ(view->GetPanelCount(), 4);
    CFormManager* form = view->GetFormManager();
    ASSERT_EQ(form->GetEntryCount(), 4);
    // A cell is 30 wide and 40 high, with gaps of 5 across and 10 down. Columns therefore start at
    // 0, 35 and 70, the third ends at 100, and the fourth gauge wraps to a row starting at 50.
    const CRect expected[] = {CRect(0, 0, 30, 40), CRect(35, 0, 65, 40), CRect(70, 0, 100, 40),
                              CRect(0, 50, 30, 90)};
    int i = 0;
    for (VacuumGaugeTag* g = vacuumGaugeGetFirst(); g; g = vacuumGaugeGetNext(g), ++i) {
        VacuumGaugePanel* panel = view->GetPanel(g);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(form->GetEntryRect(panel->m_pDialEntry), expected[i]) << g->pszName;
        EXPECT_EQ(panel->m_pDialEntry->GetID(), 42500u + g->nInstance);
        CDialCtl* dial = panel->m_pDialEntry->GetDial();
        EXPECT_EQ(dial->GetLabel(), CString(g->pszName));
        EXPECT_EQ(dial->GetMaximum(), g->dMaximum);
        // Trip levels are boundaries between coloured regions, so n levels make n + 1 regions: the
        // analyser's two levels give three. Region limits are counted from 1, lowest first, as
        // read below.
        EXPECT_EQ(dial->GetNumberOfRegions(), g->nTripLevels + 1);
    }
    // The analyser has two levels: process first, then gauge.
    CDialCtl* analyser = dialOf(3);
    EXPECT_EQ(analyser->GetRegionLimit(1), -4.7);
    EXPECT_EQ(analyser->GetRegionLimit(2), -4.0);
    EXPECT_EQ(dialOf(1)->GetRegionLimit(1), 0.7);
    CWnd* trips = view->GetDlgItem(IDC_VACUUM_MONITOR_TRIP_LEVELS);
    ASSERT_NE(trips, nullptr);
    EXPECT_TRUE(trips->IsWindowVisible());
}

TEST_F(VacuumMonitorTest, NoAdjustableLevelNoButton) {
    startInstrument(kFixed);
    ASSERT_TRUE(open());
    // The button exists even when no level can be adjusted; it is hidden, so GetDlgItem still
    // finds it.
    EXPECT_FALSE(view->GetDlgItem(IDC_VACUUM_MONITOR_TRIP_LEVELS)->IsWindowVisible());
    // A value equal to the minimum shows no message; below it, the limit as a pressure.
    CDialCtl* plain = dialOf(2);
    EXPECT_FALSE(plain->IsMessageShown());
    EXPECT_TRUE(plain->GetLinearValues());
    // The gauge's value and the readback are both changed before deliver() brings the news to the
    // dial. 5e-4 lies under the minimum of 1e-3, and the message names that limit, not the
    // reading.
    PropertyDirectory::instance().setGaugeValue(1, 5e-4);
    publish("B_RB", 5e-4);
    deliver();
    EXPECT_EQ(plain->GetMessage(), CString("< 0.001 mbar"));
    PropertyDirectory::instance().setGaugeValue(1, 200);
    publish("B_RB", 200);
    deliver();
    EXPECT_EQ(plain->GetMessage(), CString("> 1e+02 mbar"));
    // The dial keeps the real reading of 200; it is not cut back to the maximum of 100.
    EXPECT_EQ(plain->GetValue(), 200);
}

TEST_F(VacuumMonitorTest, StatusesSwitchTheDials) {
    startInstrument(kFixed);
    ASSERT_TRUE(open());
    CDialCtl* fore = dialOf(1);
    ASSERT_TRUE(fore->IsOn());
    // The cases run in order on one dial, so each starts from the state the previous one left.
    // Category 1 comes last to show that a dial switched off by a fault comes on again and drops
    // its message. A null message means none may be shown.
    struct Case {
        double category;
        bool on;
        const char* message;
    } cases[] = {{3, false, "Off"},
                 {4, false, "Gauge warming up,2,0,0"}, // the whole message, here
                 {9, false, "Fault"},
                 {1, true, nullptr}};
    for (const auto& c : cases) {
        publish("A_ST", c.category);
        deliver();
        EXPECT_EQ(fore->IsOn(), c.on) << c.category;
        EXPECT_EQ(fore->IsMessageShown(), c.message != nullptr) << c.category;
        if (c.message) {
            EXPECT_EQ(fore->GetMessage(), CString(c.message));
        }
    }
    // Working again: the readback runs and the value is the gauge's.
    double value = 0;
    vacuumGaugeGetValue(vacuumGaugeGetHandle(1), &value);
    EXPECT_DOUBLE_EQ(fore->GetValue(), value);
}

TEST_F(VacuumMonitorTest, ButtonsStayBottomRight) {
    startExample();
    ASSERT_TRUE(open());
    // SWP_NOMOVE makes the two zeros irrelevant, so just the size changes. The messages must be
    // pumped before the rectangles are read.
    frame->SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages();
    CRect client;
    view->GetClientRect(&client);
    CWnd* close = view->GetDlgItem(IDC_VACUUM_MONITOR_CLOSE);
    CWnd* trips = view->GetDlgItem(IDC_VACUUM_MONITOR_TRIP_LEVELS);
    CRect c, t;
    close->GetWindowRect(&c);
    trips->GetWindowRect(&t);
    // GetWindowRect answers in screen coordinates, while the margins are measured against the
    // view's client area.
    view->ScreenToClient(&c);
    view->ScreenToClient(&t);
    EXPECT_EQ(c.right, client.right - 2);
    EXPECT_EQ(c.bottom, client.bottom - 2);
    EXPECT_EQ(t.right, client.right - 2);
    // The buttons are stacked: Trip Levels ends 2 pixels above the top of Close, the same gap as
    // at the view's edges.
    EXPECT_EQ(t.bottom, c.top - 2);
    EXPECT_EQ(view->GetFormManager()->GetSize(), client.Size());
    // Close hides the frame.
    close->SendMessage(BM_CLICK);
    pumpMessages();
    // The frame object is used after Close, which works because hiding leaves it alive; destroying
    // its window would delete it.
    EXPECT_FALSE(frame->IsWindowVisible());
}

TEST_F(VacuumMonitorTest, TripLevelSlidersWriteAndRedraw) {
    startExample();
    ASSERT_TRUE(open());
    CTripLevelsDlg dialog(view);
    ASSERT_TRUE(dialog.Create(IDD_TRIP_LEVELS, view));
    EXPECT_EQ(dialog.GetSliderCount(), 2); // the backing gauge level and the analyser process
    auto sliders = dialog.GetSliders(vacuumGaugeGetHandle(1));
    ASSERT_EQ(sliders.size(), 1u);
    CSliderCtl* slider = sliders[0]->GetSliderEntry()->GetSlider();
    EXPECT_EQ(slider->GetRangeMin(), -1);
    EXPECT_EQ(slider->GetRangeMax(), 2);
    EXPECT_EQ(slider->GetValue(), 0.7);
    EXPECT_EQ(slider->GetDecimalPlaces(), 2);
    // The range from -1 to 2 is 3 wide and a step is a hundredth of it, 0.03. These numbers are
    // exponents: 0.7 stands for 10 to the power 0.7, about 5.
    EXPECT_DOUBLE_EQ(slider->GetFineIncrement(), 0.03);
    EXPECT_DOUBLE_EQ(slider->GetQuantisation(), 0.03);
    EXPECT_TRUE(slider->GetDisplayPowerOfTen());
    EXPECT_EQ(slider->GetReadbackState(), READBACK_STATE_NONE);
    EXPECT_EQ(slider->GetDlgCtrlID(), 41500 + 163);
    EXPECT_EQ(sliders[0]->GetLabelEntry()->GetText(), CString("Backing Trip"));
    // The control's entry points back to its CTripLevelSlider, so code holding just the entry can
    // find the level it belongs to.
    EXPECT_EQ(reinterpret_cast<CTripLevelSlider*>(sliders[0]->GetSliderEntry()->GetUserData()),
              sliders[0]);
    // The close line comes last, and the dialog fits its lines.
    CLineManager* lines = dialog.GetLineManager();
    CLine* last = lines->GetLine(lines->GetLineCount() - 1);
    ASSERT_EQ(last->GetEntryCount(), 1);
    EXPECT_EQ(last->GetEntry(0)->GetID(), UINT(IDCANCEL));
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.Size(), lines->GetExtent());

    // Keys move the slider; the level reaches the instrument and the dial's region moves. The
    // steps count from the range's minimum: 0.7 + 0.03 lands on -1 + 58 x 0.03.
    slider->SetFocus();
    simulateKey(VK_RIGHT);
    pumpMessages();
    // (0.73 + 1) / 0.03 is 57.67 steps, rounded to 58, which gives 0.74. The first move is thus
    // 0.04, not 0.03, because the starting value of 0.7 was itself between steps.
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.74);
    // The simulator has to advance before its list of writes is read. deliver() is not called, so
    // the dial's new region limit below does not depend on it.
    sim.step(0.1);
    auto writes = sim.writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().symbol, "BACKING_TRIP_SETTING");
    EXPECT_DOUBLE_EQ(writes.back().applied, 0.74);
    EXPECT_DOUBLE_EQ(dialOf(1)->GetRegionLimit(1), 0.74);

    // The analyser's slider writes its own, the process level.
    auto analyser = dialog.GetSliders(vacuumGaugeGetHandle(3));
    // Two levels but one slider: the analyser's gauge level cannot be adjusted.
    ASSERT_EQ(analyser.size(), 1u);
    CSliderCtl* process = analyser[0]->GetSliderEntry()->GetSlider();
    process->SetFocus();
    // The key asks for -4.74, which is 2.26 / 0.04 = 56.5 steps above -7. Step 56 would be -4.76
    // and step 57 is -4.72.
    simulateKey(VK_LEFT);
    pumpMessages();
    sim.step(0.1);
    EXPECT_EQ(sim.writes().back().symbol, "ANALYSER_PROCESS_TRIP_SETTING");
    // -4.74 is halfway between two steps of 0.04 from -7: the nearer one to -4.7.
    EXPECT_DOUBLE_EQ(dialOf(3)->GetRegionLimit(1), -4.72);
    // The dialog is a local object with the view as parent, so its window is closed before the
    // object goes out of scope and before TearDown destroys the frame.
    dialog.DestroyWindow();
}

TEST_F(VacuumMonitorTest, TheDefaultInitialiseComplains) {
    startExample();
    // The recorder must exist before open(), during which the message box appears.
    MessageBoxRecorder boxes;
    ASSERT_TRUE(open(new CVacuumMonitorView));
    ASSERT_GE(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Must provide an Initialise function");
    EXPECT_EQ(view->GetPanelCount(), 4); // the dials are there, without clients
}

TEST_F(VacuumMonitorTest, PictureShowsTheSimulatorsValues) {
    startExample();
    ctl.RioCommandPropertyWriteRemote(tag("PENNING_ENABLE_COMMAND"));
    ASSERT_TRUE(open());
    run(5.0);
    std::string png = iwtest::scratch().path("vacuum-monitor.png");
    std::string error;
    ASSERT_TRUE(renderWindow(frameHwnd, png.c_str(), &error)) << error;
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    // The pixels come from the view, not from the PNG of the whole frame, so that positions in the
    // view's client area index them directly.
    ASSERT_TRUE(captureWindow(view->GetSafeHwnd(), w, h, pixels));
    for (VacuumGaugeTag* g = vacuumGaugeGetFirst(); g; g = vacuumGaugeGetNext(g)) {
        CDialCtl* dial = dialOf(g->nInstance);
        double value = 0;
        vacuumGaugeGetValue(g, &value);
        EXPECT_DOUBLE_EQ(dial->GetValue(), value) << g->pszName;
        EXPECT_TRUE(dial->IsOn()) << g->pszName;
        // The needle, in its colour, along the value's angle.
        CRect r;
        dial->GetWindowRect(&r);
        view->ScreenToClient(&r);
        double cx, cy, radius;
        // The face is computed for a rectangle starting at 0, 0, so its centre is relative to the
        // dial and r's corner is added below.
        dial->GetFaceGeometry(CRect(0, 0, r.Width(), r.Height()), &cx, &cy, &radius);
        double a = dial->AngleOfValue(value) * M_PI / 180;
        int x = r.left + int(std::lround(cx + 0.5 * radius * std::cos(a)));
        // Screen y grows downwards, hence the minus: an angle of 90 degrees must land above the
        // centre.
        int y = r.top + int(std::lround(cy - 0.5 * radius * std::sin(a)));
        // The margin of 2 keeps the 5 by 5 search below inside the captured image.
        ASSERT_TRUE(x >= 2 && x < w - 2 && y >= 2 && y < h - 2);
        // The reddest pixel near that point (the needle is a few pixels wide).
        int best = -1000;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                uint32_t p = pixels[size_t(y + dy) * size_t(w) + size_t(x + dx)];
                int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
                // Pure red scores 255, while black, white and any grey score 0, so the threshold
                // of 150 picks out the needle.
                best = std::max(best, red - (green + blue) / 2);
            }
        EXPECT_GT(best, 150) << g->pszName;
    }
}

TEST(VacuumCommand, DrawsTheMonitorAndRefusesBadInput) {
    iwtest::Scratch scratch;
    std::string png = scratch.path("cli-monitor.png");
    // The tool's vacuum command on the example instrument and resources.
    auto status = [](const std::vector<std::string>& words) {
        std::vector<std::string> all{
            "vacuum", "--instrument", sourceDir() + "/examples/simulated-instrument/instrument.ini",
            "--resources", sourceDir() + "/examples/vacuum-monitor/vacuum-monitor.rc"};
        all.insert(all.end(), words.begin(), words.end());
        return iwtest::runTool(all).status;
    };
    // One name yields two pictures: the dialog's file adds "-trip-levels" before the extension.
    ASSERT_EQ(status({"--png", png, "--seconds", "1", "--trip-levels"}), 0);
    for (const std::string& file : {png, scratch.path("cli-monitor-trip-levels.png")}) {
        std::ifstream f(file, std::ios::binary);
        char magic[8] = {};
        f.read(magic, 8);
        // A PNG file has "PNG" in its second to fourth bytes. If the file cannot be read, the
        // buffer stays zero and the comparison fails.
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << file;
    }
    // Exit status 2 means the command line was refused; 1 means it was understood but the work
    // failed, as with the unreadable instrument and the unwritable folder below.
    EXPECT_EQ(status({"--seconds", "-1", "--png", png}), 2);
    EXPECT_EQ(status({"--png", png, "extra"}), 2);
    EXPECT_EQ(iwtest::runTool({"vacuum", "--instrument", "/nonexistent.ini", "--png", png}).status,
              1);
    EXPECT_EQ(status({"--png", "/nonexistent-folder/monitor.png"}), 1);
}
