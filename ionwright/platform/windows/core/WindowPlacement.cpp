// Showing, enabling, moving and sizing windows, and coordinate mapping.
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/DisplayDriver.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <algorithm>

using namespace ionwright::detail;

namespace {

// Changes the rectangle, style bits and child order kept in each Window record, and announces the
// changes by message. Moves, resizes and reordering all end in SetWindowPos, while ShowWindow
// switches visibility itself and calls SetWindowPos only to maximize. Style, rectangle and child
// order are written under windowLock(), which is released before messages go out. A child's
// rectangle is relative to its parent's client area and a top-level window's to the screen; the
// mapping and hit-test functions at the end depend on that difference.
RECT rectInParentClient(const Window& w) {
    return w.rect;
}

// A child's rectangle is already in its parent's client coordinates, so it can serve unchanged as
// the parent's dirty area. Does nothing for a top-level window or when the parent is gone.
void invalidateParentArea(const Window& w, const RECT& r) {
    if ((w.style & WS_CHILD) && w.parent) {
        if (auto p = findWindow(w.parent))
            invalidateWindow(*p, &r, true, true, false);
    }
}

void sendPosChanged(HWND hwnd, WINDOWPOS& pos) {
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

} // namespace

// Climbs from the window through its parents: one hidden ancestor makes the whole chain below it
// invisible, even where a child's own WS_VISIBLE is set. The climb ends at the first window that
// is not a child.
BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard lock(windowLock());
    auto w = findWindowLocked(hwnd);
    if (!w)
        return FALSE;
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!(w->style & WS_CHILD) || !w->parent)
            break;
        w = findWindowLocked(w->parent);
    }
    return TRUE;
}

// The result tells whether the window was visible before the call, not whether the call succeeded,
// so showing a hidden window returns FALSE.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    bool wasVisible = w->style & WS_VISIBLE;
    bool child = w->style & WS_CHILD;
    if (cmdShow == SW_HIDE) {
        // Hiding a hidden window ends here, with no messages and no repaint.
        if (!wasVisible)
            return FALSE;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        WINDOWPOS pos{hwnd,
                      nullptr,
                      0,
                      0,
                      0,
                      0,
                      SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE};
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        {
            std::lock_guard lock(windowLock());
            w->style &= ~WS_VISIBLE;
        }
        // The parent must repaint the area the child covered.
        invalidateParentArea(*w, w->rect);
        clearFocusWithin(hwnd);
        if (!child)
            display().windowChanged(*w);
        sendPosChanged(hwnd, pos);
        return TRUE;
    }
    if (cmdShow == SW_MAXIMIZE || cmdShow == SW_SHOWMAXIMIZED) {
        if (!child) {
            w->maximized = true;
            // Sends its own pair of position messages, ahead of the show messages below if the
            // window was hidden.
            SetWindowPos(hwnd, nullptr, 0, 0, display().screenWidth(), display().screenHeight(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    } else if (cmdShow == SW_MINIMIZE || cmdShow == SW_SHOWMINIMIZED ||
               cmdShow == SW_SHOWMINNOACTIVE) {
        w->minimized = true;
    } else if (cmdShow == SW_RESTORE) {
        w->minimized = false;
        w->maximized = false;
    }
    // A window already on view skips the show messages and repaint, but can still be activated
    // below.
    if (!wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        WINDOWPOS pos{hwnd,
                      nullptr,
                      0,
                      0,
                      0,
                      0,
                      SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE};
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        {
            std::lock_guard lock(windowLock());
            // Set before the invalidation and WM_WINDOWPOSCHANGED, so handlers of that message
            // already see the window as visible.
            w->style |= WS_VISIBLE;
        }
        invalidateWindow(*w, nullptr, true, true, true);
        if (!child)
            display().windowChanged(*w);
        sendPosChanged(hwnd, pos);
    }
    bool activate = !child && cmdShow != SW_SHOWNA && cmdShow != SW_SHOWNOACTIVATE &&
                    cmdShow != SW_SHOWMINNOACTIVE && cmdShow != SW_MINIMIZE;
    // Handlers of the messages above may have destroyed the window, hence the second check of the
    // handle.
    if (activate && IsWindow(hwnd))
        SetActiveWindow(hwnd);
    return wasVisible ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call. A call that changes nothing returns
// early, without WM_ENABLE or a repaint.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = w->style & WS_DISABLED;
    // The cast makes any non-zero value count as true. Enabling an enabled window compares true
    // with true and returns FALSE.
    if (bool(enable) == !wasDisabled)
        return wasDisabled ? TRUE : FALSE;
    {
        std::lock_guard lock(windowLock());
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (!enable) {
        HWND focus = GetFocus();
        // Focus is taken away from descendants too, since a child of a disabled window should not
        // go on receiving keys. Capture is released only when this very window holds it.
        if (focus == hwnd || IsChild(hwnd, focus))
            SetFocus(nullptr);
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    invalidateWindow(*w, nullptr, true, false, true);
    return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own style only; unlike IsWindowVisible, it does not consult the parents.
// An unknown handle counts as not enabled.
BOOL IsWindowEnabled(HWND hwnd) {
    auto w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    auto w = findWindow(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

// Reads the flag that ShowWindow sets when maximizing a top-level window and clears on SW_RESTORE.
BOOL IsZoomed(HWND hwnd) {
    auto w = findWindow(hwnd);
    return w && w->maximized ? TRUE : FALSE;
}

// The order matters: fill in the proposed position, let the window adjust it, store it, repaint,
// then report it with WM_WINDOWPOSCHANGED. Returns FALSE for an unknown window or one destroyed by
// its own WM_WINDOWPOSCHANGING handler.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    RECT old = w->rect;
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    // Parts the caller asked to keep are filled from the current rectangle, so the handler sees
    // real values and the comparison below finds no change unless the handler makes one.
    if (flags & SWP_NOMOVE) {
        pos.x = old.left;
        pos.y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = old.right - old.left;
        pos.cy = old.bottom - old.top;
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!IsWindow(hwnd))
        return FALSE;
    // Clamped after the handler has run, so neither caller nor handler can store a rectangle with
    // negative width or height.
    pos.cx = std::max(0, pos.cx);
    pos.cy = std::max(0, pos.cy);
    RECT now{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = (now.right - now.left) != (old.right - old.left) ||
                 (now.bottom - now.top) != (old.bottom - old.top);
    bool child = w->style & WS_CHILD;
    {
        std::lock_guard lock(windowLock());
        w->rect = now;
        if (!(flags & SWP_NOZORDER)) {
            std::vector<HWND>* list = nullptr;
            std::shared_ptr<Window> p;
            if (child && w->parent) {
                p = findWindowLocked(w->parent);
                if (p)
                    list = &p->children;
            }
            if (list) {
                // The front of the list is the top of the z-order. Removing the window first keeps
                // it from being listed twice: with children A, B, C, placing C after A gives A, B
                // and then A, C, B.
                list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
                if (insertAfter == HWND_BOTTOM) {
                    list->push_back(hwnd);
                } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
                           insertAfter == HWND_NOTOPMOST || !insertAfter) {
                    list->insert(list->begin(), hwnd);
                } else {
                    auto it = std::find(list->begin(), list->end(), insertAfter);
                    // An insertAfter that is not a sibling puts the window at the bottom.
                    list->insert(it == list->end() ? list->end() : it + 1, hwnd);
                }
            }
        }
        if (flags & SWP_SHOWWINDOW)
            w->style |= WS_VISIBLE;
        // Runs after the show test, so hide wins in the style when both flags are given.
        if (flags & SWP_HIDEWINDOW)
            w->style &= ~WS_VISIBLE;
    }
    if (flags & SWP_FRAMECHANGED) {
        RECT calc = now;
        SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    }
    bool visibilityChanged = (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
    if (!(flags & SWP_NOREDRAW) &&
        (moved || sized || visibilityChanged || (flags & SWP_FRAMECHANGED))) {
        if (child) {
            // The old area needs repainting where the child has left it; the new one matters only
            // while the child is visible.
            invalidateParentArea(*w, old);
            if (w->style & WS_VISIBLE)
                invalidateParentArea(*w, now);
        }
        invalidateWindow(*w, nullptr, true, true, true);
    }
    if (flags & SWP_HIDEWINDOW)
        clearFocusWithin(hwnd);
    if (!child && (moved || sized || visibilityChanged))
        display().windowChanged(*w);
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (!child && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE))
        SetActiveWindow(hwnd);
    return TRUE;
}

// Without repaint only the invalidation is skipped; the window still gets its position messages,
// and the display still hears of a top-level change.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE.
BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    auto w = findWindow(hwnd);
    if (!w || !rect)
        return FALSE;
    std::lock_guard lock(windowLock());
    *rect = clientRectOf(*w);
    return TRUE;
}

// Gives screen coordinates for either kind of window. With the parent's client origin at
// (200,100), a child at 10,20-60,40 yields 210,120-260,140.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    auto w = findWindow(hwnd);
    if (!w || !rect)
        return FALSE;
    std::lock_guard lock(windowLock());
    RECT r = rectInParentClient(*w);
    if ((w->style & WS_CHILD) && w->parent) {
        if (auto p = findWindowLocked(w->parent)) {
            POINT o = clientOriginOnScreen(*p);
            r.left += o.x;
            r.right += o.x;
            r.top += o.y;
            r.bottom += o.y;
        }
    }
    *rect = r;
    return TRUE;
}

// Changes the point in place. With the client origin at (100,50) on screen, (5,5) becomes
// (105,55); ScreenToClient reverses this.
BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    auto w = findWindow(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = clientOriginOnScreen(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    auto w = findWindow(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = clientOriginOnScreen(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null handle stands for the screen, with origin (0,0). From origin (100,50) to origin (30,20)
// the shift is (70,30), so (5,5) becomes (75,35). The shift is returned with x in the low word and
// y in the high word; 0 may mean an unknown window or simply no shift.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from) {
        auto w = findWindow(from);
        if (!w)
            return 0;
        a = clientOriginOnScreen(*w);
    }
    if (to) {
        auto w = findWindow(to);
        if (!w)
            return 0;
        b = clientOriginOnScreen(*w);
    }
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(WORD(short(dx)), WORD(short(dy)));
}

// Looks one level down, with the point in the parent's client coordinates. Outside the client area
// the result is null; inside it but over no visible child, the parent itself. Disabled children
// count as hits.
HWND ChildWindowFromPoint(HWND parent, POINT p) {
    std::lock_guard lock(windowLock());
    auto w = findWindowLocked(parent);
    if (!w)
        return nullptr;
    RECT c = clientRectOf(*w);
    // Right and bottom edges are exclusive: a width of 100 accepts x from 0 to 99.
    if (p.x < c.left || p.y < c.top || p.x >= c.right || p.y >= c.bottom)
        return nullptr;
    for (HWND h : w->children) {
        auto cw = findWindowLocked(h);
        if (cw && (cw->style & WS_VISIBLE) && p.x >= cw->rect.left && p.x < cw->rect.right &&
            p.y >= cw->rect.top && p.y < cw->rect.bottom)
            return h;
    }
    return parent;
}

// Takes a screen point and descends to the deepest window under it. Disabled children are passed
// over here, so the point falls to a sibling beneath or to the parent.
HWND WindowFromPoint(POINT sp) {
    for (auto& top : topLevelWindows()) {
        if (!(top->style & WS_VISIBLE))
            continue;
        if (sp.x < top->rect.left || sp.x >= top->rect.right || sp.y < top->rect.top ||
            sp.y >= top->rect.bottom)
            continue;
        HWND cur = top->hwnd;
        for (;;) {
            // Starts again from the screen point at each level, because child rectangles are
            // relative to the current window's client area.
            POINT cp = sp;
            ScreenToClient(cur, &cp);
            HWND next = nullptr;
            std::lock_guard lock(windowLock());
            auto w = findWindowLocked(cur);
            for (HWND h : w->children) {
                auto cw = findWindowLocked(h);
                if (cw && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED) &&
                    cp.x >= cw->rect.left && cp.x < cw->rect.right && cp.y >= cw->rect.top &&
                    cp.y < cw->rect.bottom) {
                    // The first match is the topmost child, as the list runs from top to bottom.
                    next = h;
                    break;
                }
            }
            if (!next)
                return cur;
            cur = next;
        }
    }
    return nullptr;
}
