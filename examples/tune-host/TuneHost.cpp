/*
 * Opens a tune window on a simulated instrument, then either keeps it running live or draws its
 * tabs and dialogs into PNG files. run() builds a Host whose start() brings up the simulator, the
 * application object and the frame with its view, in that order. Control then passes to runLive(),
 * or to advance() followed by renderAll(). Simulated time moves in steps on the calling thread in
 * advance(), but on the simulator's own thread in runLive(). settle() carries pending changes into
 * the window, so it runs after each step and before tab pictures. The other Host methods use the
 * pointers start() sets, so it must succeed first.
 */
#include "TuneHost.h"

#include "HostPages.h"
#include "HostTuneView.h"
#include "resource.h"

#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/property/SimulatedInstrument.h>
#include <ionwright/platform/windows/framework/FormView.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/display/Render.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>
#include <ionwright/tune/ExpCalDialog.h>
#include <ionwright/tune/MCPConditioningDialog.h>
#include <ionwright/tune/ReadbackOptions.h>
#include <ionwright/tune/SmoothPeakDlg.h>
#include <ionwright/tune/TuneAcquireOrigin.h>
#include <ionwright/tune/TuneAcquireStart.h>
#include <ionwright/tune/TuneInstrumentName.h>
#include <ionwright/tune/TuneResourceIds.h>
#include <ionwright/tune/TuningSetupDialog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tunehost {

namespace {

bool isDataDir(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "tune-host.rc", ec);
}

std::string exeDir() {
    std::error_code ec;
    // The kernel's link to the running program makes the result independent of the working
    // directory and of argv[0].
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string defaultInstrument(const std::string& dir) {
    // The data folder's own file wins over the sibling example's. For dir "/a/tune-host" the
    // second candidate normalises to "/a/simulated-instrument/instrument.ini".
    for (const fs::path& p : {fs::path(dir) / "instrument.ini",
                              fs::path(dir) / ".." / "simulated-instrument" / "instrument.ini"}) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec))
            return p.lexically_normal().string();
    }
    return {};
}

// Runs a modeless dialog long enough to draw it, then writes it.
bool renderDialog(CWnd& dialog, const std::string& path, std::vector<std::string>& written,
                  std::string& error) {
    dialog.ShowWindow(SW_SHOW);
    // Messages queued by showing the dialog are handled before the picture is taken. The dialog
    // stays visible afterwards, so the caller hides or destroys it.
    ionwright::pumpMessages();
    if (!ionwright::renderWindow(dialog, path.c_str(), &error))
        return false;
    written.push_back(path);
    return true;
}

} // namespace

std::string dataDir() {
    // A variable that is set but empty counts as unset. A non-empty value is returned without the
    // isDataDir() test, so a wrong folder only shows when start() loads the script.
    if (const char* env = std::getenv("IONWRIGHT_TUNE_HOST_DIR"); env && *env)
        return env;
    // Installed in bin/, or in libexec/ionwright/ where `ionwright tune` finds it.
    const std::string exe = exeDir();
    for (const char* up : {"..", "../.."}) {
        // From /usr/bin the first round gives /usr/share/ionwright/tune-host; from
        // /usr/libexec/ionwright the second round gives the same folder.
        const fs::path dir = fs::path(exe) / up / "share" / "ionwright" / "tune-host";
        // With an empty exe the candidate would be relative to the working directory, so it is
        // never accepted.
        if (!exe.empty() && isDataDir(dir))
            return dir.lexically_normal().string();
    }
#ifdef TUNE_HOST_DATA_DIR
    if (isDataDir(TUNE_HOST_DATA_DIR))
        return TUNE_HOST_DATA_DIR;
#endif
#ifdef TUNE_HOST_SOURCE_DIR
    return TUNE_HOST_SOURCE_DIR;
#else
    return ".";
#endif
}

CTuneHostApp::CTuneHostApp() : CMSApp("Ionwright Tune") {}

void CTuneHostApp::SaveMCPConditioningSettings(CMCPConditioningDialog* dialog) {
    // The values are copied and the pointer is not kept, because the dialog can be a local object,
    // as it is in renderAll().
    m_nSavedStartVoltage = dialog->m_nStartVoltage;
    m_nSavedEndVoltage = dialog->m_nEndVoltage;
    m_nSavedDuration = dialog->m_nRampDuration;
    m_nSavedInterval = dialog->m_nStepInterval;
    ++m_nSaveCount;
}

Host::Host() = default;

Host::~Host() {
    // The window goes first, while the document, simulator and application it was built on still
    // exist. After a live window has been closed, runLive() has set frame_ to null and this step
    // is skipped.
    if (frame_ && frame_->GetSafeHwnd())
        frame_->DestroyWindow(); // the frame and its view delete themselves
    frame_ = nullptr;
    view_ = nullptr;
    document_.reset();
    if (sim_)
        sim_->stopThread();
    // Reset by hand because members are destroyed in reverse order of declaration, which would
    // otherwise release sim_ before app_.
    app_.reset();
}

bool Host::start(const Options& options, std::string& error) {
    const std::string dir = dataDir();
    if (!ionwright::loadResourceScript(dir + "/tune-host.rc", &error))
        return false;
    const std::string instrument =
        options.instrument.empty() ? defaultInstrument(dir) : options.instrument;
    if (instrument.empty()) {
        error = "no instrument definition found in " + dir;
        return false;
    }
    sim_ = std::make_unique<ionwright::SimulatedInstrument>();
    if (!sim_->startFile(instrument, error))
        return false;
    // A static member, shared by the whole process, so it is set before the window and its pages
    // are built.
    CDetectorPage::s_boardStatusFile = dir + "/board-status.xml";

    app_ = std::make_unique<CTuneHostApp>();
    app_->CreateInstrumentClients();
    app_->SetInstrumentName(sim_->definition().name.c_str());

    auto* frame = new CFrameWnd;
    CCreateContext context;
    // Create() builds the view from this context, so the view class and the document must both be
    // filled in before the call.
    context.m_pNewViewClass = RUNTIME_CLASS(CHostTuneView);
    document_ = std::make_unique<CDocument>();
    context.m_pCurrentDoc = document_.get();
    CString title;
    if (!title.LoadString(IDS_HOST_TITLE))
        title = "Ionwright Tune";
    title += " - ";
    title += sim_->definition().name.c_str();
    if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr,
                       nullptr, 0, &context)) {
        error = "the tune window could not be created";
        return false;
    }
    // Stored before the remaining checks, so that if one of them fails the destructor still
    // destroys the window.
    frame_ = frame;
    view_ = dynamic_cast<CHostTuneView*>(frame->GetActiveView());
    if (!view_) {
        error = "the tune window has no tune view";
        return false;
    }
    // IsInitialised() is tested only after this call has given the view its initial update. FALSE
    // leaves showing the frame to renderAll() and runLive().
    frame->InitialUpdateFrame(context.m_pCurrentDoc, FALSE);
    if (!view_->IsInitialised()) {
        error = "the tune pages could not be created";
        return false;
    }
    settle();
    return true;
}

void Host::settle() {
    // Handling messages can produce monitor updates and the reverse, so both are drained in rounds
    // until one finds no work. The limit of four keeps a steady source of work from holding the
    // caller, which means some may remain on return.
    for (int round = 0; round < 4; ++round) {
        int work = ionwright::pumpMessages();
        if (CInstMonClient* monitor = app_->GetInstMonClient())
            work += monitor->ProcessUpdates();
        if (work == 0)
            break;
    }
}

void Host::advance(double seconds) {
    // The fallback of 0.1 also guarantees progress: with a tick of zero the loop below would never
    // end.
    const double tick = sim_->definition().tick > 0 ? sim_->definition().tick : 0.1;
    for (double done = 0.0; done < seconds; done += tick) {
        // The last step is cut to what is left: 0.25 seconds with a tick of 0.1 runs as 0.1, 0.1
        // and 0.05. Zero or negative seconds make no step.
        sim_->step(std::min(tick, seconds - done));
        settle();
    }
}

bool Host::renderAll(const std::string& dir, std::vector<std::string>& written,
                     std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot make " + dir + ": " + ec.message();
        return false;
    }
    frame_->ShowWindow(SW_SHOW);
    settle();
    const CDWordArray& ids = view_->GetStripIds();
    for (int i = 0; i < ids.GetSize(); ++i) {
        view_->GetTabCtrl().SetCurSel(i);
        // Selecting a tab from code sends no selection-change notification, so the page has to be
        // switched separately.
        view_->switchTabPage(i);
        settle();
        TCITEM item{};
        char text[100] = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        view_->GetTabCtrl().GetItem(i, &item);
        std::string name = text;
        // A second tab labelled "Ion Source" becomes tab-2-ion-source.png, and the number keeps
        // equal labels apart. The cast is needed because tolower() is undefined for negative char
        // values.
        for (char& c : name)
            c = c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
        const std::string path = dir + "/tab-" + std::to_string(i + 1) + "-" + name + ".png";
        if (!ionwright::renderWindow(*frame_, path.c_str(), &error))
            return false;
        written.push_back(path);
    }
    view_->GetTabCtrl().SetCurSel(0);
    view_->switchTabPage(0);

    CWnd* owner = frame_;
    // The dialogs the view keeps, opened as its buttons open them.
    if (CTuneAcquireStart* acquire = view_->AcquireDialog()) {
        if (!renderDialog(*acquire, dir + "/dialog-acquire-start.png", written, error))
            return false;
        // The button handlers are called directly, so the acquire dialog opens its own child
        // dialogs; one that is still null afterwards is skipped.
        acquire->OnTuneAcquirePbOrigin();
        if (CWnd* origin = acquire->GetOriginDialog())
            if (!renderDialog(*origin, dir + "/dialog-acquire-origin.png", written, error))
                return false;
        acquire->OnTuneAcquirePbCal();
        if (CWnd* cal = acquire->GetCalibrationDialog())
            if (!renderDialog(*cal, dir + "/dialog-calibration.png", written, error))
                return false;
        acquire->OnCancel();
        // The pointers are fetched again after OnCancel() instead of being reused, so a dialog
        // that no longer exists is passed over.
        if (acquire->GetOriginDialog())
            acquire->GetOriginDialog()->ShowWindow(SW_HIDE);
        if (acquire->GetCalibrationDialog())
            acquire->GetCalibrationDialog()->ShowWindow(SW_HIDE);
    }
    if (CTuningSetupDialog* setup = view_->TuningSetupDialog()) {
        if (!renderDialog(*setup, dir + "/dialog-tuning-setup.png", written, error))
            return false;
        // Hidden and not destroyed, because the view keeps this dialog.
        setup->ShowWindow(SW_HIDE);
    }
    if (CSmoothPeakDlg* smoothing = view_->SmoothingDialog()) {
        if (!renderDialog(*smoothing, dir + "/dialog-smoothing.png", written, error))
            return false;
        smoothing->ShowWindow(SW_HIDE);
    }
    // The modal ones, made modeless for their pictures.
    {
        CReadbackOptions dialog(owner, TRUE);
        if (!dialog.Create(IDD_READBACK_OPTIONS, owner) ||
            !renderDialog(dialog, dir + "/dialog-readback-options.png", written, error))
            return false;
        dialog.DestroyWindow();
    }
    {
        CTuneInstrumentName dialog(owner);
        // The name is assigned before Create(), since a dialog initialises its controls while it
        // is being created.
        dialog = app_->GetInstrumentName();
        if (!dialog.Create(IDD_TUNE_INSTRUMENT_NAME, owner) ||
            !renderDialog(dialog, dir + "/dialog-instrument-name.png", written, error))
            return false;
        dialog.DestroyWindow();
    }
    {
        // The conditioning dialog as it opens, and ramping: the instrument goes to operate
        // and the ramp is stepped by its own timer handler.
        CMCPConditioningDialog dialog(app_->GetInstCtlClient(), view_, "OPERATE_STATUS",
                                      IDD_MCP_CONDITIONING);
        if (!dialog.Create(IDD_MCP_CONDITIONING, owner) ||
            !renderDialog(dialog, dir + "/dialog-mcp-conditioning.png", written, error))
            return false;
        app_->GetInstCtlClient()->RioCommandPropertyWriteRemote(
            getPropertyHandleFromSymbol("OPERATE_COMMAND"));
        // Half a simulated second lets the simulator act on the operate command, and its changes
        // reach the clients, before the ramp is started.
        advance(0.5);
        dialog.OnStartButtonClicked();
        // Calling the handler directly avoids waiting for real timer messages. The loop stops
        // early if the ramp ends, and 60 ticks bound it otherwise.
        for (int tick = 0; tick < 60 && dialog.RampRunning(); ++tick)
            dialog.OnTimer(CMCPConditioningDialog::kTimerId);
        settle();
        if (!renderDialog(dialog, dir + "/dialog-mcp-conditioning-running.png", written, error))
            return false;
        dialog.OnAbortButtonClicked();
        // Aborting may already have closed the window, so the handle is checked first.
        if (dialog.GetSafeHwnd())
            dialog.DestroyWindow();
    }
    settle();
    return true;
}

int Host::runLive(double seconds) {
    frame_->ShowWindow(SW_SHOW);
    frame_->UpdateWindow();
    settle();
    // Where the shown page's entry boxes are on the screen, for whoever drives the window.
    std::printf("tune window: %s\n", CString(app_->GetInstrumentName()).GetString());
    if (CWnd* page = view_->GetCurrentPage())
        for (CWnd* child = page->GetWindow(GW_CHILD); child; child = child->GetNextWindow()) {
            const int id = child->GetDlgCtrlID();
            if (id < IDC_EDIT_FIRST || id > IDC_EDIT_LAST)
                continue;
            CRect r;
            child->GetWindowRect(&r);
            std::printf("edit %d: %ld %ld %ld %ld\n", id, long(r.left), long(r.top), long(r.right),
                        long(r.bottom));
        }
    // Output to a pipe is normally held in a buffer, so without the flush a program reading these
    // positions could wait until exit.
    std::fflush(stdout);
    sim_->startThread();
    // The frame object deletes itself when the user closes the window, so the loop watches a copy
    // of the handle and never touches frame_.
    const HWND hwnd = frame_->GetSafeHwnd();
    const auto begin = std::chrono::steady_clock::now();
    // Negative seconds never expire, and zero expires at once. The steady clock is unaffected by
    // changes to the system time.
    auto expired = [&] {
        return seconds >= 0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() >=
                   seconds;
    };
    while (::IsWindow(hwnd) && !expired())
        ionwright::pumpMessagesUntil([&] { return !::IsWindow(hwnd) || expired(); }, 200);
    sim_->stopThread();
    // A closed window has taken the frame and view objects with it, so the pointers are cleared
    // before the destructor can use them.
    if (!::IsWindow(hwnd)) {
        frame_ = nullptr;
        view_ = nullptr;
    }
    return 0;
}

int run(const Options& options, std::string& error) {
    // Tested before a Host exists, so nothing has to be undone. PNG mode skips the test.
    if (options.live && !ionwright::windowsAreLive()) {
        error = "no display for a live tune window (set DISPLAY, or use --png DIR)";
        return 1;
    }
    Host host;
    if (!host.start(options, error))
        return 1;
    if (options.live)
        return host.runLive(options.seconds);
    // The pictures show an instrument in operate, as a user would tune it.
    host.app().GetInstCtlClient()->RioCommandPropertyWriteRemote(
        getPropertyHandleFromSymbol("OPERATE_COMMAND"));
    // An explicit 0 is honoured and makes no step; only a negative value, the default, selects 5
    // seconds.
    host.advance(options.seconds >= 0 ? options.seconds : 5.0);
    std::vector<std::string> written;
    if (!host.renderAll(options.pngDir, written, error))
        return 1;
    for (const std::string& path : written)
        std::printf("%s\n", path.c_str());
    return 0;
}

} // namespace tunehost
