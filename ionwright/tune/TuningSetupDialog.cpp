/*
 * Collects the settings for a tuning scan and tells another window to start. The dialog hides
 * itself instead of closing, so its fields are still there when the posted message is handled and
 * when it is shown again.
 */
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/printing/DXMessageBox.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TuneResourceIds.h>
#include <ionwright/tune/TuningSetupDialog.h>

BEGIN_MESSAGE_MAP(CTuningSetupDialog, CDialog)
ON_BN_CLICKED(IDC_TUNING_START, &CTuningSetupDialog::OnTuningStart)
END_MESSAGE_MAP()

CTuningSetupDialog::CTuningSetupDialog(CWnd* pNotifyWnd, UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_strDataFormat("Continuum"), m_fStartMass(100.0f),
      m_fEndMass(1000.0f), m_fScanTime(1.0f), m_fInterScanTime(0.1f), m_pNotifyWnd(pNotifyWnd) {}

void CTuningSetupDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_TUNE_ACQUIRE_DATA_FORMAT, m_strDataFormat);
    DDV_MaxChars(pDX, m_strDataFormat, 10);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_START_MASS, m_fStartMass);
    DDV_MinMaxFloat(pDX, m_fStartMass, 0.0f, 100000.0f);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_END_MASS, m_fEndMass);
    DDV_MinMaxFloat(pDX, m_fEndMass, 0.0f, 100000.0f);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_SCAN_TIME, m_fScanTime);
    DDV_MinMaxFloat(pDX, m_fScanTime, 0.0f, 1000.0f);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_INTERSCAN_TIME, m_fInterScanTime);
    DDV_MinMaxFloat(pDX, m_fInterScanTime, 0.0f, 1000.0f);
}

BOOL CTuningSetupDialog::OnInitDialog() {
    // The list is filled before the base call, whose data exchange selects m_strDataFormat in it.
    // The count test avoids doubling entries already present.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_TUNE_ACQUIRE_DATA_FORMAT)))
        if (combo->GetCount() == 0)
            for (const char* format : {"Continuum", "Centroid", "MCA"})
                combo->AddString(format);
    CDialog::OnInitDialog();
    return TRUE;
}

void CTuningSetupDialog::OnTuningStart() {
    TuningStartHandler();
}

void CTuningSetupDialog::TuningStartHandler() {
    // Fails when a field can't be read or is out of range; the exchange has then already told the
    // user, and the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    // Equal masses are refused too: 500 and 500 bring up the message and leave the dialog open for
    // correction.
    if (m_fStartMass < m_fEndMass) {
        if (m_pNotifyWnd && m_pNotifyWnd->GetSafeHwnd())
            m_pNotifyWnd->PostMessage(WM_TUNING_START);
        ShowWindow(SW_HIDE);
    } else {
        DXMessageBox("Start Mass must be less than End Mass!", "Tuning Setup", MB_ICONEXCLAMATION);
    }
}

// The base version isn't called, as it would end the dialog. Edits not yet exchanged stay in the
// controls and don't reach the members.
void CTuningSetupDialog::OnCancel() {
    ShowWindow(SW_HIDE);
}
