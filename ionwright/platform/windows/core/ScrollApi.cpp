// Scroll bars: the standard bars of a window (WS_HSCROLL, WS_VSCROLL), kept in its record, and
// scroll-bar controls (SB_CTL), reached by their messages.
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <algorithm>

using namespace ionwright::detail;

namespace {

// Reads and changes scroll-bar state by two routes. For SB_CTL the handle is the control itself
// and the call becomes a message to it; otherwise the SCROLLINFO in the window's record is used
// under the window lock. SetScrollInfo and GetScrollInfo do the work for standard bars, and the
// position and range functions wrap them with a mask naming the single field they need.
SCROLLINFO* barOf(Window& w, int bar) {
    if (bar == SB_HORZ)
        return &w.hscroll;
    if (bar == SB_VERT)
        return &w.vscroll;
    return nullptr;
}

// The last position leaves a full page in view: range 0 to 99 with page 10 allows 0 to 90, so 95
// becomes 90. The inner max keeps the upper bound from falling below nMin when the page exceeds
// the range, which std::clamp requires.
void clampPos(SCROLLINFO& si) {
    int maxPos = si.nMax - std::max<int>(int(si.nPage) - 1, 0);
    si.nPos = std::clamp(si.nPos, si.nMin, std::max(si.nMin, maxPos));
}

} // namespace

// Returns the position after clamping, which may differ from the one asked for, or 0 when there is
// no info, window or such bar.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
    if (!info)
        return 0;
    if (bar == SB_CTL)
        return int(
            SendMessage(hwnd, SBM_SETSCROLLINFO, WPARAM(redraw), reinterpret_cast<LPARAM>(info)));
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    int pos;
    {
        std::lock_guard lock(windowLock());
        SCROLLINFO* si = barOf(*w, bar);
        if (!si)
            return 0;
        if (info->fMask & SIF_RANGE) {
            si->nMin = info->nMin;
            si->nMax = info->nMax;
        }
        if (info->fMask & SIF_PAGE)
            si->nPage = info->nPage;
        if (info->fMask & SIF_POS)
            si->nPos = info->nPos;
        // Clamping runs whatever the mask says, because a new range or page alone can leave the
        // old position out of bounds.
        clampPos(*si);
        pos = si->nPos;
    }
    // The redraw request is made after the lock is released, and pos was copied inside it for the
    // return value.
    if (redraw)
        invalidateWindow(*w, nullptr, false, false, true);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    if (!info)
        return FALSE;
    if (bar == SB_CTL)
        return BOOL(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    std::lock_guard lock(windowLock());
    SCROLLINFO* si = barOf(*w, bar);
    if (!si)
        return FALSE;
    UINT mask = info->fMask;
    if (mask & SIF_RANGE) {
        info->nMin = si->nMin;
        info->nMax = si->nMax;
    }
    if (mask & SIF_PAGE)
        info->nPage = si->nPage;
    if (mask & SIF_POS)
        info->nPos = si->nPos;
    if (mask & SIF_TRACKPOS)
        info->nTrackPos = si->nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL)
        return int(SendMessage(hwnd, SBM_SETPOS, WPARAM(pos), redraw));
    // The position starts at 0, so a failed lookup makes the function return 0 as the old
    // position.
    SCROLLINFO old{sizeof(old), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &old);
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL)
        return int(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    // The control's answer is ignored and this branch reports TRUE.
    if (bar == SB_CTL)
        return BOOL(SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, WPARAM(minPos),
                                LPARAM(maxPos)) != 0 ||
                    true);
    SCROLLINFO si{sizeof(si), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    if (bar == SB_CTL) {
        SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos),
                    reinterpret_cast<LPARAM>(maxPos));
        return TRUE;
    }
    SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    if (minPos)
        *minPos = si.nMin;
    if (maxPos)
        *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    // Any value other than SB_HORZ or SB_VERT, such as SB_BOTH, selects both style bits. They are
    // passed as bits to remove when hiding and as bits to add when showing.
    DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                                  : WS_HSCROLL | WS_VSCROLL;
    return modifyStyle(hwnd, GWL_STYLE, show ? 0 : bits, show ? bits : 0, SWP_FRAMECHANGED);
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    if (bar == UINT(SB_CTL))
        return BOOL(SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
    return TRUE;
}
