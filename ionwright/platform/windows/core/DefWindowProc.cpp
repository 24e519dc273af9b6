// The default window procedure: what every window does with a message its own code leaves.
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/DisplayDriver.h>
#include <ionwright/platform/windows/core/detail/Paint.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <algorithm>
#include <cstring>

using namespace ionwright::detail;

namespace ionwright::detail {

// Gives each message a default result, mostly by reading or changing the window record, and breaks
// broad messages into narrower ones. Closing runs as a chain: the close button or Alt+F4 sends
// WM_SYSCOMMAND, that sends WM_CLOSE, and that destroys the window; each link is sent to the
// window, so its own procedure can step in. WM_WINDOWPOSCHANGED is likewise where WM_MOVE and
// WM_SIZE come from, so a window that handles it without passing it on gets neither from here.
// Text and font are accessed under the window lock.
LRESULT copyText(const std::string& text, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0)
        return 0;
    size_t n = std::min(text.size(), size_t(size) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return LRESULT(n);
}

} // namespace ionwright::detail

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        // FALSE here would make the creation of the window fail.
        return TRUE;
    case WM_NCCALCSIZE:
        return 0;
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        {
            // The lock covers only the change of text and is released before the repaint request
            // and the call to the display.
            std::lock_guard lock(windowLock());
            w->text = text ? text : "";
        }
        if (w->style & WS_CHILD)
            invalidateWindow(*w, nullptr, true, false, false);
        else
            invalidateWindow(*w, nullptr, false, false, true);
        display().windowChanged(*w);
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard lock(windowLock());
        // The count returned leaves out the final 0: "OK" into a buffer of 2 gives "O" and 1.
        return copyText(w->text, wParam, lParam);
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard lock(windowLock());
        return LRESULT(w->text.size());
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits for itself, so they are masked off before comparing:
        // 0xF063 becomes 0xF060, SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Sent instead of destroying the window directly, so the window can ask the user or
            // refuse.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && !(w->style & WS_CHILD))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint marks the area as painted. Without the pair, WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return eraseBackground(hwnd, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_NCPAINT:
        paintNonClient(hwnd);
        return 0;
    case WM_NCACTIVATE:
        if (!(w->style & WS_CHILD))
            invalidateWindow(*w, nullptr, false, false, true);
        return TRUE;
    case WM_ACTIVATE:
        // The high word is set for a minimized window, which gets no focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            HWND focus = GetFocus();
            // Focus already on a child stays there; taking it would move the user out of the
            // control being used.
            if (!focus || (focus != hwnd && !IsChild(hwnd, focus)))
                SetFocus(hwnd);
        }
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // Without a position record no flag is set, so both messages go out.
        UINT flags = pos ? pos->flags : 0;
        if (!(flags & SWP_NOMOVE)) {
            POINT o = clientOriginOnScreen(*w);
            // A child's position counts from its parent's client area: origin 130, 90 on the
            // screen with the parent's at 100, 50 gives 30, 40.
            if ((w->style & WS_CHILD) && w->parent) {
                if (auto p = findWindow(w->parent)) {
                    POINT po = clientOriginOnScreen(*p);
                    o.x -= po.x;
                    o.y -= po.y;
                }
            }
            SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(o.x), WORD(o.y)));
        }
        if (!(flags & SWP_NOSIZE)) {
            RECT c;
            {
                std::lock_guard lock(windowLock());
                c = clientRectOf(*w);
            }
            // Maximized wins when both flags are set.
            WPARAM type = w->maximized   ? SIZE_MAXIMIZED
                          : w->minimized ? SIZE_MINIMIZED
                                         : SIZE_RESTORED;
            SendMessage(hwnd, WM_SIZE, type, MAKELPARAM(WORD(c.right), WORD(c.bottom)));
        }
        return 0;
    }
    case WM_SETFONT: {
        {
            std::lock_guard lock(windowLock());
            // Only the handle is kept, so the font must outlive its use by the window.
            w->font = reinterpret_cast<HFONT>(wParam);
        }
        if (LOWORD(lParam))
            invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard lock(windowLock());
        return reinterpret_cast<LRESULT>(w->font);
    }
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // The point comes in screen coordinates. The tests run from the outside in: first the
        // whole window, then the client area, then the parts of the frame, and what is left is
        // border.
        if (p.x < wr.left || p.x >= wr.right || p.y < wr.top || p.y >= wr.bottom)
            return HTNOWHERE;
        POINT c = p;
        ScreenToClient(hwnd, &c);
        RECT cr;
        GetClientRect(hwnd, &cr);
        if (c.x >= 0 && c.y >= 0 && c.x < cr.right && c.y < cr.bottom)
            return HTCLIENT;
        // The bar is a strip of 16 pixels just outside the client area: with a client width of 200
        // it covers x from 200 to 215.
        if ((w->style & WS_VSCROLL) && c.x >= cr.right && c.x < cr.right + 16 && c.y >= 0 &&
            c.y < cr.bottom)
            return HTVSCROLL;
        if ((w->style & WS_HSCROLL) && c.y >= cr.bottom && c.y < cr.bottom + 16 && c.x >= 0 &&
            c.x < cr.right)
            return HTHSCROLL;
        // WS_CAPTION consists of two style bits, so both must be compared; a plain border sets
        // just one of them.
        if ((w->style & WS_CAPTION) == WS_CAPTION && c.y < 0) {
            RECT in = nonClientInsets(w->style, w->exStyle);
            // In a window 300 wide with a right inset of 4, the close button starts at 300 - 4 -
            // 18 = 278 from the window's left edge.
            int closeLeft = (wr.right - wr.left) - in.right - 18;
            if ((w->style & WS_SYSMENU) && p.x - wr.left >= closeLeft)
                return HTCLOSE;
            return HTCAPTION;
        }
        return HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == WPARAM(HTVSCROLL) || wParam == WPARAM(HTHSCROLL)) {
            // The window's own bars: arrows step a line, the track a page.
            bool vertical = wParam == WPARAM(HTVSCROLL);
            POINT c{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &c);
            RECT cr;
            GetClientRect(hwnd, &cr);
            int length = vertical ? cr.bottom : cr.right;
            int at = vertical ? c.y : c.x;
            // On a bar shorter than 32 pixels the arrows share its length and leave little or no
            // track.
            int arrow = std::min(16, length / 2);
            SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, vertical ? SB_VERT : SB_HORZ, &si);
            int range = std::max(1, si.nMax - si.nMin + 1);
            int track = length - 2 * arrow;
            // For length 200, range 0 to 99 and page 25, the track is 168 and the thumb 168 * 25 /
            // 100 = 42. The 64-bit product keeps large ranges from overflowing, and without a page
            // size the thumb is 16.
            int thumb = si.nPage ? std::max(8, int(int64_t(track) * int(si.nPage) / range)) : 16;
            // The last position still shows a full page: 99 - 24 = 75. At position 30 the thumb
            // starts at 16 + 126 * 30 / 75 = 66, so a click at 60 pages up and one at 108 pages
            // down.
            int maxPos = si.nMax - std::max<int>(int(si.nPage) - 1, 0);
            int start = arrow + int(int64_t(track - thumb) * (si.nPos - si.nMin) /
                                    std::max(1, maxPos - si.nMin));
            UINT code = at < arrow             ? SB_LINEUP
                        : at >= length - arrow ? SB_LINEDOWN
                        : at < start           ? SB_PAGEUP
                        : at >= start + thumb  ? SB_PAGEDOWN
                                               : SB_ENDSCROLL;
            UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
            // A press on the thumb itself sends only the closing SB_ENDSCROLL.
            if (code != SB_ENDSCROLL)
                SendMessage(hwnd, msg, code, 0);
            SendMessage(hwnd, msg, SB_ENDSCROLL, 0);
        }
        return 0;
    case WM_NCLBUTTONUP:
        // The button acts on release, not on the press.
        if (wParam == WPARAM(HTCLOSE))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_MOUSEACTIVATE:
        return 1; // MA_ACTIVATE
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // Climbs from child to parent until a window handles it; a top-level window that leaves it
        // here ends the climb with 0.
        if ((w->style & WS_CHILD) && w->parent)
            return SendMessage(w->parent, message, wParam, lParam);
        return 0;
    case WM_SETREDRAW: {
        std::lock_guard lock(windowLock());
        w->redraw = wParam != 0;
        if (w->queue)
            w->queue->paintGeneration.fetch_add(1);
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // Reached when the window asked gives no colour of its own. The brush travels back as the
        // message result.
        return reinterpret_cast<LRESULT>(
            defaultControlColor(message, reinterpret_cast<HDC>(wParam)));
    case WM_CANCELMODE:
        // Another window's capture must not be released.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_GETDLGCODE:
        return 0;
    default:
        return 0;
    }
}

// Calls the procedure directly, as a subclass does to reach the one it replaced. Without a
// procedure the result is 0.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(hwnd, message, wParam, lParam);
}
