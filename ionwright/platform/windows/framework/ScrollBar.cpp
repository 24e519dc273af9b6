// CScrollBar: the framework's object on a scroll-bar control; each member sends the bar a
// message.
#include <ionwright/platform/windows/framework/ScrollBar.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace ionwright {
CScrollBar* scrollBarFromHandle(HWND h) {
    return h ? static_cast<CScrollBar*>(CWnd::FromHandle(h)) : nullptr;
}
} // namespace ionwright

CScrollBar::CScrollBar() = default;
CScrollBar::~CScrollBar() = default;
BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ScrollBar", "", style, rect, parent, id);
}
int CScrollBar::GetScrollPos() const {
    return int(SendMessage(SBM_GETPOS));
}
int CScrollBar::SetScrollPos(int pos, BOOL redraw) {
    return int(SendMessage(SBM_SETPOS, WPARAM(pos), LPARAM(redraw)));
}
void CScrollBar::GetScrollRange(LPINT minPos, LPINT maxPos) const {
    SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
}
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    SendMessage(redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, WPARAM(minPos), LPARAM(maxPos));
}
void CScrollBar::ShowScrollBar(BOOL show) {
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}
BOOL CScrollBar::EnableScrollBar(UINT arrows) {
    return BOOL(SendMessage(SBM_ENABLE_ARROWS, arrows));
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw) {
    SendMessage(SBM_SETSCROLLINFO, WPARAM(redraw), reinterpret_cast<LPARAM>(info));
    return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) {
    if (!info)
        return FALSE;
    info->fMask = mask;
    return BOOL(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}
int CScrollBar::GetScrollLimit() {
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
    return si.nMax - std::max<int>(int(si.nPage) - 1, 0);
}
