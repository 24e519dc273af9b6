// The scroll-bar class: range, position and page (SBM_*), the mouse on arrows, track and thumb
// and the keys, reported to the parent as WM_HSCROLL / WM_VSCROLL. The bar is drawn as a
// window's own scroll bars are.
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>

namespace ionwright::detail {

namespace {

// Turns mouse, timer and key input on a scroll bar into scroll messages for the parent. Input does
// not move nPos: the bar only reports, and the position changes when an SBM_ message sets it,
// while a thumb drag keeps its own value in dragPos. scrollGeometry gives the pixel layout that
// both the press and the drag are measured against. The field pressed links press, timer, move and
// release: 0 is none, 1 and 2 the arrows, 3 and 4 the track before and after the thumb, 5 the
// thumb.
struct ScrollState : ControlState, ScrollBarLook {
    int dragOffset = 0;
};

ScrollState& scrollState(Window& w) {
    return controlState<ScrollState>(w);
}

// Geometry along the bar: arrow size, thumb start and length, in pixels.
struct ScrollGeometry {
    bool vertical;
    int length;
    int arrow;
    int thumbStart;
    int thumbLength;
    bool thumb; // room for a thumb
};

ScrollGeometry scrollGeometry(HWND hwnd, const ScrollState& s) {
    RECT c = clientOf(hwnd);
    ScrollGeometry g{};
    g.vertical = (styleOf(hwnd) & SBS_VERT) != 0;
    g.length = g.vertical ? c.bottom : c.right;
    int across = g.vertical ? c.right : c.bottom;
    // Arrows are square until the bar gets too short, then they take half each: 17 across and 20
    // long gives two of 10 and no track.
    g.arrow = std::min(across, g.length / 2);
    int track = g.length - 2 * g.arrow;
    // nMax is itself a position, so 0 to 99 counts 100.
    int range = s.si.nMax - s.si.nMin + 1;
    // There is no thumb when the track is under 8 pixels or the page covers the whole range. A
    // page of 0 means no page size was given.
    g.thumb = track >= 8 && range > 0 && (s.si.nPage == 0 || int(s.si.nPage) < range);
    if (!g.thumb)
        return g;
    // The thumb's share of the track is the page's share of the range, but at least 8 pixels. A
    // track of 166, a range of 100 and a page of 10 give 16.
    g.thumbLength = s.si.nPage ? std::max(8, int(int64_t(track) * int(s.si.nPage) / range))
                               : std::min(across, track);
    // The last position is the one where the final page still fits: nMax 99 with page 10 gives 90.
    int maxPos = s.si.nMax - std::max<int>(int(s.si.nPage) - 1, 0);
    // With a single possible position the span would be 0 and the next line would divide by it.
    int span = std::max(1, maxPos - s.si.nMin);
    // With arrow 17, track 166, thumb 16 and position 45 of span 90, the thumb starts at 17 + 150
    // * 45 / 90 = 92.
    g.thumbStart = g.arrow + int(int64_t(track - g.thumbLength) * (s.si.nPos - s.si.nMin) / span);
    return g;
}

// A page larger than the range would put maxPos below nMin, which std::clamp does not allow. Range
// 0 to 10 with page 20 gives -9, so the upper bound is raised to 0 and the position stays at nMin.
int clampPos(const SCROLLINFO& si, int pos) {
    int maxPos = si.nMax - std::max<int>(int(si.nPage) - 1, 0);
    return std::clamp(pos, si.nMin, std::max(si.nMin, maxPos));
}

// The position travels in a 16-bit word, so larger values lose their high bits here;
// SBM_GETSCROLLINFO with SIF_TRACKPOS gives the full value during a drag. SendMessage returns
// after the parent has handled the message, so the parent may already have changed the bar's state
// when the caller goes on.
void report(HWND hwnd, UINT code, int pos = 0) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    UINT msg = (styleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(parent, msg, MAKEWPARAM(WORD(code), WORD(pos)), reinterpret_cast<LPARAM>(hwnd));
}

constexpr UINT_PTR kRepeatTimer = 0x5C01;

// Serves both the first press and the timer's repeats. The thumb, part 5, does nothing here
// because onMouseMove and onRelease report it.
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

void paintScrollBar(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    controlColor(hwnd, WM_CTLCOLORSCROLLBAR, hdc);
    paintScrollBarOn(dc, clientOf(hwnd), (styleOf(hwnd) & SBS_VERT) != 0, scrollState(*w),
                     !(styleOf(hwnd) & WS_DISABLED));
}

struct ScrollBar {
    HWND hwnd;
    Window& w;
    ScrollState& s;

    void redraw(bool on) {
        if (on)
            invalidateWindow(w, nullptr, true, false, false);
    }

    LRESULT onSetPos(int pos, bool redrawNow) {
        int old = s.si.nPos;
        s.si.nPos = clampPos(s.si, pos);
        if (s.si.nPos != old)
            redraw(redrawNow);
        return old;
    }
    LRESULT onSetRange(int low, int high, bool redrawNow) {
        int old = s.si.nPos;
        s.si.nMin = low;
        s.si.nMax = high;
        // The old position may lie outside the new range.
        s.si.nPos = clampPos(s.si, s.si.nPos);
        redraw(redrawNow);
        return old;
    }
    LRESULT onGetRange(int* low, int* high) const {
        if (low)
            *low = s.si.nMin;
        if (high)
            *high = s.si.nMax;
        return 0;
    }
    // Fields not named in fMask keep their values. The result is the position after clamping, not
    // the old one.
    LRESULT onSetScrollInfo(const SCROLLINFO* in, bool redrawNow) {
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
        // Clamping waits until range, page and position are all stored, since the limit depends on
        // the first two: position 95 with range 0 to 99 and page 10 becomes 90.
        s.si.nPos = clampPos(s.si, s.si.nPos);
        redraw(redrawNow);
        return s.si.nPos;
    }
    LRESULT onGetScrollInfo(SCROLLINFO* out) const {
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
        // While the thumb is held this is the dragged position, which nPos does not yet show.
        if (out->fMask & SIF_TRACKPOS)
            out->nTrackPos = s.pressed == 5 ? s.dragPos : s.si.nPos;
        return TRUE;
    }
    // Which part the press is on; the arrows, pages and thumb each their own way.
    LRESULT onLButtonDown(LPARAM lParam) {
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
            // Remembers where in the thumb it was grabbed, so the thumb does not jump to the
            // pointer on the first move.
            s.dragOffset = at - g.thumbStart;
            // A release without any move then reports the position the bar already had.
            s.dragPos = s.si.nPos;
        }
        // A disabled arrow drops the press before capture and timer are set, so there is nothing
        // to undo later.
        if ((s.pressed == 1 && (s.arrows & ESB_DISABLE_LEFT)) ||
            (s.pressed == 2 && (s.arrows & ESB_DISABLE_RIGHT))) {
            s.pressed = 0;
            return 0;
        }
        // With the capture, moves and the button release arrive even when the pointer has left the
        // bar.
        SetCapture(hwnd);
        if (styleOf(hwnd) & WS_TABSTOP)
            SetFocus(hwnd);
        redraw(true);
        pressAction(hwnd, s.pressed);
        if (s.pressed != 5)
            SetTimer(hwnd, kRepeatTimer, 400, nullptr);
        return 0;
    }
    // A held arrow or page repeats, faster after the first delay.
    LRESULT onTimer(WPARAM id) {
        if (id == kRepeatTimer && s.pressed && s.pressed != 5) {
            // Setting the same timer id again replaces the 400 ms delay with 100 ms.
            SetTimer(hwnd, kRepeatTimer, 100, nullptr);
            pressAction(hwnd, s.pressed);
        }
        return 0;
    }
    LRESULT onMouseMove(LPARAM lParam) {
        if (s.pressed != 5)
            return 0;
        ScrollGeometry g = scrollGeometry(hwnd, s);
        int at = g.vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        // This is the thumb's free travel, as in scrollGeometry but solved the other way. With
        // travel 150, arrow 17 and offset 8, a pointer at 100 gives 75 * 90 / 150 = position 45.
        int track = g.length - 2 * g.arrow - g.thumbLength;
        int maxPos = s.si.nMax - std::max<int>(int(s.si.nPage) - 1, 0);
        int pos = track > 0 ? s.si.nMin + int(int64_t(at - s.dragOffset - g.arrow) *
                                              (maxPos - s.si.nMin) / track)
                            : s.si.nMin;
        pos = clampPos(s.si, pos);
        // Several pixels can map to one position; the parent hears only of a change.
        if (pos != s.dragPos) {
            s.dragPos = pos;
            report(hwnd, SB_THUMBTRACK, pos);
        }
        return 0;
    }
    LRESULT onRelease(bool buttonUp) {
        if (!s.pressed)
            return 0;
        int part = s.pressed;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this method. The
        // nested call then returns at once, and the parent gets one SB_ENDSCROLL.
        s.pressed = 0;
        KillTimer(hwnd, kRepeatTimer);
        if (buttonUp && GetCapture() == hwnd)
            ReleaseCapture();
        // The final thumb position goes out before SB_ENDSCROLL, so the parent can settle on it
        // first.
        if (part == 5)
            report(hwnd, SB_THUMBPOSITION, s.dragPos);
        report(hwnd, SB_ENDSCROLL);
        redraw(true);
        return 0;
    }
    LRESULT onKeyDown(WPARAM key) {
        switch (key) {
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
        // Other keys leave without SB_ENDSCROLL, as no scroll was begun.
        default:
            return 0;
        }
        report(hwnd, SB_ENDSCROLL);
        return 0;
    }
};

} // namespace

LRESULT scrollBarProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    ScrollBar b{hwnd, *w, scrollState(*w)};
    switch (m) {
    case SBM_SETPOS:
        return b.onSetPos(int(wParam), lParam != 0);
    case SBM_GETPOS:
        return b.s.si.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        return b.onSetRange(int(wParam), int(lParam), m == SBM_SETRANGEREDRAW);
    case SBM_GETRANGE:
        return b.onGetRange(reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
    case SBM_ENABLE_ARROWS:
        b.s.arrows = UINT(wParam);
        b.redraw(true);
        return TRUE;
    case SBM_SETSCROLLINFO:
        return b.onSetScrollInfo(reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO:
        return b.onGetScrollInfo(reinterpret_cast<SCROLLINFO*>(lParam));
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; treating it as a press keeps
    // fast clicking on an arrow from losing steps.
    case WM_LBUTTONDBLCLK:
        return b.onLButtonDown(lParam);
    case WM_TIMER:
        return b.onTimer(wParam);
    case WM_MOUSEMOVE:
        return b.onMouseMove(lParam);
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        return b.onRelease(m == WM_LBUTTONUP);
    case WM_KEYDOWN:
        return b.onKeyDown(wParam);
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between controls.
        return DLGC_WANTARROWS;
    case WM_ENABLE:
        b.redraw(true);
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
