/*
 * Checks the tune dialogs by filling in their controls, calling handlers or sending commands, and
 * looking at the members, the windows and the messages that result. Modeless dialogs post their
 * outcome to a notify window and hide, so the tests pump messages before they count what a
 * MessageSink received, and destroy the dialog themselves. Message boxes, the file dialog and the
 * modal loop are replaced by recorders or hooks, so nothing waits for a user. The smoothing test
 * instead passes values to a separate thread and reads them back through atomics.
 */
#include "TuneTestSupport.h"

#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/events/UIThread.h>
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/framework/FileDialog.h>
#include <ionwright/tune/ExpCalDialog.h>
#include <ionwright/tune/MCPConditioningDialog.h>
#include <ionwright/tune/ReadbackOptions.h>
#include <ionwright/tune/SmoothPeakDlg.h>
#include <ionwright/tune/TuneAcquireOrigin.h>
#include <ionwright/tune/TuneAcquireStart.h>
#include <ionwright/tune/TuneInstrumentName.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TuneResourceIds.h>
#include <ionwright/tune/TuningSetupDialog.h>

#include <atomic>
#include <functional>

using ionwright::MessageBoxRecorder;

namespace {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadHostResources();
        // The limits are cached in static state shared by all CTuneAcquireStart objects. Without
        // the reset, the 10 to 500 range of LimitsApp would carry over into later tests.
        CTuneAcquireStart::ResetCachedLimits();
    }
    // Delivers messages still queued, so that none is left for the next test.
    void TearDown() override { ionwright::pumpMessages(); }
};

// A host whose limits differ from the defaults and which counts the times it is asked.
class LimitsApp : public CMSApp {
public:
    double GetLowerMassLimit() override {
        // Only this getter counts, and its count stands for one round of asking the host.
        ++asked;
        return lower;
    }
    double GetUpperMassLimit() override { return 500.0; }
    double GetMinimumScanTime() override { return 0.05; }
    // Can be changed during a test, so that a second query would become visible as a different
    // limit.
    double lower = 10.0;
    int asked = 0;
};

} // namespace

TEST_F(DialogTest, AcquireStartReportsTheFirstFailingEntry) {
    const struct {
        const char* name;
        // Alters one fresh dialog that otherwise holds its defaults, so the expected message can
        // be traced to this change. An empty message means that the entries are accepted.
        std::function<void(CTuneAcquireStart&)> change;
        const char* message;
    } cases[] = {
        {"defaults", [](CTuneAcquireStart&) {}, ""},
        {"blank name", [](CTuneAcquireStart& d) { d.m_strDataFile = "  \t"; },
         "Please enter data file name."},
        {"duration", [](CTuneAcquireStart& d) { d.m_dRunDuration = 10000.5; },
         "Run Duration must be in the range between 0 and 10000"},
        {"negative duration", [](CTuneAcquireStart& d) { d.m_dRunDuration = -1; },
         "Run Duration must be in the range between 0 and 10000"},
        {"start mass at the top", [](CTuneAcquireStart& d) { d.m_fStartMass = 2047.99f; },
         "Start mass must be in the range between 2.00 and 2047.98"},
        {"end mass too low", [](CTuneAcquireStart& d) { d.m_fEndMass = 2.01f; },
         "End mass must be in the range between 2.02 and 2048.00"},
        {"scan time", [](CTuneAcquireStart& d) { d.m_fScanTime = 1000.5f; },
         "Scan Time must be in the range between 0.00 and 1000.00"},
        {"equal masses",
         [](CTuneAcquireStart& d) {
             // 500 passes both range checks, so this case reaches the comparison of the two
             // masses, which demands strictly less.
             d.m_fStartMass = 500.0f;
             d.m_fEndMass = 500.0f;
         },
         "Start Mass must be less than End Mass! "},
        {"inter-scan", [](CTuneAcquireStart& d) { d.m_fInterScanTime = 1001.0f; },
         "InterScan Time must be in the range between 0.00 and 1000.00"},
        {"inter-scan disabled",
         [](CTuneAcquireStart& d) {
             // The same value that fails in the case before is accepted here, because a disabled
             // inter-scan time is not checked.
             d.m_fInterScanTime = 1001.0f;
             d.m_bInterScanDisabled = TRUE;
         },
         ""},
        {"no format", [](CTuneAcquireStart& d) { d.m_strDataFormat.Empty(); },
         "Please select Data Format"},
        {"two faults, first wins",
         [](CTuneAcquireStart& d) {
             // Zero lies below the smallest scan time, and the name is blank too. The name is
             // checked earlier, so its message is the one reported.
             d.m_fScanTime = 0.0f;
             d.m_strDataFile = "";
         },
         "Please enter data file name."},
    };
    // The mass ranges are kept 0.02 apart: with limits 2 and 2048 a start mass may go up to
    // 2047.98 and an end mass must be at least 2.02. That is why 2047.99 and 2.01 fail.
    for (const auto& c : cases) {
        CTuneAcquireStart dialog(nullptr, nullptr);
        c.change(dialog);
        // Starts with text in it, to show that a successful validation clears the message instead
        // of leaving it alone.
        CString message = "stale", title;
        const int ok = dialog.ValidateEntries(message, title);
        EXPECT_STREQ(message, c.message) << c.name;
        EXPECT_EQ(ok, *c.message ? 0 : 1) << c.name;
        EXPECT_STREQ(title, *c.message ? "Acquisition Setup" : "") << c.name;
    }
}

TEST_F(DialogTest, AcquireStartAsksTheHostForItsLimitsOnce) {
    CTuneAcquireStart::ResetCachedLimits();
    // The app is not passed to the dialogs; they find it as the current host, so it has to exist
    // before the first dialog is constructed.
    LimitsApp app;
    CTuneAcquireStart first(nullptr, nullptr);
    EXPECT_FLOAT_EQ(first.m_fMassLowerLimit, 10.0f);
    EXPECT_FLOAT_EQ(first.m_fMassUpperLimit, 500.0f);
    EXPECT_FLOAT_EQ(first.m_fMinScanTime, 0.05f);
    // If the second dialog asked again it would get 50; it is expected to keep the cached 10.
    app.lower = 50.0;
    CTuneAcquireStart second(nullptr, nullptr);
    EXPECT_FLOAT_EQ(second.m_fMassLowerLimit, 10.0f);
    EXPECT_EQ(app.asked, 1);
    second.m_fStartMass = 5.0f;
    CString message, title;
    EXPECT_EQ(second.ValidateEntries(message, title), 0);
    // The cached limits drive the validation too: 500 less the gap of 0.02 gives 499.98.
    EXPECT_STREQ(message, "Start mass must be in the range between 10.00 and 499.98");
}

TEST_F(DialogTest, AcquireStartDataFileSplitsAtTheLastSeparator) {
    const struct {
        const char* path;
        const char* directory;
        const char* name;
    } cases[] = {
        {"c:\\orbanta\\default.pro\\data\\default.raw", "c:\\orbanta\\default.pro\\data",
         "default.raw"},
        {"/home/u/data/run.raw", "/home/u/data", "run.raw"},
        {"c:\\mixed/dir\\name.raw", "c:\\mixed/dir", "name.raw"},
        {"c:/mixed\\dir/name.raw", "c:/mixed\\dir", "name.raw"},
        {"\\rooted.raw", "", "\\rooted.raw"},
        {"plain.raw", "", "plain.raw"},
        {"c:\\dir\\", "c:\\dir", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Filled with other text so that the empty results in the table prove both outputs are
        // written.
        CString directory = "x", name = "y";
        // Either kind of slash can be the last separator. One at the very start does not split, so
        // "\rooted.raw" stays whole as the name, and a trailing one leaves the name empty.
        CTuneAcquireStart::GetDirectoryAndName(c.path, directory, name);
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
    // A backslash is put in only when both parts have text; otherwise the part that has some is
    // returned as it is.
    EXPECT_STREQ(CTuneAcquireStart::MakeIntoPathAndName("c:\\d", "n.raw"), "c:\\d\\n.raw");
    EXPECT_STREQ(CTuneAcquireStart::MakeIntoPathAndName("", "n.raw"), "n.raw");
    EXPECT_STREQ(CTuneAcquireStart::MakeIntoPathAndName("c:\\d", ""), "c:\\d");
    CTuneAcquireStart dialog(nullptr, nullptr);
    EXPECT_STREQ(dialog.m_strDataFile, "default.raw");
    EXPECT_STREQ(dialog.GetDataFilePath(), "c:\\orbanta\\default.pro\\data\\default.raw");
}

TEST_F(DialogTest, AcquireStartPostsToItsNotifyWindowAndHides) {
    MessageSink sink;
    CTuneAcquireStart dialog(nullptr, &sink);
    ASSERT_TRUE(dialog.Create(IDD_TUNE_ACQUIRE_START));
    dialog.ShowWindow(SW_SHOW);
    dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_START_MASS, "900");
    dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_END_MASS, "800");
    // Start mass 900 is above end mass 800, so validation fails: nothing is posted and the dialog
    // stays open for correction.
    dialog.OnTuneAcquireStart();
    ionwright::pumpMessages();
    EXPECT_EQ(sink.count(WM_TUNE_ACQUIRE_START), 0);
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_END_MASS, "950");
    // Sent as a button command this time, which also tests that the button is connected to the
    // handler called directly above.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TUNE_ACQUIRE_START_BUTTON, BN_CLICKED),
                       LPARAM(dialog.GetDlgItem(IDC_TUNE_ACQUIRE_START_BUTTON)->GetSafeHwnd()));
    ionwright::pumpMessages();
    EXPECT_EQ(sink.count(WM_TUNE_ACQUIRE_START), 1);
    EXPECT_FALSE(dialog.IsWindowVisible());
    // The value typed into the control has been copied to the member, where the receiver of the
    // notification can read it.
    EXPECT_FLOAT_EQ(dialog.m_fEndMass, 950.0f);
    dialog.DestroyWindow();
}

// Closing never refuses. A value outside its range is replaced by the lower limit and not by the
// nearest one, so an end mass of 3000 becomes 2.02 and a duration of 20000 becomes 0. In the
// second row 600 is in range but above the end mass of 500, so the start mass drops to 2.
TEST_F(DialogTest, AcquireStartCloseRepairsOutOfRangeFields) {
    const struct {
        const char *start, *end, *scan, *duration, *format;
        float wantStart, wantEnd, wantScan;
        double wantDuration;
    } cases[] = {
        {"1", "3000", "2000", "20000", "", 2.0f, 2.02f, 0.001f, 0.0},
        {"600", "500", "1", "30", "Centroid", 2.0f, 500.0f, 1.0f, 30.0},
        {"2047.99", "2048", "0.0001", "-5", "MCA", 2.0f, 2048.0f, 0.001f, 0.0},
        {"100", "100", "1", "10", "MCA", 100.0f, 2.02f, 1.0f, 10.0},
    };
    for (const auto& c : cases) {
        MessageSink sink;
        CTuneAcquireStart dialog(nullptr, &sink);
        ASSERT_TRUE(dialog.Create(IDD_TUNE_ACQUIRE_START));
        dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_START_MASS, c.start);
        dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_END_MASS, c.end);
        dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_SCAN_TIME, c.scan);
        dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_RUN_DURATION, c.duration);
        auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_TUNE_ACQUIRE_DATA_FORMAT));
        ASSERT_NE(combo, nullptr);
        // Index -1 clears the selection, which stands for a missing format and is repaired to
        // Continuum.
        combo->SetCurSel(*c.format ? combo->FindStringExact(-1, c.format) : -1);
        dialog.ShowWindow(SW_SHOW);
        dialog.OnTuneAcquireClose();
        ionwright::pumpMessages();
        EXPECT_FLOAT_EQ(dialog.m_fStartMass, c.wantStart) << c.start;
        EXPECT_FLOAT_EQ(dialog.m_fEndMass, c.wantEnd) << c.start;
        EXPECT_FLOAT_EQ(dialog.m_fScanTime, c.wantScan) << c.start;
        EXPECT_DOUBLE_EQ(dialog.m_dRunDuration, c.wantDuration) << c.start;
        EXPECT_STREQ(dialog.m_strDataFormat, *c.format ? c.format : "Continuum");
        // The notification goes out even when fields had to be repaired.
        EXPECT_EQ(sink.count(WM_TUNE_ACQUIRE_CLOSE), 1);
        EXPECT_FALSE(dialog.IsWindowVisible());
        // The repaired values are shown.
        CString shown;
        dialog.GetDlgItemText(IDC_TUNE_ACQUIRE_START_MASS, shown);
        EXPECT_FLOAT_EQ(float(atof(shown)), c.wantStart);
        dialog.DestroyWindow();
    }
}

TEST_F(DialogTest, AcquireStartEnablesScansOnlyForMCA) {
    CTuneAcquireStart dialog(nullptr, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_TUNE_ACQUIRE_START));
    CWnd* scans = dialog.GetDlgItem(IDC_TUNE_ACQUIRE_NUMBER_OF_SCANS);
    auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_TUNE_ACQUIRE_DATA_FORMAT));
    ASSERT_TRUE(scans && combo);
    // The default format is not MCA, so the field starts disabled.
    EXPECT_FALSE(scans->IsWindowEnabled());
    combo->SetCurSel(combo->FindStringExact(-1, "MCA"));
    // Selecting by code does not raise CBN_SELCHANGE, so the notification is sent by hand. Without
    // it the dialog would not learn of the new format.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TUNE_ACQUIRE_DATA_FORMAT, CBN_SELCHANGE),
                       LPARAM(combo->GetSafeHwnd()));
    EXPECT_TRUE(scans->IsWindowEnabled());
    combo->SetCurSel(combo->FindStringExact(-1, "Centroid"));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TUNE_ACQUIRE_DATA_FORMAT, CBN_SELCHANGE),
                       LPARAM(combo->GetSafeHwnd()));
    EXPECT_FALSE(scans->IsWindowEnabled());
    dialog.DestroyWindow();
}

TEST_F(DialogTest, AcquireStartBrowsesForADataFile) {
    CTuneAcquireStart dialog(nullptr, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_TUNE_ACQUIRE_START));
    ionwright::FileDialogRequest asked;
    // Stands in for the file dialog: it keeps the request for the checks below and answers at once
    // with a chosen path.
    auto previous = ionwright::setFileDialogPresenter([&](const ionwright::FileDialogRequest& r) {
        asked = r;
        ionwright::FileDialogAnswer a;
        a.result = IDOK;
        a.path = "/data/project/run42.raw";
        return a;
    });
    dialog.OnTuneAcquireDataBrowse();
    // Put back straight after the call, because the presenter holds a reference to the local
    // variable above.
    ionwright::setFileDialogPresenter(previous);
    // A save dialog is expected, which fits the overwrite prompt checked below.
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.defaultExt, "raw");
    EXPECT_EQ(asked.fileName, "default.raw");
    EXPECT_EQ(asked.initialDir, "c:\\orbanta\\default.pro\\data");
    EXPECT_EQ(asked.filter, "Data File (*.raw) | *.raw||");
    EXPECT_TRUE(asked.flags & OFN_OVERWRITEPROMPT);
    // The chosen path is split into directory and name, and the edit box shows the name alone.
    EXPECT_STREQ(dialog.m_strDataDirectory, "/data/project");
    EXPECT_STREQ(dialog.m_strDataFile, "run42.raw");
    CString shown;
    dialog.GetDlgItemText(IDC_TUNE_ACQUIRE_DATA_FILE, shown);
    EXPECT_STREQ(shown, "run42.raw");
    dialog.DestroyWindow();
}

TEST_F(DialogTest, AcquireStartCopiesCalibrationsThroughItsSubDialog) {
    CTuneAcquireStart dialog(nullptr, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_TUNE_ACQUIRE_START));
    // Set before the sub-dialog is opened, since opening it copies these values into its controls.
    dialog.SetPosCalibrationFilename("pos.cal");
    dialog.SetPosCalibrationEnabled(1);
    dialog.OnTuneAcquirePbCal();
    CExpCalDialog* cal = dialog.GetCalibrationDialog();
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(cal->IsWindowVisible());
    EXPECT_EQ(cal->IsDlgButtonChecked(IDC_CAL_POS_ENABLE), UINT(BST_CHECKED));
    // Each file box follows its own check box: positive was enabled above, negative was not.
    EXPECT_TRUE(cal->GetDlgItem(IDC_CAL_POS_FILE)->IsWindowEnabled());
    EXPECT_FALSE(cal->GetDlgItem(IDC_CAL_NEG_FILE)->IsWindowEnabled());
    cal->CheckDlgButton(IDC_CAL_NEG_ENABLE, BST_CHECKED);
    cal->SetDlgItemText(IDC_CAL_NEG_FILE, "neg.SCL");
    // The sub-dialog hides and posts a message. The parent copies the values back when that
    // message is handled, so the getters below are read after pumping.
    cal->OnOK();
    ionwright::pumpMessages(); // the sub-dialog's 0x44A
    EXPECT_FALSE(cal->IsWindowVisible());
    EXPECT_STREQ(dialog.GetNegCalibrationFilename(), "neg.SCL");
    EXPECT_EQ(dialog.GetNegCalibrationEnabled(), 1);
    EXPECT_STREQ(dialog.GetPosCalibrationFilename(), "pos.cal");
    dialog.OnTuneAcquirePbOrigin();
    ASSERT_NE(dialog.GetOriginDialog(), nullptr);
    EXPECT_TRUE(dialog.GetOriginDialog()->IsWindowVisible());
    // Starting must also hide a sub-dialog that is still open. The untouched defaults pass
    // validation, so the start goes through.
    dialog.OnTuneAcquireStart();
    EXPECT_FALSE(dialog.GetOriginDialog()->IsWindowVisible());
    dialog.DestroyWindow();
}

TEST_F(DialogTest, CalibrationFileNamesNeedTheirExactExtension) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {{"a.cal", true},  {"a.CAL", true},  {"a.scl", true},   {"a.SCL", true},
                 {"a.Cal", false}, {"a.sCl", false}, {"a.cal ", false}, {"cal", false},
                 {"", false},      {".cal", true},   {"a.calx", false}};
    // The extension must be all lower or all upper case, so "a.Cal" fails. It must also end the
    // name, so a trailing blank fails, while ".cal" with nothing before the dot passes.
    for (const auto& c : cases) {
        MessageBoxRecorder boxes;
        // The second argument selects the wording: false produces the message about the negative
        // file.
        EXPECT_EQ(CExpCalDialog::CheckFilenameIsValid(c.name, false), c.valid) << c.name;
        ASSERT_EQ(boxes.count(), c.valid ? 0u : 1u) << c.name;
        if (!c.valid) {
            EXPECT_EQ(boxes.shown()[0].text,
                      "Negative calibration file name is invalid. \nCalibration will be disabled!");
            EXPECT_TRUE(boxes.shown()[0].style & MB_ICONEXCLAMATION);
            EXPECT_TRUE(boxes.shown()[0].style & MB_SETFOREGROUND);
        }
    }
}

TEST_F(DialogTest, CalibrationOKSwitchesOffAnInvalidFileAndStaysOpen) {
    MessageSink sink;
    CExpCalDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_EXP_CAL));
    dialog.SetWindowForMessages(&sink);
    dialog.ShowWindow(SW_SHOW);
    dialog.CheckDlgButton(IDC_CAL_POS_ENABLE, BST_CHECKED);
    // The mixed-case extension is what makes the name invalid; no file with this name is needed.
    dialog.SetDlgItemText(IDC_CAL_POS_FILE, "positive.Cal");
    MessageBoxRecorder boxes;
    dialog.OnOK();
    ionwright::pumpMessages();
    ASSERT_EQ(boxes.count(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(boxes.shown()[0].text.rfind("Positive calibration file name is invalid.", 0), 0u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CAL_POS_ENABLE), UINT(BST_UNCHECKED));
    EXPECT_EQ(dialog.GetPosCalibrationEnabled(), 0);
    EXPECT_TRUE(dialog.IsWindowVisible());
    // The failed OK must not tell the owner anything, as the user still has to see the
    // switched-off box.
    EXPECT_EQ(sink.count(WM_CAL_DIALOG_OK), 0);
    // Now with the box off the name no longer matters.
    dialog.OnOK();
    ionwright::pumpMessages();
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(sink.count(WM_CAL_DIALOG_OK), 1);
    dialog.DestroyWindow();
}

TEST_F(DialogTest, CalibrationModalEndsWithOK) {
    CExpCalDialog dialog;
    dialog.SetNegCalibrationEnabled(1);
    dialog.SetNegCalibrationFilename("n.scl");
    // DoModal runs its own message loop and returns only when the dialog ends, so the hook has to
    // be in place beforehand to press OK from inside that loop.
    auto previous = ionwright::setModalIdleHook([](HWND modal) {
        CWnd::FromHandle(modal)->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ionwright::setModalIdleHook(previous);
    EXPECT_EQ(dialog.GetNegCalibrationEnabled(), 1);
}

TEST_F(DialogTest, TuningSetupStartsOnlyWithAMassRange) {
    MessageSink sink;
    CTuningSetupDialog dialog(&sink);
    ASSERT_TRUE(dialog.Create(IDD_TUNING_SETUP));
    dialog.ShowWindow(SW_SHOW);
    dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_START_MASS, "700");
    dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_END_MASS, "700");
    {
        // Confined to this block so that its count covers a single attempt.
        MessageBoxRecorder boxes;
        dialog.TuningStartHandler();
        ionwright::pumpMessages();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Start Mass must be less than End Mass!");
    }
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(sink.count(WM_TUNING_START), 0);
    dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_END_MASS, "1500");
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TUNING_START, BN_CLICKED));
    ionwright::pumpMessages();
    EXPECT_EQ(sink.count(WM_TUNING_START), 1);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_FLOAT_EQ(dialog.m_fEndMass, 1500.0f);
    {
        // Out of its range the exchange refuses the value before anything is posted.
        MessageBoxRecorder boxes;
        dialog.SetDlgItemText(IDC_TUNE_ACQUIRE_END_MASS, "100001");
        dialog.TuningStartHandler();
        ionwright::pumpMessages();
        EXPECT_EQ(boxes.count(), 1u);
        // Still 1 from the successful start above, so the refused value added no message.
        EXPECT_EQ(sink.count(WM_TUNING_START), 1);
    }
    dialog.DestroyWindow();
}

TEST_F(DialogTest, ReadbackOptionsSelectAndHideTheOutOfRangeChoice) {
    for (BOOL showOutOfRange : {TRUE, FALSE}) {
        CReadbackOptions dialog(nullptr, showOutOfRange);
        ASSERT_TRUE(dialog.Create(IDD_READBACK_OPTIONS));
        dialog.ShowWindow(SW_SHOW);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_READBACK_ALWAYS_OFF), UINT(BST_CHECKED));
        // The choice is hidden rather than removed, so GetDlgItem still finds it, and its handler
        // is exercised below in both rounds.
        EXPECT_EQ(bool(dialog.GetDlgItem(IDC_READBACK_OUT_OF_RANGE)->IsWindowVisible()),
                  bool(showOutOfRange));
        dialog.OnAlwaysOn();
        EXPECT_EQ(dialog.m_nReadbackOption, 1);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_READBACK_ALWAYS_ON), UINT(BST_CHECKED));
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_READBACK_ALWAYS_OFF), UINT(BST_UNCHECKED));
        dialog.OnOnOutOfRange();
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_READBACK_OUT_OF_RANGE), UINT(BST_CHECKED));
        dialog.OnAlwaysOff();
        EXPECT_EQ(dialog.m_nReadbackOption, 0);
        dialog.DestroyWindow();
    }
}

namespace {

// Receives smoothing widths as a real UI thread would. The results are static because the handler
// is a static function, and atomic because it can run on this thread while the test reads them.
class PeakThread : public CUIThread {
public:
    // The handler is registered before CreateThread is called, so no width can arrive without one.
    PeakThread() { MessageHandlerAdd(WM_SMOOTH_PEAK_WIDTH, &PeakThread::onWidth); }
    // Stops the thread while this object is still whole; the base destructor would run too late
    // for that.
    ~PeakThread() override { StopThread(); }
    // Starts at -1, which is neither a width nor the 0 sent when smoothing is switched off.
    static inline std::atomic<int> last{-1};
    static inline std::atomic<int> calls{0};

private:
    static long onWidth(CUIThread*, unsigned int, long width) {
        last = int(width);
        ++calls;
        return 1;
    }
};

} // namespace

TEST_F(DialogTest, SmoothingSendsItsWidthToThePeakThread) {
    // Declared before the dialog, so it is destroyed after it and the dialog's pointer stays valid
    // throughout.
    PeakThread thread;
    ASSERT_TRUE(thread.CreateThread());
    CSmoothPeakDlg dialog(nullptr, &thread);
    ASSERT_TRUE(dialog.Create(IDD_SMOOTH_PEAK));
    auto* width = dynamic_cast<CEditCtl*>(dialog.GetDlgItem(IDC_SMOOTH_WIDTH));
    ASSERT_NE(width, nullptr);
    EXPECT_FALSE(width->IsWindowEnabled());
    EXPECT_DOUBLE_EQ(width->GetValue(), 2.0);

    dialog.CheckDlgButton(IDC_SMOOTH_ENABLE, BST_CHECKED);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMOOTH_ENABLE, BN_CLICKED));
    // Read without any waiting, so the dialog's call must not return before the peak thread has
    // handled the width.
    EXPECT_EQ(PeakThread::last, 2);
    EXPECT_TRUE(width->IsWindowEnabled());

    // Typing a width: the box keeps it within 2 to 20 and tells the dialog.
    width->TypeText("7");
    EXPECT_TRUE(width->CommitText());
    EXPECT_EQ(PeakThread::last, 7);
    width->TypeText("45");
    width->CommitText();
    // 45 is above the maximum, so the box commits 20 and that is the width sent.
    EXPECT_EQ(PeakThread::last, 20);

    // Taken before the switch-off to show that clearing the box sends exactly one message, with
    // width 0.
    const int before = PeakThread::calls;
    dialog.CheckDlgButton(IDC_SMOOTH_ENABLE, BST_UNCHECKED);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMOOTH_ENABLE, BN_CLICKED));
    EXPECT_EQ(PeakThread::last, 0);
    EXPECT_EQ(PeakThread::calls, before + 1);
    EXPECT_FALSE(width->IsWindowEnabled());
    // Checked again, the width shown is the one sent.
    dialog.CheckDlgButton(IDC_SMOOTH_ENABLE, BST_CHECKED);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMOOTH_ENABLE, BN_CLICKED));
    EXPECT_EQ(PeakThread::last, 20);
    dialog.DestroyWindow();
}

TEST_F(DialogTest, InstrumentNameTakesAtMostThirtyCharacters) {
    CTuneInstrumentName dialog;
    // The dialog can be assigned a name like a string, before its window exists; Create then shows
    // it.
    dialog = "Bench 3";
    ASSERT_TRUE(dialog.Create(IDD_TUNE_INSTRUMENT_NAME));
    CString shown;
    dialog.GetDlgItemText(IDC_INSTRUMENT_NAME, shown);
    EXPECT_STREQ(shown, "Bench 3");
    dialog.SetDlgItemText(IDC_INSTRUMENT_NAME, "Lab 2 quadrupole");
    // Copies the text from the control into the dialog; without this call the assignment below
    // would still see the old name.
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    CInstrumentNameString name;
    name = dialog;
    EXPECT_STREQ(CString(name), "Lab 2 quadrupole");
    CInstrumentNameString copy;
    copy = name;
    EXPECT_STREQ(static_cast<const char*>(copy), "Lab 2 quadrupole");
    {
        MessageBoxRecorder boxes;
        // One character over the limit of 30: the exchange shows a box and UpdateData reports
        // failure.
        dialog.SetDlgItemText(IDC_INSTRUMENT_NAME, std::string(31, 'x').c_str());
        EXPECT_FALSE(dialog.UpdateData(TRUE));
        EXPECT_EQ(boxes.count(), 1u);
    }
    dialog.DestroyWindow();
}
