// CStatusBar: the framework's bar of panes on a status-bar window; the panes' widths become
// the bar's parts, their texts its part texts.
#include <ionwright/platform/windows/controls/detail/ControlClasses.h>
#include <ionwright/platform/windows/core/detail/Paint.h>
#include <ionwright/platform/windows/framework/StatusBar.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
void updateParts(CStatusBar& bar, std::vector<CStatusBar::Pane>& panes) {
    if (!bar.GetSafeHwnd() || panes.empty())
        return;
    CRect c;
    bar.GetClientRect(&c);
    int fixed = 0, stretch = 0;
    for (auto& p : panes) {
        if (p.style & SBPS_STRETCH)
            ++stretch;
        else
            fixed += p.width + 6;
    }
    int extra = stretch ? std::max(0, int(c.Width()) - fixed - 6 * stretch) / stretch : 0;
    std::vector<int> edges;
    int x = 0;
    for (size_t i = 0; i < panes.size(); ++i) {
        x += ((panes[i].style & SBPS_STRETCH) ? extra : panes[i].width) + 6;
        edges.push_back(i + 1 == panes.size() ? -1 : x);
    }
    ::SendMessage(bar, SB_SETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
    for (size_t i = 0; i < panes.size(); ++i)
        ::SendMessage(bar, SB_SETTEXT, WPARAM(i) | (panes[i].style & (SBT_NOBORDERS | SBT_POPOUT)),
                      reinterpret_cast<LPARAM>(panes[i].text.GetString()));
}
} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, 0, style, id);
}

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
    m_dwStyle = style & 0xFFFF;
    DWORD ws = (style & ~0xFFFFu) | WS_CHILD | ctrlStyle;
    if (!CWnd::CreateEx(0, "msctls_statusbar32", "", ws, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    MoveWindow(0, 0, 100, ionwright::statusBarHeight(m_hWnd), FALSE);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    panes_.clear();
    for (int i = 0; ids && i < count; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id != ID_SEPARATOR) {
            p.text.LoadString(p.id);
            p.width = int(ionwright::detail::measureText(m_hWnd, p.text.GetString()).cx);
        } else {
            p.width = 100;
        }
        panes_.push_back(p);
    }
    // The first separator stretches, as the framework's bars do.
    if (!panes_.empty() && panes_[0].id == ID_SEPARATOR)
        panes_[0].style = SBPS_NOBORDERS | SBPS_STRETCH;
    updateParts(*this, panes_);
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id)
            return int(i);
    return -1;
}
UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)].id : ID_SEPARATOR;
}
void CStatusBar::GetItemRect(int index, LPRECT rect) const {
    if (rect)
        *rect = RECT{0, 0, 0, 0};
    ::SendMessage(m_hWnd, SB_GETRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect));
}
void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= int(panes_.size()))
        return;
    panes_[size_t(index)].id = id;
    panes_[size_t(index)].style = style;
    panes_[size_t(index)].width = width;
    updateParts(*this, panes_);
}
void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    if (index < 0 || index >= int(panes_.size())) {
        id = style = 0;
        width = 0;
        return;
    }
    id = panes_[size_t(index)].id;
    style = panes_[size_t(index)].style;
    width = panes_[size_t(index)].width;
}
UINT CStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)].style : 0;
}
void CStatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || index >= int(panes_.size()))
        return;
    panes_[size_t(index)].style = style;
    updateParts(*this, panes_);
}
CString CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)].text : CString();
}
void CStatusBar::GetPaneText(int index, CString& text) const {
    text = GetPaneText(index);
}
BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update) {
    if (index < 0 || index >= int(panes_.size()))
        return FALSE;
    panes_[size_t(index)].text = text ? text : "";
    ::SendMessage(m_hWnd, SB_SETTEXT,
                  WPARAM(index) | (panes_[size_t(index)].style & (SBT_NOBORDERS | SBT_POPOUT)),
                  reinterpret_cast<LPARAM>(panes_[size_t(index)].text.GetString()));
    if (update)
        UpdateWindow();
    return TRUE;
}
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) {
    return CSize(32767, ionwright::statusBarHeight(m_hWnd));
}
void CStatusBar::OnPaint() {
    Default();
}
void CStatusBar::OnSize(UINT type, int cx, int cy) {
    CControlBar::OnSize(type, cx, cy);
    updateParts(*this, panes_);
}
