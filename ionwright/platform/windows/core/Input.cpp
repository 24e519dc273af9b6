// User input: where mouse and key events go (hit testing, capture, focus window), the keyboard
// state, TranslateMessage, and simulated input entering the same path as the X display's.
#include <ionwright/platform/windows/core/Input.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <atomic>
#include <cctype>
#include <cstdlib>

using namespace ionwright::detail;

namespace {
std::atomic<UINT> g_modifiers{0}; // MK_* bits of buttons and shift/control
std::atomic<bool> g_alt{false};
std::atomic<LONG> g_cursorX{0}, g_cursorY{0};

struct LastClick {
    HWND hwnd = nullptr;
    UINT message = 0;
    ULONGLONG time = 0;
    POINT pt{};
};
LastClick g_lastClick;
std::atomic<ionwright::detail::InputObserver> g_inputObserver{nullptr};

// The window under a screen point inside `top`, as the mouse would find it.
HWND hitTest(HWND top, POINT sp, LRESULT* hit) {
    HWND cur = top;
    *hit = SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(WORD(sp.x), WORD(sp.y)));
    if (*hit != HTCLIENT)
        return top;
    for (;;) {
        std::vector<HWND> kids;
        {
            std::lock_guard lock(windowLock());
            auto w = findWindowLocked(cur);
            if (!w)
                return cur;
            kids = w->children;
        }
        HWND next = nullptr;
        for (HWND k : kids) {
            auto kw = findWindow(k);
            if (!kw || !(kw->style & WS_VISIBLE))
                continue;
            RECT wr;
            GetWindowRect(k, &wr);
            if (sp.x < wr.left || sp.x >= wr.right || sp.y < wr.top || sp.y >= wr.bottom)
                continue;
            if (kw->style & WS_DISABLED) {
                // A disabled control's mouse input goes to its parent.
                *hit = HTCLIENT;
                return cur;
            }
            LRESULT h = SendMessage(k, WM_NCHITTEST, 0, MAKELPARAM(WORD(sp.x), WORD(sp.y)));
            if (h == HTTRANSPARENT)
                continue;
            *hit = h;
            next = k;
            break;
        }
        if (!next)
            return cur;
        cur = next;
        if (*hit != HTCLIENT)
            return cur;
    }
}

UINT buttonBit(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return MK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return MK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

POINT topLevelPoint(HWND window, POINT client, HWND* top) {
    *top = topLevelOf(window);
    POINT sp = client;
    ClientToScreen(window, &sp);
    RECT tr;
    GetWindowRect(*top, &tr);
    return POINT{sp.x - tr.left, sp.y - tr.top};
}

} // namespace

namespace ionwright::detail {

UINT keyModifiers() {
    return g_modifiers.load();
}

void inputMouse(HWND top, POINT wp, UINT message, UINT) {
    auto tw = findWindow(top);
    if (!tw)
        return;
    POINT sp{tw->rect.left + wp.x, tw->rect.top + wp.y};
    MSG raw{top, message, 0, 0, DWORD(ionwright::windowClockNow()), sp};
    std::lock_guard lock(tw->queue->mutex);
    auto& in = tw->queue->input;
    // Moves are coalesced: only the latest position matters.
    if (message == WM_MOUSEMOVE && !in.empty() && in.back().message == WM_MOUSEMOVE &&
        in.back().hwnd == top) {
        in.back() = raw;
    } else {
        in.push_back(raw);
    }
    tw->queue->wake();
}

void inputKey(UINT message, UINT vk, char ch) {
    HWND target = GetFocus();
    if (!target)
        target = GetActiveWindow();
    auto w = findWindow(target);
    if (!w)
        return;
    bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    LPARAM l = 1 | (LPARAM(static_cast<unsigned char>(ch)) << 16);
    if (!down)
        l |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    MSG raw{nullptr,
            message,
            WPARAM(vk),
            l,
            DWORD(ionwright::windowClockNow()),
            POINT{g_cursorX.load(), g_cursorY.load()}};
    std::lock_guard lock(w->queue->mutex);
    w->queue->input.push_back(raw);
    w->queue->wake();
}

// Where raw input goes is decided when it is taken from the queue, as the capture, the focus
// and the windows under the mouse are then.
bool resolveInput(const MSG& raw, MSG& out) {
    out = raw;
    if (!raw.hwnd) { // a key
        UINT vk = UINT(raw.wParam);
        bool down = raw.message == WM_KEYDOWN || raw.message == WM_SYSKEYDOWN;
        UINT bit = vk == VK_SHIFT ? MK_SHIFT : vk == VK_CONTROL ? MK_CONTROL : 0;
        if (bit) {
            if (down)
                g_modifiers |= bit;
            else
                g_modifiers &= ~bit;
        }
        if (vk == VK_MENU)
            g_alt = down;
        HWND target = GetFocus();
        if (!target)
            target = GetActiveWindow();
        if (!target)
            return false;
        out.hwnd = target;
        if (g_alt && vk != VK_MENU)
            out.message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
        return true;
    }
    HWND top = raw.hwnd;
    auto tw = findWindow(top);
    if (!tw)
        return false;
    POINT sp = raw.pt;
    UINT message = raw.message;
    g_cursorX = sp.x;
    g_cursorY = sp.y;
    UINT bit = buttonBit(message);
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    if (bit && down)
        g_modifiers |= bit;
    UINT flags = g_modifiers.load();
    if (bit && !down)
        g_modifiers &= ~bit;
    HWND target = GetCapture();
    LRESULT hit = HTCLIENT;
    if (!target) {
        if (tw->style & WS_DISABLED)
            return false; // a modal dialog owns the input
        target = hitTest(top, sp, &hit);
    }
    if (down && GetActiveWindow() != top && !(tw->style & WS_DISABLED)) {
        LRESULT ma = SendMessage(top, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                 MAKELPARAM(WORD(hit), WORD(message)));
        if (ma != 3 && ma != 4)
            SetActiveWindow(top); // MA_NOACTIVATE, MA_NOACTIVATEANDEAT
        if (ma == 4 || ma == 2)
            return false; // ...ANDEAT: the click is used up
    }
    if (!IsWindow(target))
        return false;
    if (hit != HTCLIENT && target != GetCapture()) {
        UINT nc = message == WM_MOUSEMOVE     ? WM_NCMOUSEMOVE
                  : message == WM_LBUTTONDOWN ? WM_NCLBUTTONDOWN
                  : message == WM_LBUTTONUP   ? WM_NCLBUTTONUP
                                              : 0;
        if (!nc)
            return false;
        out = MSG{target, nc, WPARAM(hit), MAKELPARAM(WORD(sp.x), WORD(sp.y)), raw.time, sp};
        return true;
    }
    POINT cp = sp;
    ScreenToClient(target, &cp);
    if (message == WM_LBUTTONDOWN) {
        auto w = findWindow(target);
        ULONGLONG now = raw.time;
        if (w && (w->cls->style & CS_DBLCLKS) && g_lastClick.hwnd == target &&
            now - g_lastClick.time < 500 && std::abs(g_lastClick.pt.x - sp.x) < 4 &&
            std::abs(g_lastClick.pt.y - sp.y) < 4) {
            message = WM_LBUTTONDBLCLK;
            g_lastClick.hwnd = nullptr;
        } else {
            g_lastClick = LastClick{target, message, now, sp};
        }
    }
    out = MSG{target, message, WPARAM(flags), MAKELPARAM(WORD(cp.x), WORD(cp.y)), raw.time, sp};
    if (InputObserver observer = g_inputObserver.load())
        observer(out);
    return true;
}

void setInputObserver(InputObserver observer) {
    g_inputObserver.store(observer);
}

} // namespace ionwright::detail

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    char ch = char((msg->lParam >> 16) & 0xFF);
    if (!ch)
        return FALSE;
    auto w = findWindow(msg->hwnd);
    if (!w)
        return FALSE;
    MSG c{msg->hwnd,
          msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
          WPARAM(static_cast<unsigned char>(ch)),
          msg->lParam,
          msg->time,
          msg->pt};
    postToQueue(w->queue, c, true);
    return TRUE;
}

SHORT GetKeyState(int vk) {
    UINT m = g_modifiers.load();
    bool down = false;
    switch (vk) {
    case int(VK_SHIFT):
        down = m & MK_SHIFT;
        break;
    case int(VK_CONTROL):
        down = m & MK_CONTROL;
        break;
    case int(VK_MENU):
        down = g_alt.load();
        break;
    case int(VK_LBUTTON):
        down = m & MK_LBUTTON;
        break;
    case int(VK_RBUTTON):
        down = m & MK_RBUTTON;
        break;
    case int(VK_MBUTTON):
        down = m & MK_MBUTTON;
        break;
    default:
        break;
    }
    return down ? SHORT(0x8000) : SHORT(0);
}

SHORT GetAsyncKeyState(int vk) {
    return GetKeyState(vk);
}

BOOL GetCursorPos(LPPOINT p) {
    if (!p)
        return FALSE;
    *p = POINT{g_cursorX.load(), g_cursorY.load()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    g_cursorX = x;
    g_cursorY = y;
    return TRUE;
}

BOOL MessageBeep(UINT) {
    return TRUE;
}

namespace ionwright {

namespace {
void mouse(HWND window, POINT p, UINT message) {
    HWND top;
    POINT wp = topLevelPoint(window, p, &top);
    if (top)
        detail::inputMouse(top, wp, message, 0);
}
UINT downMessage(MouseButton b) {
    return b == MouseButton::Left    ? WM_LBUTTONDOWN
           : b == MouseButton::Right ? WM_RBUTTONDOWN
                                     : WM_MBUTTONDOWN;
}
UINT vkForChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u))
        return UINT(std::toupper(u));
    if (std::isdigit(u))
        return UINT(u);
    switch (c) {
    case ' ':
        return VK_SPACE;
    case '\r':
    case '\n':
        return VK_RETURN;
    case '\t':
        return VK_TAB;
    case '\b':
        return VK_BACK;
    case 27:
        return VK_ESCAPE;
    case '.':
        return VK_OEM_PERIOD;
    case ',':
        return VK_OEM_COMMA;
    case '-':
        return VK_OEM_MINUS;
    case '+':
        return VK_OEM_PLUS;
    default:
        return VK_OEM_1;
    }
}
char charForVk(UINT vk) {
    switch (vk) {
    case VK_RETURN:
        return '\r';
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return '\b';
    case VK_ESCAPE:
        return 27;
    case VK_SPACE:
        return ' ';
    default:
        break;
    }
    if ((vk >= '0' && vk <= '9'))
        return char(vk);
    if (vk >= 'A' && vk <= 'Z')
        return ((detail::keyModifiers() & MK_SHIFT) ? char(vk) : char(vk - 'A' + 'a'));
    return 0;
}
} // namespace

void simulateMouseMove(HWND window, POINT point) {
    mouse(window, point, WM_MOUSEMOVE);
}
void simulateMouseDown(HWND window, POINT point, MouseButton button) {
    mouse(window, point, downMessage(button));
}
void simulateMouseUp(HWND window, POINT point, MouseButton button) {
    mouse(window, point, downMessage(button) + 1);
}
void simulateClick(HWND window, POINT point, MouseButton button) {
    simulateMouseDown(window, point, button);
    simulateMouseUp(window, point, button);
}
void simulateClick(HWND window) {
    RECT r;
    if (!GetClientRect(window, &r))
        return;
    simulateClick(window, POINT{r.right / 2, r.bottom / 2});
}
void simulateKeyDown(UINT vk) {
    detail::inputKey(WM_KEYDOWN, vk, charForVk(vk));
}
void simulateKeyUp(UINT vk) {
    detail::inputKey(WM_KEYUP, vk, 0);
}
void simulateKey(UINT vk) {
    simulateKeyDown(vk);
    simulateKeyUp(vk);
}
void simulateText(const char* text) {
    for (const char* p = text; p && *p; ++p) {
        UINT vk = vkForChar(*p);
        detail::inputKey(WM_KEYDOWN, vk, *p);
        detail::inputKey(WM_KEYUP, vk, 0);
    }
}

} // namespace ionwright
