// Keyboard focus, activation, the foreground window and mouse capture. One user sits at the
// screen, so these are process-wide.
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/core/detail/WindowTrace.h>

#include <algorithm>
#include <atomic>

using namespace ionwright::detail;

namespace {
struct FocusState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND foreground = nullptr;
    HWND capture = nullptr;
};
FocusState& fs() {
    static FocusState s;
    return s;
}
HWND liveOrNull(HWND h) {
    return h && IsWindow(h) ? h : nullptr;
}
} // namespace

HWND GetFocus() {
    std::lock_guard lock(windowLock());
    return liveOrNull(fs().focus);
}

HWND SetFocus(HWND hwnd) {
    HWND old = GetFocus();
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    if (hwnd == old)
        return old;
    if (windowTraceOn(kTraceWindowEvents))
        traceWindow("focus", hwnd, "from", old);
    if (hwnd) {
        HWND top = topLevelOf(hwnd);
        if (top != GetActiveWindow()) {
            std::lock_guard lock(windowLock());
            fs().focus = hwnd; // activation must not move the focus elsewhere
        }
        if (top != GetActiveWindow())
            SetActiveWindow(top);
    }
    if (old && IsWindow(old))
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    {
        std::lock_guard lock(windowLock());
        fs().focus = hwnd;
    }
    if (hwnd && IsWindow(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetActiveWindow() {
    std::lock_guard lock(windowLock());
    return liveOrNull(fs().active);
}

HWND SetActiveWindow(HWND hwnd) {
    if (hwnd)
        hwnd = topLevelOf(hwnd);
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    HWND old = GetActiveWindow();
    if (old == hwnd)
        return old;
    if (windowTraceOn(kTraceWindowEvents))
        traceWindow("activate", hwnd, "from", old);
    {
        std::lock_guard lock(windowLock());
        fs().active = hwnd;
        fs().foreground = hwnd;
    }
    if (hwnd) {
        // The active window comes to the top of the others.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING | SWP_NOREDRAW);
    }
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                    reinterpret_cast<LPARAM>(hwnd));
    }
    if (hwnd && IsWindow(hwnd)) {
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0),
                    reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetForegroundWindow() {
    std::lock_guard lock(windowLock());
    return liveOrNull(fs().foreground);
}

BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    SetActiveWindow(hwnd);
    std::lock_guard lock(windowLock());
    fs().foreground = hwnd;
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard lock(windowLock());
    return liveOrNull(fs().capture);
}

HWND SetCapture(HWND hwnd) {
    HWND old = GetCapture();
    {
        std::lock_guard lock(windowLock());
        fs().capture = liveOrNull(hwnd);
    }
    if (old && old != hwnd)
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    HWND old = GetCapture();
    {
        std::lock_guard lock(windowLock());
        fs().capture = nullptr;
    }
    if (old)
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

namespace ionwright::detail {

void clearFocusWithin(HWND hwnd) {
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
        if (windowTraceOn(kTraceWindowEvents))
            traceWindow("focus", nullptr, "from", focus);
        {
            std::lock_guard lock(windowLock());
            fs().focus = nullptr;
        }
        SendMessage(focus, WM_KILLFOCUS, 0, 0);
    }
    HWND capture = GetCapture();
    if (capture && (capture == hwnd || IsChild(hwnd, capture)))
        ReleaseCapture();
    bool wasActive;
    HWND owner = nullptr;
    {
        std::lock_guard lock(windowLock());
        wasActive = fs().active == hwnd;
        if (wasActive) {
            fs().active = nullptr;
            if (fs().foreground == hwnd)
                fs().foreground = nullptr;
            if (auto w = findWindowLocked(hwnd))
                owner = w->owner;
        }
    }
    if (!wasActive)
        return;
    if (windowTraceOn(kTraceWindowEvents))
        traceWindow("activate", nullptr, "from", hwnd);
    SendMessage(hwnd, WM_NCACTIVATE, FALSE, 0);
    SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    // The owner, or the next visible top-level window, takes over.
    HWND next = owner && IsWindowVisible(owner) && IsWindowEnabled(owner) ? owner : nullptr;
    if (!next) {
        for (auto& w : topLevelWindows())
            if (w->hwnd != hwnd && w->life == Life::Alive && (w->style & WS_VISIBLE) &&
                !(w->style & WS_DISABLED)) {
                next = w->hwnd;
                break;
            }
    }
    if (next)
        SetActiveWindow(next);
}

} // namespace ionwright::detail
