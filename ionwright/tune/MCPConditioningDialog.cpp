/*
 * Drives a detector voltage ramp from a dialog. Start checks the fields, requires the instrument
 * to be in operate, writes the start voltage and sets a window timer; each later tick checks
 * operate again, adds one step and writes the result until the end voltage is reached. The ramp's
 * state is the current voltage, the timer id (zero when no timer runs) and the flag that a ramp
 * began, which picks the result code on abort. Abort, cancel and a lost operate state all meet in
 * the abort handler, which stops the timer.
 */
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/printing/DXMessageBox.h>
#include <ionwright/tune/MCPConditioningDialog.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TuneResourceIds.h>

#include <algorithm>

BEGIN_MESSAGE_MAP(CMCPConditioningDialog, CDialog)
ON_BN_CLICKED(IDC_MCP_START, &CMCPConditioningDialog::OnStartButtonClicked)
ON_BN_CLICKED(IDC_MCP_ABORT, &CMCPConditioningDialog::OnAbortButtonClicked)
ON_BN_CLICKED(IDC_MCP_SAVE, &CMCPConditioningDialog::OnSaveMCPButtonClicked)
ON_WM_TIMER()
END_MESSAGE_MAP()

CMCPConditioningDialog::CMCPConditioningDialog(CInstCtlClient* pInstCtlClient, CWnd* pParent,
                                               const char* operateStatusSymbol, UINT nIDTemplate)
    : CDialog(nIDTemplate, pParent), m_nRampDuration(240), m_nStartVoltage(1000),
      m_nEndVoltage(2000), m_nStepInterval(1), m_pInstCtlClient(pInstCtlClient),
      m_strOperateStatusSymbol(operateStatusSymbol) {}

CMCPConditioningDialog::~CMCPConditioningDialog() {
    if (m_nTimer && GetSafeHwnd())
        KillTimer(m_nTimer);
}

// Each range check must directly follow the exchange of its own field, because a failed check
// returns the focus to the control exchanged last.
void CMCPConditioningDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MCP_RAMP_DURATION, m_nRampDuration);
    DDV_MinMaxInt(pDX, m_nRampDuration, 1, 1200);
    DDX_Text(pDX, IDC_MCP_START_VOLTAGE, m_nStartVoltage);
    DDV_MinMaxInt(pDX, m_nStartVoltage, 0, 3000);
    DDX_Text(pDX, IDC_MCP_END_VOLTAGE, m_nEndVoltage);
    DDV_MinMaxInt(pDX, m_nEndVoltage, 0, 3000);
    DDX_Text(pDX, IDC_MCP_STEP_INTERVAL, m_nStepInterval);
    DDV_MinMaxInt(pDX, m_nStepInterval, 1, 60);
}

BOOL CMCPConditioningDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect rect;
    GetWindowRect(&rect);
    // The template's height is kept before shrinking, since the start handler restores it to make
    // room for the progress area.
    m_nFullHeight = rect.Height();
    SetWindowPos(nullptr, 0, 0, rect.Width(), std::max(0, m_nFullHeight - kShrink),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowProgressArea(FALSE);
    // Auto-start comes last: starting enlarges the dialog and shows the progress area, which the
    // two steps above would otherwise undo.
    if (m_bAutoStart)
        OnStartButtonClicked();
    return TRUE;
}

void CMCPConditioningDialog::ShowMessage(UINT id) {
    CString text;
    if (!text.LoadString(id))
        text.Format("Message %u", id);
    DXMessageBox(text, "MCP Conditioning", MB_ICONEXCLAMATION);
}

bool CMCPConditioningDialog::TakeFields() {
    if (!UpdateData(TRUE))
        return false;
    // Equal voltages are refused too, so a ramp has at least one volt to cover.
    if (m_nStartVoltage < m_nEndVoltage)
        return true;
    ShowMessage(IDS_MCP_START_NOT_BELOW_END);
    return false;
}

bool CMCPConditioningDialog::InstrumentInOperate() {
    RIOPropertyTag* status = getPropertyHandleFromSymbol(m_strOperateStatusSymbol);
    if (!status) {
        ShowMessage(IDS_MCP_NO_OPERATE_STATUS);
        return false;
    }
    // The operate value depends on the instrument: 5 or 9 for the two names below, 1 for others or
    // when there is no application object.
    double required = 1.0;
    if (CMSApp* app = ionwright::currentMSApp()) {
        const CString name = app->GetInstrumentName();
        if (name == "Tavrin7")
            required = 5.0;
        else if (name == "Orbel-2")
            required = 9.0;
    }
    return rioPropertyGetLastTransferVal(status) == required;
}

int CMCPConditioningDialog::GetVoltageStep() const {
    // A duration shorter than one interval is one step, not a division by zero; and a step
    // rounds to at least one volt, so that every ramp reaches its end.
    const int steps = std::max(1, m_nRampDuration / std::max(1, m_nStepInterval));
    // Adding 0.99 before the cut to int rounds most fractions up but leaves whole quotients alone.
    // The defaults give 1000 V / 240 steps = 4.17, plus 0.99 is 5.16, so 5 V a tick, and the end
    // comes after 200 ticks, not 240. A quotient of exactly 4 stays 4.
    return std::max(1, int(double(m_nEndVoltage - m_nStartVoltage) / steps + 0.99));
}

void CMCPConditioningDialog::EnableInputs(BOOL enable) {
    for (int id : {IDC_MCP_RAMP_DURATION, IDC_MCP_START_VOLTAGE, IDC_MCP_END_VOLTAGE,
                   IDC_MCP_STEP_INTERVAL, IDC_MCP_START, IDC_MCP_SAVE})
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(enable);
}

void CMCPConditioningDialog::ShowProgressArea(BOOL show) {
    for (int id : {IDC_MCP_PROGRESS, IDC_MCP_PROGRESS_LABEL})
        if (CWnd* item = GetDlgItem(id))
            item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Without a client the setting is not written, but the progress display and the parent's message
// still follow the voltage.
void CMCPConditioningDialog::WriteVoltage() {
    if (m_pInstCtlClient)
        m_pInstCtlClient->RioSettingPropertyWriteRemote(getPropertyHandleFromSymbol(kVoltageSymbol),
                                                        m_nCurrentVoltage);
    if (auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_MCP_PROGRESS)))
        progress->SetPos(m_nCurrentVoltage);
    if (GetDlgItem(IDC_MCP_PROGRESS_LABEL)) {
        CString label;
        label.Format("Detector voltage: %d V of %d V", m_nCurrentVoltage, m_nEndVoltage);
        SetDlgItemText(IDC_MCP_PROGRESS_LABEL, label);
    }
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_MCP_CONDITIONING_STEP, WPARAM(m_nCurrentVoltage));
}

void CMCPConditioningDialog::Abort(UINT messageId) {
    if (messageId)
        ShowMessage(messageId);
    OnAbortButtonClicked();
}

void CMCPConditioningDialog::OnStartButtonClicked() {
    if (m_nFullHeight > 0) {
        CRect rect;
        GetWindowRect(&rect);
        SetWindowPos(nullptr, 0, 0, rect.Width(), m_nFullHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // On bad fields the dialog stays open with its inputs enabled, so the user can correct them.
    if (!TakeFields())
        return;
    EnableInputs(FALSE);
    ShowProgressArea(TRUE);
    if (auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_MCP_PROGRESS))) {
        progress->SetRange32(m_nStartVoltage, m_nEndVoltage);
        progress->SetPos(m_nStartVoltage);
    }
    if (!InstrumentInOperate()) {
        Abort(IDS_MCP_NOT_IN_OPERATE);
        return;
    }
    m_nCurrentVoltage = m_nStartVoltage;
    // Set before the first write, so that even a timer failure just afterwards ends the dialog
    // with IDOK.
    m_bRampStarted = true;
    WriteVoltage();
    // Minutes to milliseconds; the longest interval, 60, gives 3,600,000, well within a UINT.
    m_nTimer = SetTimer(kTimerId, UINT(m_nStepInterval) * 60000u, nullptr);
    if (!m_nTimer)
        Abort(IDS_MCP_TIMER_FAILED);
}

void CMCPConditioningDialog::OnTimer(UINT_PTR nIDEvent) {
    // A tick already queued when the timer was killed can still arrive; the zero id keeps it from
    // raising the voltage.
    if (nIDEvent != kTimerId || !m_nTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (!InstrumentInOperate()) {
        Abort(IDS_MCP_NOT_IN_OPERATE);
        return;
    }
    // The last step is cut to land on the end voltage: from 1000 to 1100 V in 15 V steps, the
    // seventh tick would give 1105 and writes 1100.
    m_nCurrentVoltage = std::min(m_nEndVoltage, m_nCurrentVoltage + GetVoltageStep());
    WriteVoltage();
    if (m_nCurrentVoltage >= m_nEndVoltage) {
        // The timer stops before the message box opens, because the box runs its own message loop
        // and would let further ticks in.
        KillTimer(m_nTimer);
        m_nTimer = 0;
        ShowMessage(IDS_MCP_COMPLETE);
        EndDialog(IDOK);
    }
}

// Leaves the voltage setting at the last value written. IDOK tells the caller that a ramp had
// begun, IDCANCEL that none had.
void CMCPConditioningDialog::OnAbortButtonClicked() {
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    EndDialog(m_bRampStarted ? IDOK : IDCANCEL);
}

void CMCPConditioningDialog::OnCancel() {
    OnAbortButtonClicked();
}

void CMCPConditioningDialog::OnSaveMCPButtonClicked() {
    if (!TakeFields())
        return;
    if (CMSApp* app = ionwright::currentMSApp())
        app->SaveMCPConditioningSettings(this);
    EndDialog(IDOK);
}
