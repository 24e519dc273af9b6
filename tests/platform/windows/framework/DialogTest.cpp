// Dialogs on resource-script templates: modal loops ended by the user, data exchange both ways,
// validation messages and the focus they leave, the dialog manager's keys.
#include "common/WindowsTestSupport.h"

#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/core/Input.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/framework/FileDialog.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The number repeats the #define at the top of kScript. The two have to change together, because
// the constructor and Create look the template up by it.
constexpr UINT IDD_FIELDS = 100;
enum : int {
    // These ids repeat the literal numbers in kScript; kInt to kFloat run on from 1001 up to 1006.
    // The radio ids have to stay consecutive, since GetCheckedRadioButton takes the group as a
    // range from first to last.
    kText = 1001,
    kInt,
    kUint,
    kLong,
    kDouble,
    kFloat,
    kCheck = 1010,
    kRadioA = 1020,
    kRadioB,
    kRadioC,
    kCombo = 1030
};

// The order of the control statements is the tab order that KeysOfTheDialogManager expects.
// WS_GROUP on radio button A opens the group and WS_GROUP on the combo box ends it, so A, B and C
// form one group of three.
const char* kScript = R"(#define IDD_FIELDS 100
IDD_FIELDS DIALOGEX 10, 10, 200, 150
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Fields"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        1001, 10, 10, 80, 12, ES_AUTOHSCROLL
    EDITTEXT        1002, 10, 26, 80, 12
    EDITTEXT        1003, 10, 42, 80, 12
    EDITTEXT        1004, 10, 58, 80, 12
    EDITTEXT        1005, 10, 74, 80, 12
    EDITTEXT        1006, 10, 90, 80, 12
    AUTOCHECKBOX    "Check", 1010, 100, 10, 60, 10
    AUTORADIOBUTTON "A", 1020, 100, 26, 40, 10, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "B", 1021, 100, 38, 40, 10
    AUTORADIOBUTTON "C", 1022, 100, 50, 40, 10
    COMBOBOX        1030, 100, 66, 80, 60, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP
    DEFPUSHBUTTON   "OK", 1, 90, 126, 50, 14, WS_GROUP
    PUSHBUTTON      "Cancel", 2, 145, 126, 50, 14
END
)";

// Holds one member for each data control. The starting values pass the checks in DoDataExchange,
// so pressing OK on an untouched dialog succeeds; a new default has to stay inside those limits.
class FieldsDialog : public CDialog {
public:
    explicit FieldsDialog(CWnd* parent = nullptr) : CDialog(IDD_FIELDS, parent) {}
    CString text = "alpha";
    int i = -5;
    UINT u = 7;
    long l = 123456;
    double d = 2.5;
    float f = 0.25f;
    int check = 1;
    // Zero-based index within the group, so 2 stands for kRadioC.
    int radio = 2;
    CString combo = "Beta";
    // Runs at the end of OnInitDialog, before a modal loop would start. Left empty, it is skipped.
    std::function<void(FieldsDialog&)> onInit;

    BOOL OnInitDialog() override {
        // The strings have to be in the list before the base class runs, because
        // CDialog::OnInitDialog makes the first exchange from members to controls, and
        // DDX_CBString can select "Beta" only once it is there.
        auto* c = static_cast<CComboBox*>(GetDlgItem(kCombo));
        for (const char* s : {"Alpha", "Beta", "Gamma"})
            c->AddString(s);
        BOOL r = CDialog::OnInitDialog();
        if (onInit)
            onInit(*this);
        return r;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kText, text);
        // A DDV call has to come straight after the DDX call of its control: it checks the value
        // just read and puts the focus on the control exchanged last.
        DDV_MaxChars(pDX, text, 10);
        DDX_Text(pDX, kInt, i);
        DDV_MinMaxInt(pDX, i, -10, 10);
        DDX_Text(pDX, kUint, u);
        DDV_MinMaxUInt(pDX, u, 0, 10000000);
        DDX_Text(pDX, kLong, l);
        DDX_Text(pDX, kDouble, d);
        DDV_MinMaxDouble(pDX, d, 0.0, 10.0);
        DDX_Text(pDX, kFloat, f);
        DDV_MinMaxFloat(pDX, f, 0.0f, 1.0f);
        DDX_Check(pDX, kCheck, check);
        // Names the first button of the group; the index counts from there.
        DDX_Radio(pDX, kRadioA, radio);
        DDX_CBString(pDX, kCombo, combo);
    }
};

class Dialogs : public ::testing::Test {
protected:
    // Loads the template once for the whole suite. The tests create their dialogs by IDD_FIELDS
    // and find nothing without it.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(
            ionwright::loadResourceScript(iwtest::scratch().write("fields.rc", kScript), &error))
            << error;
    }
    // The hooks capture locals of a test by reference, so one left installed would reach into a
    // dead stack frame during a later test's modal loop.
    void TearDown() override { ionwright::setModalIdleHook({}); }
};

CString itemText(CWnd& dlg, int id) {
    CString t;
    dlg.GetDlgItemText(id, t);
    return t;
}

TEST_F(Dialogs, DataExchangeFillsTheControlsAndReadsThemBack) {
    FieldsDialog dlg;
    // Create makes the dialog modeless, so the test can work on the controls directly without a
    // message loop. OnInitDialog has run by the time it returns.
    ASSERT_TRUE(dlg.Create(IDD_FIELDS));
    const std::pair<int, const char*> shown[] = {
        {kText, "alpha"}, {kInt, "-5"},     {kUint, "7"},    {kLong, "123456"},
        {kDouble, "2.5"}, {kFloat, "0.25"}, {kCombo, "Beta"}};
    for (auto& [id, text] : shown)
        EXPECT_EQ(itemText(dlg, id), text) << id;
    EXPECT_EQ(dlg.IsDlgButtonChecked(kCheck), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadioC), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadioA), 0u);

    // The new values sit on edges: blanks around 9 are accepted, 10000000 is the upper limit
    // itself, and -2147483648 is the lowest 32-bit long.
    dlg.SetDlgItemText(kText, "beta");
    dlg.SetDlgItemText(kInt, " 9 ");
    dlg.SetDlgItemText(kUint, "10000000");
    dlg.SetDlgItemText(kLong, "-2147483648");
    dlg.SetDlgItemText(kDouble, "1e-3");
    dlg.SetDlgItemText(kFloat, "0.5");
    // The box starts checked, so one click clears it and check reads back as 0. The click on A
    // takes the mark from C, which turns radio from 2 to 0.
    static_cast<CButton*>(dlg.GetDlgItem(kCheck))->Click();
    static_cast<CButton*>(dlg.GetDlgItem(kRadioA))->Click();
    static_cast<CComboBox*>(dlg.GetDlgItem(kCombo))->SetCurSel(2);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.text, "beta");
    EXPECT_EQ(dlg.i, 9);
    EXPECT_EQ(dlg.u, 10000000u);
    EXPECT_EQ(dlg.l, -2147483648L);
    EXPECT_DOUBLE_EQ(dlg.d, 1e-3);
    EXPECT_FLOAT_EQ(dlg.f, 0.5f);
    EXPECT_EQ(dlg.check, 0);
    EXPECT_EQ(dlg.radio, 0);
    EXPECT_EQ(dlg.combo, "Gamma");

    // No radio checked reads as -1; a value outside the group checks none.
    dlg.radio = 7;
    dlg.UpdateData(FALSE);
    // The two interfaces report "none" differently: GetCheckedRadioButton returns 0, while
    // DDX_Radio stores -1, because 0 is already the index of the first button.
    EXPECT_EQ(dlg.GetCheckedRadioButton(kRadioA, kRadioC), 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.radio, -1);
}

TEST_F(Dialogs, BadValuesShowTheStandardMessageAndKeepTheFocusOnTheControl) {
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    // Text that does not fit the type gets the plain message, text that converts but lies outside
    // the limits gets the one with the range. So 12 names -10 and 10, while 99999999999 overflows
    // an int and counts as no integer. 2147483648 is one above the largest 32-bit long, and
    // "eleven char" is one character over ten.
    const Case cases[] = {
        {kInt, "abc", "Please enter an integer."},
        {kInt, "12", "Please enter an integer between -10 and 10."},
        {kInt, "99999999999", "Please enter an integer."},
        {kUint, "-1", "Please enter a positive integer."},
        {kUint, "10000001", "Please enter an integer between 0 and 10000000."},
        {kLong, "2147483648", "Please enter an integer."},
        {kDouble, "2,5", "Please enter a number."},
        {kDouble, "10.5", "Please enter a number between 0 and 10."},
        {kFloat, "1e50", "Please enter a number."},
        {kFloat, "2", "Please enter a number between 0 and 1."},
        {kText, "eleven char", "Please enter no more than 10 characters."},
    };
    // A fresh dialog for each case leaves the other fields at their good defaults, so the entry
    // under test is the one that fails.
    for (const Case& c : cases) {
        FieldsDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_FIELDS));
        ionwright::MessageBoxRecorder boxes;
        // Setting the text from code is not held to the edit's limit of ten characters, which
        // applies to typing. That is how the eleven characters get in for DDV_MaxChars to refuse.
        dlg.SetDlgItemText(c.id, c.text);
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.text;
        auto shown = boxes.shown();
        // The exchange stops at the first failure, so one bad entry gives exactly one message.
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].text, c.message);
        EXPECT_EQ(shown[0].style & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
        EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(c.id)->GetSafeHwnd()) << c.text;
        int a = -1, b = -1;
        static_cast<CEdit*>(dlg.GetDlgItem(c.id))->GetSel(a, b);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, int(strlen(c.text))); // the whole wrong entry is selected
    }
}

TEST_F(Dialogs, MaxCharsLimitsTheEditWhenLoading) {
    FieldsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_FIELDS));
    CEdit* edit = static_cast<CEdit*>(dlg.GetDlgItem(kText));
    // DDV_MaxChars handed its limit to the edit during the exchange that filled the controls; no
    // UpdateData call is needed here.
    EXPECT_EQ(edit->GetLimitText(), 10u);
    // Without emptying the edit, "alpha" would already use five of the ten places. The focus is
    // needed because typed text goes to the focused window.
    edit->SetWindowText("");
    edit->SetFocus();
    ionwright::simulateText("abcdefghijkl");
    ionwright::pumpMessages();
    EXPECT_EQ(itemText(dlg, kText), "abcdefghij");
}

// A window that owns a modal dialog and notes the dialog's idle turns.
class Owner : public CWnd {
public:
    int idle = 0;
    // Keeps the bare handle after the dialog has closed, so the test can ask whether that window
    // still exists.
    HWND lastModal = nullptr;
    void OnEnterIdle(UINT why, CWnd* who) {
        // WM_ENTERIDLE is also sent for menus, with another reason code; those turns are not
        // counted.
        if (why == MSGF_DIALOGBOX)
            ++idle;
        lastModal = who ? who->GetSafeHwnd() : nullptr;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

TEST_F(Dialogs, ModalDialogEndsWithASimulatedClick) {
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500,
                               400, nullptr, nullptr));
    FieldsDialog dlg(&owner);
    bool ownerDisabledMeanwhile = false;
    int step = 0;
    ionwright::MessageBoxRecorder boxes;
    // The hook runs inside DoModal whenever the modal loop has nothing to do, and plays the user.
    // After the refused click the loop goes idle again, which brings the next step.
    ionwright::setModalIdleHook([&](HWND modal) {
        // Has to be sampled here, because DoModal enables the owner again before it returns.
        ownerDisabledMeanwhile = !owner.IsWindowEnabled();
        HWND ok = ::GetDlgItem(modal, IDOK);
        switch (step++) {
        case 0: // a bad value keeps the dialog open with its message
            ::SetDlgItemText(modal, kInt, "42");
            ionwright::simulateClick(ok);
            break;
        case 1:
            ::SetDlgItemText(modal, kInt, "3");
            ionwright::simulateClick(ok);
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Two idle turns: 42 lies outside -10 to 10 and the dialog stays open, then 3 is accepted and
    // ends it. A third turn would mean the second click did not close it.
    EXPECT_EQ(step, 2);
    EXPECT_EQ(dlg.i, 3);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_GT(owner.idle, 0);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr); // the dialog's window is gone
    EXPECT_FALSE(IsWindow(owner.lastModal));
}

TEST_F(Dialogs, KeysOfTheDialogManager) {
    FieldsDialog dlg;
    int step = 0;
    std::vector<int> focusIds;
    ionwright::setModalIdleHook([&](HWND modal) {
        // Acts on the first idle turn alone. The starting focus and nine Tab presses give the ten
        // ids compared below.
        if (step++ == 0) {
            focusIds.push_back(GetDlgCtrlID(::GetFocus()));
            for (int k = 0; k < 9; ++k) {
                ionwright::simulateKey(VK_TAB);
                // The key has to be dispatched before the focus is read, otherwise the old control
                // would be recorded again.
                ionwright::pumpMessages();
                focusIds.push_back(GetDlgCtrlID(::GetFocus()));
            }
            ionwright::simulateKey(VK_ESCAPE);
        }
        (void)modal;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Tab order is template order over WS_TABSTOP controls; a radio group is one stop, at its
    // checked button.
    EXPECT_EQ(focusIds, (std::vector<int>{kText, kInt, kUint, kLong, kDouble, kFloat, kCheck,
                                          kRadioC, kCombo, IDOK}));

    // Enter presses the default button even while an edit has the focus.
    FieldsDialog second;
    // Replaces the first hook, which captured step and focusIds. The result has to be IDOK
    // although the focus sits in the edit and not on the button.
    ionwright::setModalIdleHook([&](HWND modal) {
        ::SetFocus(::GetDlgItem(modal, kText));
        ionwright::simulateKey(VK_RETURN);
    });
    EXPECT_EQ(second.DoModal(), IDOK);
}

TEST_F(Dialogs, EndDialogInInitDialogNeedsNoLoop) {
    FieldsDialog dlg;
    // No idle hook is set in this test, so nothing else would end the dialog: if DoModal entered
    // its loop despite EndDialog, the test would hang.
    dlg.onInit = [](FieldsDialog& d) { d.EndDialog(77); };
    EXPECT_EQ(dlg.DoModal(), 77);
    FieldsDialog missing;
    // Replaces the id given to the constructor with one that has no template. DoModal then returns
    // -1, which cannot be mistaken for a button id.
    missing.m_lpszTemplateName = MAKEINTRESOURCE(4242);
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(Dialogs, FileDialogChoiceComesFromThePresenter) {
    // With no presenter set there is nobody to choose a file, and the dialog counts as cancelled.
    CFileDialog none(TRUE);
    EXPECT_EQ(none.DoModal(), IDCANCEL);
    ionwright::FileDialogRequest seen;
    // The presenter takes the user's place: it receives the request and its answer becomes the
    // result of DoModal. The path it returns has no extension, so "raw" from the constructor is
    // appended.
    ionwright::setFileDialogPresenter([&](const ionwright::FileDialogRequest& r) {
        seen = r;
        return ionwright::FileDialogAnswer{IDOK, "/data/runs/sample", 1};
    });
    CFileDialog save(FALSE, "raw", "old.raw", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Data File (*.raw) | *.raw||");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.fileName, "old.raw");
    EXPECT_EQ(seen.filter, "Data File (*.raw) | *.raw||");
    EXPECT_EQ(save.GetPathName(), "/data/runs/sample.raw"); // the default extension is added
    EXPECT_EQ(save.GetFileName(), "sample.raw");
    EXPECT_EQ(save.GetFileTitle(), "sample");
    EXPECT_EQ(save.GetFileExt(), "raw");
    EXPECT_EQ(save.GetFolderPath(), "/data/runs");
    // The presenter refers to the local variable seen and TearDown clears just the idle hook, so
    // it has to be removed here.
    ionwright::setFileDialogPresenter({});
}

} // namespace
