/*
 * Edits a calibration file name and an enable flag for each polarity. Data exchange moves them
 * between the public members and the controls, and the check boxes decide whether the edit and
 * browse controls are usable. OK accepts the values only when the name of each enabled polarity
 * passes the ending check. The dialog then closes, or hides when modeless, and a message is posted
 * to the window set for it.
 */
#include <ionwright/outside/FileDialogS.h>
#include <ionwright/printing/DXMessageBox.h>
#include <ionwright/tune/ExpCalDialog.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TuneResourceIds.h>

BEGIN_MESSAGE_MAP(CExpCalDialog, CDialog)
ON_BN_CLICKED(IDC_CAL_POS_ENABLE, &CExpCalDialog::OnPosEnable)
ON_BN_CLICKED(IDC_CAL_NEG_ENABLE, &CExpCalDialog::OnNegEnable)
ON_BN_CLICKED(IDC_CAL_POS_BROWSE, &CExpCalDialog::OnPosBrowse)
ON_BN_CLICKED(IDC_CAL_NEG_BROWSE, &CExpCalDialog::OnNegBrowse)
END_MESSAGE_MAP()

CExpCalDialog::CExpCalDialog(CWnd* pParent)
    : CDialog(IDD, pParent), m_nPosCalEnabled(0), m_nNegCalEnabled(0) {}

INT_PTR CExpCalDialog::DoModal() {
    // OnOK and OnCancel read this flag: EndDialog ends a modal loop, while a modeless dialog is
    // only hidden and can be shown again.
    m_bModal = true;
    return CDialog::DoModal();
}

void CExpCalDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CAL_POS_ENABLE, m_nPosCalEnabled);
    DDX_Text(pDX, IDC_CAL_POS_FILE, m_strPosCalFile);
    DDX_Check(pDX, IDC_CAL_NEG_ENABLE, m_nNegCalEnabled);
    DDX_Text(pDX, IDC_CAL_NEG_FILE, m_strNegCalFile);
}

BOOL CExpCalDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    EnableFileControls();
    return TRUE;
}

void CExpCalDialog::Refresh() {
    if (!GetSafeHwnd())
        return;
    UpdateData(FALSE);
    EnableFileControls();
}

void CExpCalDialog::EnableFileControls() {
    const struct {
        int check, edit, browse;
    } rows[] = {{IDC_CAL_POS_ENABLE, IDC_CAL_POS_FILE, IDC_CAL_POS_BROWSE},
                {IDC_CAL_NEG_ENABLE, IDC_CAL_NEG_FILE, IDC_CAL_NEG_BROWSE}};
    for (const auto& row : rows) {
        // Reads the check box itself, because a click does not update the member until the next
        // UpdateData(TRUE).
        const BOOL on = IsDlgButtonChecked(row.check) == BST_CHECKED;
        if (CWnd* edit = GetDlgItem(row.edit))
            edit->EnableWindow(on);
        if (CWnd* browse = GetDlgItem(row.browse))
            browse->EnableWindow(on);
    }
}

void CExpCalDialog::OnPosEnable() {
    EnableFileControls();
}
void CExpCalDialog::OnNegEnable() {
    EnableFileControls();
}

void CExpCalDialog::Browse(CString& file) {
    // What the user has typed is taken into the members first, as the UpdateData(FALSE) below
    // rewrites the controls from them and would lose it.
    UpdateData(TRUE);
    CFileDialogS dialog(TRUE, nullptr, file, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                        "Calibration files (*.cal;*.scl)|*.cal;*.scl|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() != IDOK)
        return;
    file = dialog.GetPathName();
    UpdateData(FALSE);
}

void CExpCalDialog::OnPosBrowse() {
    Browse(m_strPosCalFile);
}
void CExpCalDialog::OnNegBrowse() {
    Browse(m_strNegCalFile);
}

bool CExpCalDialog::CheckFilenameIsValid(const CString& name, bool positive) {
    // A name shorter than four characters gets an empty ending and fails. The spelling must match
    // exactly, so "run.Cal" fails too.
    const CString ending = name.GetLength() >= 4 ? name.Right(4) : CString();
    if (ending == ".cal" || ending == ".CAL" || ending == ".scl" || ending == ".SCL")
        return true;
    CString text = positive ? "Positive" : "Negative";
    text += " calibration file name is invalid. \nCalibration will be disabled!";
    DXMessageBox(text, "Calibration", MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    return false;
}

void CExpCalDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Both polarities are checked before returning, so two bad names give two messages. A failing
    // one is switched off and the dialog stays open; a second OK then passes, since a disabled
    // polarity is not checked.
    bool valid = true;
    if (m_nPosCalEnabled && !CheckFilenameIsValid(m_strPosCalFile, true)) {
        m_nPosCalEnabled = 0;
        valid = false;
    }
    if (m_nNegCalEnabled && !CheckFilenameIsValid(m_strNegCalFile, false)) {
        m_nNegCalEnabled = 0;
        valid = false;
    }
    if (!valid) {
        UpdateData(FALSE);
        EnableFileControls();
        return;
    }
    if (m_bModal)
        EndDialog(IDOK);
    else
        ShowWindow(SW_HIDE);
    if (m_pMessageWnd && m_pMessageWnd->GetSafeHwnd())
        m_pMessageWnd->PostMessage(WM_CAL_DIALOG_OK);
}

void CExpCalDialog::OnCancel() {
    if (m_bModal)
        EndDialog(IDCANCEL);
    else
        ShowWindow(SW_HIDE);
}
