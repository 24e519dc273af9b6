/*
 * Runs a dialog of radio buttons whose choice is kept as an index in m_nReadbackOption. A click
 * stores the index and redraws the buttons from it, so the member is current while the dialog is
 * still open.
 */
#include <ionwright/tune/ReadbackOptions.h>
#include <ionwright/tune/TuneResourceIds.h>

BEGIN_MESSAGE_MAP(CReadbackOptions, CDialog)
ON_BN_CLICKED(IDC_READBACK_ALWAYS_OFF, &CReadbackOptions::OnAlwaysOff)
ON_BN_CLICKED(IDC_READBACK_ALWAYS_ON, &CReadbackOptions::OnAlwaysOn)
ON_BN_CLICKED(IDC_READBACK_OUT_OF_RANGE, &CReadbackOptions::OnOnOutOfRange)
END_MESSAGE_MAP()

CReadbackOptions::CReadbackOptions(CWnd* pParent, BOOL bShowOutOfRange)
    : CDialog(IDD, pParent), m_nReadbackOption(READBACK_ALWAYS_OFF),
      m_bShowOutOfRange(bShowOutOfRange) {}

void CReadbackOptions::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // DDX_Radio counts buttons from the first of the group, so the READBACK_ values must match the
    // group's order.
    DDX_Radio(pDX, IDC_READBACK_ALWAYS_OFF, m_nReadbackOption);
}

BOOL CReadbackOptions::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* outOfRange = GetDlgItem(IDC_READBACK_OUT_OF_RANGE))
        outOfRange->ShowWindow(m_bShowOutOfRange ? SW_SHOW : SW_HIDE);
    return TRUE;
}

void CReadbackOptions::Select(int option) {
    m_nReadbackOption = option;
    // FALSE copies from the member to the buttons, so the index must be stored first.
    UpdateData(FALSE);
}

void CReadbackOptions::OnAlwaysOff() {
    Select(READBACK_ALWAYS_OFF);
}
void CReadbackOptions::OnAlwaysOn() {
    Select(READBACK_ALWAYS_ON);
}
void CReadbackOptions::OnOnOutOfRange() {
    Select(READBACK_ON_OUT_OF_RANGE);
}
