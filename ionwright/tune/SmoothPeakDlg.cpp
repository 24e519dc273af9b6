/*
 * Lets the user switch peak smoothing on or off and set its width, and sends each change at once
 * to the thread in m_pThread. A width of 0 stands for off, both in m_nSmoothWidth and in the
 * message.
 */
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/Notifications.h>
#include <ionwright/outside/events/UIThread.h>
#include <ionwright/tune/SmoothPeakDlg.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TuneResourceIds.h>

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CSmoothPeakDlg, CDialog)
ON_BN_CLICKED(IDC_SMOOTH_ENABLE, &CSmoothPeakDlg::OnSmoothingClicked)
ON_CONTROL(SLN_VALUECHANGED, IDC_SMOOTH_WIDTH, &CSmoothPeakDlg::OnWidthChanged)
END_MESSAGE_MAP()

CSmoothPeakDlg::CSmoothPeakDlg(CWnd* pParent, CUIThread* pThread)
    : CDialog(IDD, pParent), m_bSmoothing(FALSE), m_nSmoothWidth(kMinWidth), m_pThread(pThread) {}

void CSmoothPeakDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SMOOTH_ENABLE, m_bSmoothing);
    auto* edit = dynamic_cast<CEditCtl*>(GetDlgItem(IDC_SMOOTH_WIDTH));
    if (!pDX->m_bSaveAndValidate) {
        // The width may be 0 while smoothing is off; the box then shows the minimum, 2.
        if (edit)
            edit->SetValue(std::max(m_nSmoothWidth, kMinWidth));
    } else if (m_bSmoothing) {
        m_nSmoothWidth = WidthFromControl();
    }
}

BOOL CSmoothPeakDlg::OnInitDialog() {
    if (auto* edit = dynamic_cast<CEditCtl*>(GetDlgItem(IDC_SMOOTH_WIDTH))) {
        // Limits and decimals are set before the base call, because that call runs the data
        // exchange that fills the box.
        edit->SetLimits(kMinWidth, kMaxWidth);
        edit->SetDecimalPlaces(0);
    }
    CDialog::OnInitDialog();
    EnableWidth();
    return TRUE;
}

int CSmoothPeakDlg::WidthFromControl() const {
    auto* edit = dynamic_cast<CEditCtl*>(GetDlgItem(IDC_SMOOTH_WIDTH));
    const double value = edit ? edit->GetValue() : double(m_nSmoothWidth);
    if (!std::isfinite(value))
        return kMinWidth;
    // Rounds to the nearest point before limiting: 7.6 gives 8, and 25 gives 20.
    return std::clamp(int(std::lround(value)), kMinWidth, kMaxWidth);
}

void CSmoothPeakDlg::EnableWidth() {
    if (CWnd* width = GetDlgItem(IDC_SMOOTH_WIDTH))
        width->EnableWindow(m_bSmoothing);
}

void CSmoothPeakDlg::SendWidth() {
    if (m_pThread)
        m_pThread->MessageSend(WM_SMOOTH_PEAK_WIDTH, long(m_nSmoothWidth));
}

void CSmoothPeakDlg::OnSmoothingClicked() {
    // Read straight from the button, since m_bSmoothing is otherwise refreshed only by a data
    // exchange. Both calls at the end depend on the new state.
    m_bSmoothing = IsDlgButtonChecked(IDC_SMOOTH_ENABLE) == BST_CHECKED;
    if (m_bSmoothing)
        m_nSmoothWidth = WidthFromControl();
    else
        m_nSmoothWidth = 0;
    EnableWidth();
    SendWidth();
}

void CSmoothPeakDlg::OnWidthChanged() {
    // An edit made while smoothing is off must not replace the 0 or be sent.
    if (!m_bSmoothing)
        return;
    m_nSmoothWidth = WidthFromControl();
    SendWidth();
}
