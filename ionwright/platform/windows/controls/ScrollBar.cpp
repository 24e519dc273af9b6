// Scroll-bar controls: range, position and page (SBM_*), and the mouse on arrows, track and
// thumb, reported to the parent as WM_HSCROLL / WM_VSCROLL.
#include <ionwright/platform/windows/framework/ScrollBar.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace ionwright {
CScrollBar* scrollBarFromHandle(HWND h) {
    return h ? static_cast<CScrollBar*>(CWnd::FromHandle(h)) : nullptr;
}
} // namespace ionwright

namespace ionwright::detail {

ScrollState& scrollState(Window& w) {
    return controlState<ScrollState>(w);
}

ScrollGeometry scrollGeometry(HWND hwnd, const ScrollState& s) {
    RECT c = clientOf(hwnd);
    ScrollGeometry g{};
    g.vertical = (styleOf(hwnd) & SBS_VERT) != 0;
    g.length = g.vertical ? c.bottom : c.right;
    int across = g.vertical ? c.right : c.bottom;
    g.arrow = std::min(across, g.length / 2);
    int track = g.length - 2 * g.arrow;
    int range = s.si.nMax - s.si.nMin + 1;
    g.thumb = track >= 8 && range > 0 && (s.si.nPage == 0 || int(s.si.nPage) < range);
    if (!g.thumb)
        return g;
    g.thumbLength = s.si.nPage ? std::max(8, int(int64_t(track) * int(s.si.nPage) / range))
                               : std::min(across, track);
    int maxPos = s.si.nMax - std::max<int>(int(s.si.nPage) - 1, 0);
    int span = std::max(1, maxPos - s.si.nMin);
    g.thumbStart = g.arrow + int(int64_t(track - g.thumbLength) * (s.si.nPos - s.si.nMin) / span);
    return g;
}

} // namespace ionwright::detail

namespace {

int clampPos(const SCROLLINFO& si, int pos) {
    int maxPos = si.nMax - std::max<int>(int(si.nPage) - 1, 0);
    return std::clamp(pos, si.nMin, std::max(si.nMin, maxPos));
}

void report(HWND hwnd, UINT code, int pos = 0) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    UINT msg = (styleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(parent, msg, MAKEWPARAM(WORD(code), WORD(pos)), reinterpret_cast<LPARAM>(hwnd));
}

constexpr UINT_PTR kRepeatTimer = 0x5C01;

void pressAction(HWND hwnd, int part) {
    switch (part) {
    case 1:
        report(hwnd, SB_LINEUP);
        break;
    case 2:
        report(hwnd, SB_LINEDOWN);
        break;
    case 3:
        report(hwnd, SB_PAGEUP);
        break;
    case 4:
        report(hwnd, SB_PAGEDOWN);
        break;
    default:
        break;
    }
}

} // namespace

namespace ionwright::detail {

LRESULT scrollBarProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = scrollState(*w);
    auto redraw = [&](bool on) {
        if (on)
            invalidateWindow(*w, nullptr, true, false, false);
    };
    switch (m) {
    case SBM_SETPOS: {
        int old = s.si.nPos;
        s.si.nPos = clampPos(s.si, int(wParam));
        if (s.si.nPos != old)
            redraw(lParam != 0);
        return old;
    }
    case SBM_GETPOS:
        return s.si.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = s.si.nPos;
        s.si.nMin = int(wParam);
        s.si.nMax = int(lParam);
        s.si.nPos = clampPos(s.si, s.si.nPos);
        redraw(m == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s.si.nMin;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s.si.nMax;
        return 0;
    case SBM_ENABLE_ARROWS:
        s.arrows = UINT(wParam);
        redraw(true);
        return TRUE;
    case SBM_SETSCROLLINFO: {
        auto* in = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!in)
            return s.si.nPos;
        if (in->fMask & SIF_RANGE) {
            s.si.nMin = in->nMin;
            s.si.nMax = in->nMax;
        }
        if (in->fMask & SIF_PAGE)
            s.si.nPage = in->nPage;
        if (in->fMask & SIF_POS)
            s.si.nPos = in->nPos;
        s.si.nPos = clampPos(s.si, s.si.nPos);
        redraw(wParam != 0);
        return s.si.nPos;
    }
    case SBM_GETSCROLLINFO: {
        auto* out = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!out)
            return FALSE;
        if (out->fMask & SIF_RANGE) {
            out->nMin = s.si.nMin;
            out->nMax = s.si.nMax;
        }
        if (out->fMask & SIF_PAGE)
            out->nPage = s.si.nPage;
        if (out->fMask & SIF_POS)
            out->nPos = s.si.nPos;
        if (out->fMask & SIF_TRACKPOS)
            out->nTrackPos = s.pressed == 5 ? s.dragPos : s.si.nPos;
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        ScrollGeometry g = scrollGeometry(hwnd, s);
        int at = g.vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        if (at < g.arrow)
            s.pressed = 1;
        else if (at >= g.length - g.arrow)
            s.pressed = 2;
        else if (!g.thumb)
            return 0;
        else if (at < g.thumbStart)
            s.pressed = 3;
        else if (at >= g.thumbStart + g.thumbLength)
            s.pressed = 4;
        else {
            s.pressed = 5;
            s.dragOffset = at - g.thumbStart;
            s.dragPos = s.si.nPos;
        }
        if ((s.pressed == 1 && (s.arrows & ESB_DISABLE_LEFT)) ||
            (s.pressed == 2 && (s.arrows & ESB_DISABLE_RIGHT))) {
            s.pressed = 0;
            return 0;
        }
        SetCapture(hwnd);
        if (styleOf(hwnd) & WS_TABSTOP)
            SetFocus(hwnd);
        redraw(true);
        pressAction(hwnd, s.pressed);
        if (s.pressed != 5)
            SetTimer(hwnd, kRepeatTimer, 400, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && s.pressed && s.pressed != 5) {
            SetTimer(hwnd, kRepeatTimer, 100, nullptr);
            pressAction(hwnd, s.pressed);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (s.pressed == 5) {
            ScrollGeometry g = scrollGeometry(hwnd, s);
            int at = g.vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            int track = g.length - 2 * g.arrow - g.thumbLength;
            int maxPos = s.si.nMax - std::max<int>(int(s.si.nPage) - 1, 0);
            int pos = track > 0 ? s.si.nMin + int(int64_t(at - s.dragOffset - g.arrow) *
                                                  (maxPos - s.si.nMin) / track)
                                : s.si.nMin;
            pos = clampPos(s.si, pos);
            if (pos != s.dragPos) {
                s.dragPos = pos;
                report(hwnd, SB_THUMBTRACK, pos);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        if (!s.pressed)
            return 0;
        int part = s.pressed;
        s.pressed = 0;
        KillTimer(hwnd, kRepeatTimer);
        if (m == WM_LBUTTONUP && GetCapture() == hwnd)
            ReleaseCapture();
        if (part == 5)
            report(hwnd, SB_THUMBPOSITION, s.dragPos);
        report(hwnd, SB_ENDSCROLL);
        redraw(true);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
            report(hwnd, SB_LINEUP);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            report(hwnd, SB_LINEDOWN);
            break;
        case VK_PRIOR:
            report(hwnd, SB_PAGEUP);
            break;
        case VK_NEXT:
            report(hwnd, SB_PAGEDOWN);
            break;
        case VK_HOME:
            report(hwnd, SB_TOP);
            break;
        case VK_END:
            report(hwnd, SB_BOTTOM);
            break;
        default:
            return 0;
        }
        report(hwnd, SB_ENDSCROLL);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_ENABLE:
        redraw(true);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintScrollBar);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail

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
