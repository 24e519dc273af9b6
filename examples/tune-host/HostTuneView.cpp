/*
 * Runs the tune window: it adds the four pages, opens the dialogs from its buttons and turns their
 * reports into a status line. A timer drives the monitor, whose updates refresh the bound
 * controls. The acquisition, tuning and smoothing dialogs are created on first use and kept, while
 * the others live on the stack for one modal run. Messages from the dialogs come back through the
 * message map, and their handlers read the details from the kept dialog or from the message's
 * parameter.
 */
#include "HostTuneView.h"

#include "HostPages.h"
#include "resource.h"

#include <ionwright/outside/events/UIThread.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/printing/DXMessageBox.h>
#include <ionwright/tune/ExpCalDialog.h>
#include <ionwright/tune/MCPConditioningDialog.h>
#include <ionwright/tune/ReadbackOptions.h>
#include <ionwright/tune/SmoothPeakDlg.h>
#include <ionwright/tune/TuneAcquireStart.h>
#include <ionwright/tune/TuneInstrumentName.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TunePage.h>
#include <ionwright/tune/TuningSetupDialog.h>

#include <atomic>

IMPLEMENT_DYNCREATE(CHostTuneView, CTuneView)

BEGIN_MESSAGE_MAP(CHostTuneView, CTuneView)
ON_BN_CLICKED(IDC_HOST_ACQUIRE, &CHostTuneView::OnAcquire)
ON_BN_CLICKED(IDC_HOST_TUNING_SETUP, &CHostTuneView::OnTuningSetup)
ON_BN_CLICKED(IDC_HOST_CALIBRATION, &CHostTuneView::OnCalibration)
ON_BN_CLICKED(IDC_HOST_READBACK, &CHostTuneView::OnReadbacks)
ON_BN_CLICKED(IDC_HOST_SMOOTHING, &CHostTuneView::OnSmoothing)
ON_BN_CLICKED(IDC_HOST_MCP, &CHostTuneView::OnMCPConditioning)
ON_BN_CLICKED(IDC_HOST_INSTRUMENT_NAME, &CHostTuneView::OnInstrumentName)
ON_MESSAGE(WM_TUNE_ACQUIRE_START, &CHostTuneView::OnAcquireStart)
ON_MESSAGE(WM_TUNE_ACQUIRE_CLOSE, &CHostTuneView::OnAcquireClose)
ON_MESSAGE(WM_TUNING_START, &CHostTuneView::OnTuningStart)
ON_MESSAGE(WM_MCP_CONDITIONING_STEP, &CHostTuneView::OnMCPStep)
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// The host's peak display runs on a thread of its own; the smoothing dialog tells it the width.
class CPeakDisplayThread : public CUIThread {
public:
    // Registered in the constructor, before CreateThread can be called, so the thread never runs
    // without its handler.
    CPeakDisplayThread() { MessageHandlerAdd(WM_SMOOTH_PEAK_WIDTH, &CPeakDisplayThread::onWidth); }
    // The thread is stopped here and not left to the base destructor, because width is already
    // gone by the time that one runs.
    ~CPeakDisplayThread() override { StopThread(); }
    // Written on the peak thread and read by the view through GetSmoothingWidth, hence atomic. It
    // stays 0 until the first width message.
    std::atomic<int> width{0};

private:
    static long onWidth(CUIThread* thread, unsigned int, long width) {
        static_cast<CPeakDisplayThread*>(thread)->width = int(width);
        return 1;
    }
};

} // namespace

CHostTuneView::CHostTuneView() : CTuneView(IDD_TUNE_VIEW) {}

CHostTuneView::~CHostTuneView() {
    // Closes the windows while the view they were given still exists. The members are then
    // destroyed in reverse order of declaration, so the peak thread goes before the smoothing
    // dialog that was handed its pointer. By then that dialog has no window left to send a width
    // from. Dialogs whose window is already gone are skipped.
    for (CWnd* dialog :
         {static_cast<CWnd*>(m_pAcquire.get()), static_cast<CWnd*>(m_pTuningSetup.get()),
          static_cast<CWnd*>(m_pSmoothing.get())})
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
}

void CHostTuneView::Initialise() {
    addTabObject(RUNTIME_CLASS(CSourcePage), GetDocument(), IDD_PAGE_SOURCE, "Source");
    addTabObject(RUNTIME_CLASS(CGasPage), GetDocument(), IDD_PAGE_GAS, "Gas");
    addTabObject(RUNTIME_CLASS(CDetectorPage), GetDocument(), IDD_PAGE_DETECTOR, "Detector");
    addTabObject(RUNTIME_CLASS(CVacuumPage), GetDocument(), IDD_PAGE_VACUUM, "Vacuum");
}

void CHostTuneView::OnInitialUpdate() {
    CTuneView::OnInitialUpdate();
    // Tab 0 is the source page, the first one added in Initialise.
    if (IsInitialised())
        switchTabPage(0);
    SetStatusText("Ready");
    SetTimer(kRefreshTimer, kRefreshMs);
}

void CHostTuneView::SetStatusText(const char* text) {
    m_strStatus = text ? text : "";
    SetDlgItemText(IDC_HOST_STATUS, m_strStatus);
}

void CHostTuneView::OnTimer(UINT_PTR id) {
    if (id != kRefreshTimer) {
        CTuneView::OnTimer(id);
        return;
    }
    // Updates are handed out here, on the window's own thread, ten times a second at a period of
    // 100 ms. Without a current app or a monitor the tick passes them over.
    if (CMSApp* app = ionwright::currentMSApp())
        if (CInstMonClient* monitor = app->GetInstMonClient())
            monitor->ProcessUpdates();
    // The flag is static in CTunePage, so one text speaks for all the pages.
    SetDlgItemText(IDC_HOST_MODIFIED, CTunePage::m_bModified ? "Settings changed" : "");
}

void CHostTuneView::SetReadbackState(ReadbackState state) {
    // A tab may have no page to give, and is then passed over.
    for (int i = 0; i < GetStripIds().GetSize(); ++i)
        if (CTunePage* page = GetTunePage(i))
            page->SetReadbackState(state);
}

void CHostTuneView::UpdateWithLastTransferValues() {
    for (int i = 0; i < GetStripIds().GetSize(); ++i)
        if (CTunePage* page = GetTunePage(i))
            page->UpdateWithLastTransferValues();
}

CTuneAcquireStart* CHostTuneView::AcquireDialog() {
    if (!m_pAcquire) {
        auto dialog = std::make_unique<CTuneAcquireStart>(GetParentFrame(), this);
        if (!dialog->Create(IDD_TUNE_ACQUIRE_START, GetParentFrame()))
            return nullptr;
        // Kept only once its window exists. If Create fails the member stays null, so callers get
        // null and the next call tries again.
        m_pAcquire = std::move(dialog);
    }
    return m_pAcquire.get();
}

CTuningSetupDialog* CHostTuneView::TuningSetupDialog() {
    if (!m_pTuningSetup) {
        auto dialog =
            std::make_unique<CTuningSetupDialog>(this, IDD_TUNING_SETUP, GetParentFrame());
        if (!dialog->Create(IDD_TUNING_SETUP, GetParentFrame()))
            return nullptr;
        m_pTuningSetup = std::move(dialog);
    }
    return m_pTuningSetup.get();
}

CSmoothPeakDlg* CHostTuneView::SmoothingDialog() {
    if (!m_pSmoothing) {
        // The thread comes first because the dialog is given its pointer. If it can't start, the
        // dialog gets null and opens all the same. If instead the dialog fails, the thread is kept
        // for the next try.
        if (!m_pPeakThread) {
            auto thread = std::make_unique<CPeakDisplayThread>();
            if (thread->CreateThread())
                m_pPeakThread = std::move(thread);
        }
        auto dialog = std::make_unique<CSmoothPeakDlg>(GetParentFrame(), m_pPeakThread.get());
        if (!dialog->Create(IDD_SMOOTH_PEAK, GetParentFrame()))
            return nullptr;
        m_pSmoothing = std::move(dialog);
    }
    return m_pSmoothing.get();
}

int CHostTuneView::GetSmoothingWidth() const {
    // The cast holds because SmoothingDialog is the one place that sets this member, always to a
    // CPeakDisplayThread. Without a thread the width is 0.
    auto* thread = static_cast<CPeakDisplayThread*>(m_pPeakThread.get());
    return thread ? thread->width.load() : 0;
}

void CHostTuneView::OnAcquire() {
    if (CTuneAcquireStart* dialog = AcquireDialog())
        dialog->ShowWindow(SW_SHOW);
}

void CHostTuneView::OnTuningSetup() {
    if (CTuningSetupDialog* dialog = TuningSetupDialog())
        dialog->ShowWindow(SW_SHOW);
}

void CHostTuneView::OnSmoothing() {
    if (CSmoothPeakDlg* dialog = SmoothingDialog())
        dialog->ShowWindow(SW_SHOW);
}

LRESULT CHostTuneView::OnAcquireStart(WPARAM, LPARAM) {
    // Reads the member and not AcquireDialog(), so a stray message doesn't create a dialog.
    CTuneAcquireStart* dialog = m_pAcquire.get();
    if (!dialog)
        return 0;
    CString message, title;
    // A failed check supplies the message and its title. The dialog is then shown again so the
    // entries can be corrected, and the reason stays in the status line.
    if (!dialog->ValidateEntries(message, title)) {
        DXMessageBox(message, title, MB_ICONEXCLAMATION);
        dialog->ShowWindow(SW_SHOW);
        SetStatusText("Acquisition not started: " + message);
        return 0;
    }
    CString text;
    text.Format("Acquiring %s: %s, %.2f to %.2f Da, %.2f s scans for %.0f min",
                dialog->GetDataFilePath().GetString(), dialog->m_strDataFormat.GetString(),
                double(dialog->m_fStartMass), double(dialog->m_fEndMass),
                double(dialog->m_fScanTime), dialog->m_dRunDuration);
    SetStatusText(text);
    return 0;
}

LRESULT CHostTuneView::OnAcquireClose(WPARAM, LPARAM) {
    SetStatusText("Acquisition setup closed");
    return 0;
}

LRESULT CHostTuneView::OnTuningStart(WPARAM, LPARAM) {
    if (CTuningSetupDialog* dialog = m_pTuningSetup.get()) {
        CString text;
        text.Format("Tuning %.2f to %.2f Da, %.2f s scans (%s)", double(dialog->m_fStartMass),
                    double(dialog->m_fEndMass), double(dialog->m_fScanTime),
                    dialog->m_strDataFormat.GetString());
        SetStatusText(text);
    }
    return 0;
}

void CHostTuneView::OnCalibration() {
    CExpCalDialog dialog(GetParentFrame());
    // Starts from the acquisition dialog's files if that dialog exists, but doesn't create it just
    // for this, so cancelling leaves everything as it was.
    if (m_pAcquire) {
        dialog.SetPosCalibrationFilename(m_pAcquire->GetPosCalibrationFilename());
        dialog.SetPosCalibrationEnabled(m_pAcquire->GetPosCalibrationEnabled());
        dialog.SetNegCalibrationFilename(m_pAcquire->GetNegCalibrationFilename());
        dialog.SetNegCalibrationEnabled(m_pAcquire->GetNegCalibrationEnabled());
    }
    if (dialog.DoModal() != IDOK)
        return;
    // Here the dialog is created if need be, since it is what keeps the calibration files for
    // later.
    if (CTuneAcquireStart* acquire = AcquireDialog()) {
        acquire->SetPosCalibrationFilename(dialog.GetPosCalibrationFilename());
        acquire->SetPosCalibrationEnabled(dialog.GetPosCalibrationEnabled());
        acquire->SetNegCalibrationFilename(dialog.GetNegCalibrationFilename());
        acquire->SetNegCalibrationEnabled(dialog.GetNegCalibrationEnabled());
    }
    SetStatusText("Calibration files set");
}

void CHostTuneView::OnReadbacks() {
    CReadbackOptions dialog(GetParentFrame(), TRUE);
    dialog.m_nReadbackOption = m_nReadbackOption;
    if (dialog.DoModal() != IDOK)
        return;
    m_nReadbackOption = dialog.m_nReadbackOption;
    // Only "always off" hides the readbacks; every other option shows them.
    SetReadbackState(m_nReadbackOption == CReadbackOptions::READBACK_ALWAYS_OFF
                         ? READBACK_STATE_NONE
                         : READBACK_STATE_SHOWN);
    SetStatusText(m_nReadbackOption == CReadbackOptions::READBACK_ALWAYS_OFF ? "Readbacks off"
                                                                             : "Readbacks on");
}

void CHostTuneView::OnMCPConditioning() {
    CMSApp* app = ionwright::currentMSApp();
    CMCPConditioningDialog dialog(app ? app->GetInstCtlClient() : nullptr, this, "OPERATE_STATUS",
                                  IDD_MCP_CONDITIONING);
    // The modal loop goes on dispatching messages, so OnMCPStep can update the status line while
    // the dialog is open. The client is null when there is no app.
    dialog.DoModal();
}

LRESULT CHostTuneView::OnMCPStep(WPARAM voltage, LPARAM) {
    CString text;
    text.Format("MCP conditioning: detector at %d V", int(voltage));
    SetStatusText(text);
    return 0;
}

void CHostTuneView::OnInstrumentName() {
    CMSApp* app = ionwright::currentMSApp();
    CTuneInstrumentName dialog(GetParentFrame());
    // Assigning the name loads it into the dialog, and the assignment after OK reads the edited
    // name back out. Without an app the result goes to the status line and is not stored.
    if (app)
        dialog = app->GetInstrumentName();
    if (dialog.DoModal() != IDOK)
        return;
    CInstrumentNameString name;
    name = dialog;
    if (app)
        app->SetInstrumentName(name);
    SetStatusText(CString("Instrument name: ") + CString(name));
}
