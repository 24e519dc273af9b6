/*
 * Runs the tabbed window: it has the derived view add its pages, fits the parent frame, refits the
 * tabs on each resize and passes slider limits on to the tune pages.
 */
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TunePage.h>
#include <ionwright/tune/TuneView.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CTuneView, CTabFormView)

BEGIN_MESSAGE_MAP(CTuneView, CTabFormView)
ON_WM_SIZE()
ON_MESSAGE(WM_SET_SLIDER_LIMITS, &CTuneView::OnWMSetSliderLimits)
END_MESSAGE_MAP()

CTuneView::CTuneView(UINT nIDTemplate) : CTabFormView(nIDTemplate) {}

CTuneView::~CTuneView() = default;

void CTuneView::Initialise() {
    ::MessageBox(GetSafeHwnd(), "Must provide an Initialise function", nullptr, MB_ICONEXCLAMATION);
}

void CTuneView::OnInitialUpdate() {
    Initialise();
    CTabFormView::OnInitialUpdate();
    ResizeParentToFit(FALSE);
}

void CTuneView::OnSize(UINT nType, int cx, int cy) {
    CTabFormView::OnSize(nType, cx, cy);
    // A size message can arrive before the tab control has a window.
    if (!m_bInitialised || !m_TabCtrl.GetSafeHwnd())
        return;
    CRect item;
    const int selected = m_TabCtrl.GetCurSel();
    // With no selection GetCurSel gives -1, so tab 0 is measured; if that fails, the earlier strip
    // height stands.
    if (m_TabCtrl.GetItemRect(selected < 0 ? 0 : selected, &item))
        m_nStripHeight = item.bottom;
    // With a strip of 21, cy 400 gives 394, while cy 20 gives 24 and not 14, so the tabs stay
    // visible.
    m_TabCtrl.MoveWindow(0, 0, cx, std::max(cy - 6, m_nStripHeight + 3));
    resizeAllPages();
}

CTunePage* CTuneView::GetTunePage(int position) const {
    if (position < 0 || position >= m_StripIds.GetSize())
        return nullptr;
    // Null for a tab that isn't a tune page, so callers must test the result.
    return dynamic_cast<CTunePage*>(GetPage(m_StripIds[position]));
}

LRESULT CTuneView::OnWMSetSliderLimits(WPARAM wParam, LPARAM lParam) {
    // The message must be sent, not posted: the two doubles have to stay alive until this returns.
    const auto* limits = reinterpret_cast<const double*>(lParam);
    if (!limits)
        return 0;
    for (int i = 0; i < m_StripIds.GetSize(); ++i)
        if (CTunePage* page = GetTunePage(i))
            page->SetSliderLimits(int(wParam), limits[0], limits[1]);
    return 0;
}

void CTuneView::OnSettingsClose() {
    if (CFrameWnd* frame = GetParentFrame())
        frame->ShowWindow(SW_HIDE);
    SettingsClosing();
}
