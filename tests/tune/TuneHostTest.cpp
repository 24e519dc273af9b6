// The example tune host end to end: its window on the simulated instrument, what the user's
// changes write, what the readbacks show, the dialogs its buttons open and its pictures.
#include "TuneTestSupport.h"
#include "common/Scratch.h"
#include "common/ToolRunner.h"

#include <HostPages.h>
#include <HostTuneView.h>
#include <TuneHost.h>
#include <resource.h>

#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/property/SimulatedInstrument.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/tune/SmoothPeakDlg.h>
#include <ionwright/tune/TuneAcquireStart.h>
#include <ionwright/tune/TunePage.h>
#include <ionwright/tune/TuningSetupDialog.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

// Starts a new host for each test. The tests act as a user would, through control messages or the
// controls' own user-input calls, let time pass with host.advance, and then check both the
// instrument's write log and what the controls show.
class TuneHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        tunehost::Options options;
        // A live host needs a display, so the fixture starts the other kind.
        options.live = false;
        ASSERT_TRUE(host.start(options, error)) << error;
        view = host.view();
        ASSERT_NE(view, nullptr);
    }
    CTunePage* page(UINT id) { return dynamic_cast<CTunePage*>(view->GetPage(id)); }
    // The page must exist, because its pointer is used unchecked. A control of another class comes
    // back as null from the cast, which is why callers assert the result before using it.
    template <class T> T* control(UINT pageId, int id) {
        return dynamic_cast<T*>(page(pageId)->GetDlgItem(id));
    }
    // In Win32, SetCurSel moves the selection without notifying the parent, so the page is
    // switched by the explicit call that follows. Positions count from zero: 3 is the fourth tab,
    // vacuum.
    void show(int position) {
        view->GetTabCtrl().SetCurSel(position);
        view->switchTabPage(position);
        host.settle();
    }
    // The writes the simulated instrument has received, by symbol.
    std::vector<std::string> writtenSymbols() {
        std::vector<std::string> s;
        for (const auto& w : host.instrument().writes())
            s.push_back(w.symbol);
        return s;
    }
    // Sends the parent the notification a clicked button would send, without pressing the button
    // itself. A check box therefore keeps its state, and callers must set or clear it first.
    void click(CWnd* parent, int id) {
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                            LPARAM(parent->GetDlgItem(id)->GetSafeHwnd()));
        host.settle();
    }
    tunehost::Host host;
    CHostTuneView* view = nullptr;
};

} // namespace

TEST_F(TuneHostTest, OpensFourTabsOfBoundPages) {
    ASSERT_TRUE(view->IsInitialised());
    EXPECT_EQ(view->GetTabCount(), 4);
    for (UINT id : {IDD_PAGE_SOURCE, IDD_PAGE_GAS, IDD_PAGE_DETECTOR, IDD_PAGE_VACUUM}) {
        ASSERT_NE(page(id), nullptr) << id;
        EXPECT_GT(page(id)->GetBindingCount(), 3) << id;
        EXPECT_EQ(page(id)->GetInstCtlClient(), host.app().GetInstCtlClient());
    }
    EXPECT_EQ(view->GetCurrentPage(), page(IDD_PAGE_SOURCE));
    EXPECT_STREQ(host.app().GetInstrumentName(), "Ionwright Demo");
    // The board-status file coloured the detector's registers.
    auto* psu = page(IDD_PAGE_DETECTOR)->GetDlgItem(IDC_PSU_BITS);
    ASSERT_NE(psu, nullptr);
    EXPECT_EQ(page(IDD_PAGE_DETECTOR)->GetBitRegisterId("PSU_BOARD_STATUS"), UINT(IDC_PSU_BITS));
}

// Follows one value round the whole loop: 4.2 set on the slider is written to the setting, the
// readback drifts towards it, and the monitor brings the readback to both the edit control and the
// slider.
TEST_F(TuneHostTest, ASliderChangeReachesTheInstrumentAndItsReadbackComesBack) {
    // The flag is static, so it outlives the host of an earlier test and has to be cleared here
    // for the final check to mean anything.
    CTunePage::m_bModified = 0;
    auto* slider = control<CSliderCtl>(IDD_PAGE_SOURCE, IDC_CAPILLARY_SLIDER);
    auto* readback = control<CEditCtl>(IDD_PAGE_SOURCE, IDC_CAPILLARY_READBACK);
    ASSERT_TRUE(slider && readback);
    EXPECT_NEAR(slider->GetValue(), 3.0, 1e-9);
    ASSERT_TRUE(slider->SetValueFromUser(4.2));
    host.advance(3.0); // the readback lags 0.4 s behind its setting
    const auto writes = host.instrument().writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().symbol, "CAPILLARY_VOLTAGE_SETTING");
    EXPECT_NEAR(writes.back().applied, 4.2, 1e-6);
    // The tolerance is wide because the readback approaches its setting over time, while the
    // written value above is checked to 1e-6.
    EXPECT_NEAR(
        rioPropertyGetLastTransferVal(getPropertyHandleFromSymbol("CAPILLARY_VOLTAGE_READBACK")),
        4.2, 0.05);
    EXPECT_NEAR(readback->GetReadbackValue(), 4.2, 0.05);
    EXPECT_NEAR(std::atof(readback->GetReadbackText()), 4.2, 0.05);
    EXPECT_NEAR(slider->GetReadbackValue(), 4.2, 0.05);
    EXPECT_EQ(CTunePage::m_bModified, 1);
    host.settle();
    CString modified;
    view->GetDlgItemText(IDC_HOST_MODIFIED, modified);
    // The label is refreshed from the view's timer. Sending the message by hand makes the second
    // read independent of how much time has passed.
    view->SendMessage(WM_TIMER, CHostTuneView::kRefreshTimer);
    view->GetDlgItemText(IDC_HOST_MODIFIED, modified);
    EXPECT_STREQ(modified, "Settings changed");
}

TEST_F(TuneHostTest, CommandButtonsAndCheckBoxesWriteTheirCommands) {
    auto* lamp = control<CLampCtl>(IDD_PAGE_SOURCE, IDC_OPERATE_LAMP);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetState(), 0);
    click(page(IDD_PAGE_SOURCE), IDC_OPERATE_BUTTON);
    // The command does not change the lamp directly: the instrument has to take it and
    // OPERATE_STATUS has to come back, which needs time to pass.
    host.advance(0.5);
    EXPECT_EQ(rioPropertyGetLastTransferVal(getPropertyHandleFromSymbol("OPERATE_STATUS")), 1.0);
    EXPECT_EQ(lamp->GetState(), 1);
    click(page(IDD_PAGE_SOURCE), IDC_STANDBY_BUTTON);
    host.advance(0.5);
    EXPECT_EQ(lamp->GetState(), 0);

    show(3);
    CTunePage* vacuum = page(IDD_PAGE_VACUUM);
    auto* check = dynamic_cast<CButton*>(vacuum->GetDlgItem(IDC_PENNING_CHECK));
    ASSERT_NE(check, nullptr);
    // The page looks at the box's state when the notification arrives, so checked yields the
    // enable command and unchecked the disable command.
    check->SetCheck(BST_CHECKED);
    click(vacuum, IDC_PENNING_CHECK);
    check->SetCheck(BST_UNCHECKED);
    click(vacuum, IDC_PENNING_CHECK);
    host.advance(0.2);
    // The log is compared whole and in order, so it also proves that starting the host and
    // changing tabs wrote nothing.
    EXPECT_EQ(writtenSymbols(),
              (std::vector<std::string>{"OPERATE_COMMAND", "STANDBY_COMMAND",
                                        "PENNING_ENABLE_COMMAND", "PENNING_DISABLE_COMMAND"}));
}

TEST_F(TuneHostTest, ItsButtonsOpenTheTuneDialogs) {
    // Collects message boxes so that the test can count them and read their text.
    ionwright::MessageBoxRecorder boxes;
    click(view, IDC_HOST_ACQUIRE);
    CTuneAcquireStart* acquire = view->AcquireDialog();
    ASSERT_NE(acquire, nullptr);
    EXPECT_TRUE(acquire->IsWindowVisible());
    acquire->SetDlgItemText(IDC_TUNE_ACQUIRE_SCAN_TIME, "0"); // below the host's minimum
    click(acquire, IDC_TUNE_ACQUIRE_START_BUTTON);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Scan Time must be in the range between 0.00 and 1000.00");
    // Find returns the position of the match, so 0 means that the status text begins with these
    // words.
    EXPECT_EQ(view->GetStatusText().Find("Acquisition not started"), 0);
    acquire->SetDlgItemText(IDC_TUNE_ACQUIRE_SCAN_TIME, "0.5");
    click(acquire, IDC_TUNE_ACQUIRE_START_BUTTON);
    // The count is still the one from the refused start, so the accepted start raised no box of
    // its own.
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(view->GetStatusText().Find("Acquiring c:\\orbanta\\default.pro\\data\\default.raw"),
              0);

    click(view, IDC_HOST_TUNING_SETUP);
    click(view->TuningSetupDialog(), IDC_TUNING_START);
    EXPECT_EQ(view->GetStatusText().Find("Tuning 100.00 to 1000.00 Da"), 0);

    click(view, IDC_HOST_SMOOTHING);
    CSmoothPeakDlg* smoothing = view->SmoothingDialog();
    smoothing->CheckDlgButton(IDC_SMOOTH_ENABLE, BST_CHECKED);
    click(smoothing, IDC_SMOOTH_ENABLE);
    EXPECT_EQ(view->GetSmoothingWidth(), 2);

    // The modal ones, answered as a user would.
    auto previous = ionwright::setModalIdleHook([&](HWND modal) {
        // One hook answers four different dialogs and tells them apart by the controls they
        // contain. It must end the dialog on each path, by abort or OK, or the click that opened
        // it would not return.
        CWnd* dialog = CWnd::FromHandle(modal);
        if (dialog->GetDlgItem(IDC_INSTRUMENT_NAME))
            dialog->SetDlgItemText(IDC_INSTRUMENT_NAME, "Bench 3");
        if (dialog->GetDlgItem(IDC_READBACK_ALWAYS_ON))
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_READBACK_ALWAYS_ON, BN_CLICKED));
        // The conditioning dialog is left by its abort button instead of OK, so that no voltage
        // step is written.
        if (dialog->GetDlgItem(IDC_MCP_ABORT))
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MCP_ABORT, BN_CLICKED));
        else
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    // The modal dialog runs inside this click, so its result can be checked straight after.
    click(view, IDC_HOST_INSTRUMENT_NAME);
    EXPECT_STREQ(host.app().GetInstrumentName(), "Bench 3");
    EXPECT_STREQ(view->GetStatusText(), "Instrument name: Bench 3");
    click(view, IDC_HOST_READBACK);
    EXPECT_STREQ(view->GetStatusText(), "Readbacks on");
    click(view, IDC_HOST_CALIBRATION);
    EXPECT_STREQ(view->GetStatusText(), "Calibration files set");
    click(view, IDC_HOST_MCP);
    // The hook is shared state outside the fixture, so the earlier one is put back for later
    // tests.
    ionwright::setModalIdleHook(previous);
    EXPECT_EQ(writtenSymbols().size(), 0u); // aborted before any step
}

TEST_F(TuneHostTest, RendersEveryTabAndDialog) {
    host.advance(1.0);
    const std::string dir = iwtest::scratch().path("pictures");
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(host.renderAll(dir, written, error)) << error;
    EXPECT_EQ(written.size(), 13u);
    for (const std::string& path : written) {
        std::ifstream in(path, std::ios::binary);
        char signature[8] = {};
        in.read(signature, 8);
        // A PNG file starts with a non-text byte followed by the letters PNG, so the comparison
        // skips the first of the eight bytes read.
        EXPECT_EQ(std::string(signature + 1, 3), "PNG") << path;
        // The size floor catches files that have a valid signature but hardly any picture data.
        EXPECT_GT(std::filesystem::file_size(path), 2000u) << path;
    }
    EXPECT_EQ(std::filesystem::path(written[0]).filename(), "tab-1-source.png");
}

// Runs the command-line tool and separates its exit codes: 0 for success, 2 for arguments it
// cannot accept, and 1 for a run that fails after its arguments were understood.
TEST(TuneCommand, WritesPicturesAndRefusesBadArguments) {
    iwtest::Scratch scratch;
    const std::string dir = scratch.path("cli-pictures");
    auto tune = [](std::vector<std::string> words, const iwtest::RunOptions& options = {}) {
        words.insert(words.begin(), "tune");
        return iwtest::runTool(words, options);
    };
    iwtest::ToolResult r = tune({"--png", dir, "--seconds", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(dir + "/tab-4-vacuum.png"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir + "/dialog-mcp-conditioning-running.png"));
    // The directory is valid here, so the refusal comes from the seconds value, which is not a
    // number.
    EXPECT_EQ(tune({"--seconds", "soon", "--png", dir}).status, 2);
    EXPECT_EQ(tune({"--frobnicate"}).status, 2);
    // The arguments are well formed and only the file is absent, hence status 1 instead of 2, with
    // the file named in the error text.
    r = tune({"--png", dir, "--instrument", "/no/such/instrument.ini"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("instrument.ini"), std::string::npos) << r.err;
    // Live without a display says so.
    iwtest::RunOptions noDisplay;
    noDisplay.env["DISPLAY"] = std::nullopt;
    noDisplay.env["IONWRIGHT_WINDOWS"] = "headless";
    // No picture directory is given, which makes this a live run.
    r = tune({"--seconds", "1"}, noDisplay);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}
