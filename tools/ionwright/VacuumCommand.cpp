// ionwright vacuum: the vacuum monitor on a simulated instrument, live under a display or
// rendered to PNG after a stretch of simulated time.
#include "Command.h"

#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/SimulatedInstrument.h>
#include <ionwright/outside/property/VacuumGauge.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/display/Render.h>
#include <ionwright/platform/windows/framework/FormView.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>
#include <ionwright/tune/TripLevelsDlg.h>
#include <ionwright/tune/VacuumMonitorView.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace ionwright::cli;

namespace {

// Set from the signal handler and polled by the live loop and the modal hook, so a signal ends the
// program through the normal shutdown steps.
std::atomic<bool> g_stop{false};
void onSignal(int) {
    g_stop = true;
}

// The concrete monitor: the tool's own clients, and a timer that hands the instrument's
// changes to the dials (it fires in modal loops too, so the dials move under the trip-levels
// dialog).
class ToolMonitorView : public CVacuumMonitorView {
public:
    ToolMonitorView(CInstCtlClient* ctl, CInstMonClient* mon) : ctl_(ctl), mon_(mon) {}
    // Hands the clients to the base class through its own pointers; OnTimer tests the monitor
    // pointer before using it.
    void Initialise() override {
        m_pInstCtlClient = ctl_;
        m_pInstMonClient = mon_;
    }
    void OnInitialUpdate() override {
        CVacuumMonitorView::OnInitialUpdate();
        // Started after the base class has done its own setup. Every 100 ms the timer asks the
        // client for the changes that came in since the last call.
        SetTimer(1, 100, nullptr);
    }
    void OnTimer(UINT_PTR id) {
        if (id == 1 && m_pInstMonClient)
            m_pInstMonClient->ProcessUpdates();
    }

private:
    // Neither client is owned: both are locals of the command function and must outlive the view.
    CInstCtlClient* ctl_;
    CInstMonClient* mon_;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ToolMonitorView, CVacuumMonitorView)
ON_WM_TIMER()
END_MESSAGE_MAP()

// Where the example files are: beside the source tree the tool was built from, or installed.
std::string exampleFile(const std::string& relative) {
    namespace fs = std::filesystem;
    // Candidate folders in order of preference: the environment's source tree, the build's data
    // folder, the source examples if compiled in, and last the installation the running program
    // belongs to.
    std::vector<std::string> roots;
    if (const char* s = std::getenv("IONWRIGHT_SOURCE_DIR"))
        roots.push_back(std::string(s) + "/examples");
    roots.push_back(std::string(IONWRIGHT_BUILD_DATADIR) + "/ionwright/examples");
#ifdef IONWRIGHT_SOURCE_EXAMPLES
    roots.push_back(IONWRIGHT_SOURCE_EXAMPLES);
#endif
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    // Goes up two levels from the program: /opt/x/bin/ionwright gives
    // /opt/x/share/ionwright/examples.
    if (!ec)
        roots.push_back((self.parent_path().parent_path() / "share/ionwright/examples").string());
    // The first root that holds the file wins. Passing ec keeps exists from throwing on an
    // unreadable folder, which then just counts as no match. An empty result tells the caller that
    // nothing was found.
    for (const auto& r : roots)
        if (fs::exists(r + "/" + relative, ec))
            return r + "/" + relative;
    return {};
}

// Writes seconds even when it returns false, so a caller must not use the value after a failure.
bool parseSeconds(const std::string& text, double& seconds) {
    char* end = nullptr;
    errno = 0;
    seconds = std::strtod(text.c_str(), &end);
    return !text.empty() && !*end && !errno && std::isfinite(seconds) && seconds >= 0;
}

// Prints where each trip-level slider of the dialog is on the screen, for scripts that drive
// the dialog.
void printSliders(HWND dialog) {
    for (VacuumGaugeTag* g = vacuumGaugeGetFirst(); g; g = vacuumGaugeGetNext(g)) {
        for (RIOPropertyTag* h : {g->hGaugeTripLevel, g->hProcessTripLevel}) {
            if (!h)
                continue;
            // A slider's control id is 41500 plus the instance id of its property, so instance 7
            // is looked up as control 41507.
            UINT id = 41500 + UINT(rioPropertyGetInstanceId(h));
            auto* slider =
                dynamic_cast<CSliderCtl*>(CWnd::FromHandle(::GetDlgItem(dialog, int(id))));
            // Null when the dialog has no such control or when it is of another class; that trip
            // level is then left out.
            if (!slider)
                continue;
            CRect client;
            slider->GetClientRect(&client);
            // Both rectangles start in client coordinates and are converted to screen coordinates
            // before the thumb's centre is taken, as a script needs screen positions to place the
            // pointer.
            CRect track = slider->GetTrackRect(client), thumb = slider->GetThumbRect(client);
            slider->ClientToScreen(&track);
            slider->ClientToScreen(&thumb);
            CPoint c = thumb.CenterPoint();
            std::printf("trip-level slider %d: thumb %ld %ld track %ld %ld value %g\n", int(id),
                        long(c.x), long(c.y), long(track.left), long(track.right),
                        slider->GetValue());
        }
    }
    std::fflush(stdout);
}

// Puts the suffix between stem and extension and keeps the folder: out/a.png with -trip-levels
// becomes out/a-trip-levels.png.
std::string siblingPng(const std::string& png, const char* suffix) {
    std::filesystem::path p(png);
    std::string stem = p.stem().string();
    return (p.parent_path() / (stem + suffix + p.extension().string())).string();
}

int vacuum(const Parsed& p) {
    std::string instrument = p.value("--instrument"), resources = p.value("--resources");
    const std::string secondsText = p.value("--seconds"), png = p.value("--png");
    const bool haveInstrument = p.has("--instrument"), haveSeconds = p.has("--seconds");
    const bool havePng = p.has("--png"), haveResources = p.has("--resources");
    const bool tripLevels = p.has("--trip-levels");
    // A negative value means no time limit in live mode, while a picture needs a definite stretch
    // of simulated time.
    double seconds = havePng ? 5.0 : -1.0;
    if (haveSeconds && !parseSeconds(secondsText, seconds))
        return fail("--seconds takes a number of seconds", 2);
    if (!haveInstrument) {
        const char* env = std::getenv("IONWRIGHT_INSTRUMENT");
        // A variable that is set but empty counts as unset and falls back to the example.
        instrument = env && *env ? env : exampleFile("simulated-instrument/instrument.ini");
        if (instrument.empty())
            return fail("no instrument definition: give --instrument");
    }
    if (!haveResources) {
        resources = exampleFile("vacuum-monitor/vacuum-monitor.rc");
        if (resources.empty())
            return fail("the vacuum monitor's templates are missing: give --resources");
    }
    // A picture is made without a display, whatever DISPLAY says.
    if (havePng)
        setenv("IONWRIGHT_WINDOWS", "headless", 1);
    else if (!ionwright::windowsAreLive())
        return fail("no display to show the monitor on (DISPLAY is not set); use --png OUT");

    std::string error;
    // The templates must be loaded before the view and the trip-levels dialog are created, since
    // both are built from them.
    if (!ionwright::loadResourceScript(resources, &error))
        return fail(error);
    // Declared ahead of the clients, so it is destroyed after them.
    ionwright::SimulatedInstrument sim;
    if (!sim.startFile(instrument, error))
        return fail(error);
    CInstCtlClient ctl;
    CInstMonClient mon;
    // As an operator would, ask every switchable gauge to switch on; its controller decides.
    for (const auto& g : sim.definition().gauges)
        if (!g.enableCommand.empty())
            ctl.RioCommandPropertyWriteRemote(getPropertyHandleFromSymbol(g.enableCommand.c_str()));

    auto* frame = new CFrameWnd;
    if (!frame->Create(nullptr, "Vacuum Monitor", WS_OVERLAPPEDWINDOW, CRect(40, 40, 760, 620)))
        return fail("cannot make the monitor's window");
    // The view keeps pointers to ctl and mon, which is why the window is destroyed before this
    // function returns on the normal paths.
    auto* view = new ToolMonitorView(&ctl, &mon);
    CRect client;
    frame->GetClientRect(&client);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, frame, AFX_IDW_PANE_FIRST)) {
        frame->DestroyWindow();
        return fail("cannot make the vacuum monitor view (template 10003)");
    }
    frame->SetActiveView(view);
    frame->RecalcLayout();
    // Called by hand because the view is created directly here; without it the update timer would
    // never start.
    view->OnInitialUpdate();
    frame->ShowWindow(SW_SHOW);
    // The handle is kept because the user can close the window during the live loop. Asking
    // IsWindow about a handle is still valid then, while using the frame object might not be.
    HWND frameHwnd = frame->GetSafeHwnd();

    if (havePng) {
        // Simulated time, in the instrument's ticks, with the dials brought up to date after
        // each.
        double tick = sim.definition().tick, done = 0.0;
        // The last step is shortened to land on the requested time: a tick of 0.5 and 1.2 seconds
        // give steps of 0.5, 0.5 and 0.2. The small margin keeps rounding in the sum from adding a
        // tiny extra step, and 0 seconds takes no step at all.
        while (done < seconds - 1e-9) {
            double dt = std::min(tick, seconds - done);
            sim.step(dt);
            done += dt;
            mon.ProcessUpdates();
            ionwright::pumpMessages();
        }
        // Made after the simulated time has passed, and modeless, so that the code can go on to
        // draw it instead of waiting for it to close.
        std::unique_ptr<CTripLevelsDlg> dialog;
        if (tripLevels) {
            dialog = std::make_unique<CTripLevelsDlg>(view);
            if (!dialog->Create(IDD_TRIP_LEVELS, view))
                return fail("cannot make the trip-levels dialog (template 10004)");
            dialog->ShowWindow(SW_SHOW);
        }
        // Lets the windows handle their pending messages before they are drawn.
        ionwright::pumpMessages();
        if (!ionwright::renderWindow(frameHwnd, png.c_str(), &error))
            return fail(error);
        std::printf("%s: %d gauges after %g s\n", png.c_str(), view->GetPanelCount(), seconds);
        if (dialog) {
            std::string second = siblingPng(png, "-trip-levels");
            if (!ionwright::renderWindow(dialog->GetSafeHwnd(), second.c_str(), &error))
                return fail(error);
            std::printf("%s: %d trip-level sliders\n", second.c_str(), dialog->GetSliderCount());
            dialog->DestroyWindow();
        }
        ::DestroyWindow(frameHwnd);
        return 0;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // From here the instrument advances on its own thread in real time, and the view's timer
    // brings the dials up to date.
    sim.startThread();
    auto start = std::chrono::steady_clock::now();
    auto timeUp = [&] {
        // With the -1 of an unlimited run this is false whatever the clock says.
        return seconds >= 0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
                   seconds;
    };
    auto over = [&] {
        // Closing or hiding the window ends the run just as a signal or the time limit does.
        return g_stop || timeUp() || !::IsWindow(frameHwnd) || !::IsWindowVisible(frameHwnd);
    };
    bool printed = false;
    // An open modal dialog runs its own message loop, which does not test the end condition above.
    // The hook does so in its place and posts a cancel, so the dialog closes and control gets back
    // to the main loop. It also prints the slider positions, once, as they exist only while the
    // dialog is open.
    ionwright::setModalIdleHook([&](HWND modal) {
        if (!printed && tripLevels) {
            printSliders(modal);
            printed = true;
        }
        if (g_stop || timeUp())
            ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    });
    if (tripLevels) {
        CWnd* button = view->GetDlgItem(IDC_VACUUM_MONITOR_TRIP_LEVELS);
        // Posted rather than called, so the dialog opens from within the message loop below, as if
        // the button had been clicked. A direct call would block here until the dialog was closed.
        view->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_VACUUM_MONITOR_TRIP_LEVELS, BN_CLICKED),
                          LPARAM(button ? button->GetSafeHwnd() : nullptr));
    }
    std::printf("vacuum monitor: %d gauges; close the window to end\n", view->GetPanelCount());
    std::fflush(stdout);
    while (!over())
        ionwright::pumpMessagesUntil(over, 100);
    // The hook refers to locals of this function, so it is removed before they go out of scope.
    ionwright::setModalIdleHook({});
    // The simulation is stopped before the window goes, and the window is destroyed only if the
    // user has not already closed it.
    sim.stopThread();
    if (::IsWindow(frameHwnd))
        ::DestroyWindow(frameHwnd);
    return 0;
}

const Register reg{{
    .name = "vacuum",
    .options = {{"--instrument", "DEF",
                 "the instrument definition (default: IONWRIGHT_INSTRUMENT, else the example)"},
                {"--seconds", "S",
                 "live: close after S seconds; PNG: S simulated seconds first (default 5)"},
                {"--png", "OUT", "draw the monitor to the PNG file OUT instead of showing it"},
                {"--trip-levels", "",
                 "open the trip-levels dialog too (with --png a second picture beside OUT)"},
                {"--resources", "FILE.rc", "the monitor's templates (default: the example's)"}},
    .help = "the vacuum monitor on a simulated instrument: live under a display until closed, "
            "or a PNG after S simulated seconds",
    .run = vacuum,
}};

} // namespace
