/*
 * Wraps one tune page in a form view and passes readback state, enabling, resizing and slider
 * limits on to it. A derived class creates the page in Initialise; without a page these calls do
 * nothing. The view owns the page and deletes it with itself.
 */
#include <ionwright/tune/ControlPanelView.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TunePage.h>

IMPLEMENT_DYNAMIC(CControlPanelView, CFormView)

BEGIN_MESSAGE_MAP(CControlPanelView, CFormView)
ON_WM_SIZE()
ON_MESSAGE(WM_SET_SLIDER_LIMITS, &CControlPanelView::OnWMSetSliderLimits)
END_MESSAGE_MAP()

CControlPanelView::CControlPanelView(UINT nIDTemplate) : CFormView(nIDTemplate) {}

CControlPanelView::~CControlPanelView() {
    if (m_pPage) {
        if (m_pPage->GetSafeHwnd())
            m_pPage->DestroyWindow();
        delete m_pPage;
    }
}

void CControlPanelView::SetReadbackState(ReadbackState state) {
    if (m_pPage)
        m_pPage->SetReadbackState(state);
}

void CControlPanelView::UpdateWithLastTransferValues() {
    if (m_pPage)
        m_pPage->UpdateWithLastTransferValues();
}

void CControlPanelView::EnableControls(int enable) {
    if (m_pPage)
        m_pPage->EnableControls(enable);
}

void CControlPanelView::OnInitialUpdate() {
    // The page is created first, so that it already exists when the base update and the frame
    // layout run.
    Initialise();
    CFormView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    ResizeParentToFit(FALSE);
    CRect client;
    GetClientRect(&client);
    SetScaleToFitSize(client.Size());
}

void CControlPanelView::OnSize(UINT nType, int cx, int cy) {
    CFormView::OnSize(nType, cx, cy);
    if (m_pPage && m_pPage->GetSafeHwnd())
        m_pPage->PostMessage(WM_SIZE, WPARAM(nType), MAKELPARAM(cx, cy));
}

LRESULT CControlPanelView::OnWMSetSliderLimits(WPARAM wParam, LPARAM lParam) {
    // lParam points to two doubles, which must stay alive until this handler has run.
    const auto* limits = reinterpret_cast<const double*>(lParam);
    if (m_pPage && limits)
        m_pPage->SetSliderLimits(int(wParam), limits[0], limits[1]);
    return 0;
}

void CControlPanelView::OnSettingsClose() {
    // The frame is only hidden, so the view and its page live on.
    if (CFrameWnd* frame = GetParentFrame())
        frame->ShowWindow(SW_HIDE);
    SettingsClosing();
}
