// The tooltip class: tools and their texts (TTM_*); the tip window shows after the mouse rests
// on a tool for the delay, from relayed mouse messages or, for subclassed tools, from the
// input itself.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>

namespace ionwright::detail {

namespace {

// A tip goes through two stages, both kept as indices into the tool list: a tool under the mouse
// becomes pending and starts a timer, and when the timer fires it becomes shown. Mouse messages
// come from the host by TTM_RELAYEVENT or from relayToToolTips, which goes through the list of
// live tip windows; both ways end in relay. Leaving the tool or pressing a button goes through
// hideTip, which also stops the timer. The text is looked up again at each paint.
struct ToolTipState : ControlState {
    struct Tool {
        HWND hwnd = nullptr;
        UINT_PTR id = 0;
        UINT flags = 0;
        RECT rect{};
        std::string text;
    };
    std::vector<Tool> tools;
    bool active = true;
    // Milliseconds between entering a tool and showing its tip.
    UINT delay = 500;
    int maxWidth = -1;
    int pending = -1; // tool under the mouse, waiting for the delay
    int shown = -1;
    // Screen position of the last mouse move, where onTimer places the tip.
    POINT at{};
};

ToolTipState& toolTipState(Window& w) {
    return controlState<ToolTipState>(w);
}

constexpr UINT_PTR kShowTimer = 0x7717;

// Tip windows enter on WM_CREATE and leave on WM_DESTROY, which is how relayToToolTips finds them.
std::vector<HWND>& tipWindows() {
    static std::vector<HWND> v;
    return v;
}

// Window and id together identify a tool; the same id under another window is a different tool.
// Returns -1 when there is none.
int findTool(const ToolTipState& s, HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].hwnd == hwnd && s.tools[i].id == id)
            return int(i);
    return -1;
}

// A tool whose id is a window handle covers that whole window and its rectangle is ignored. Other
// tools match by rectangle in the client coordinates of their window, right and bottom excluded:
// 10 to 20 contains 19 but not 20. Where tools overlap, the first in the list wins.
int toolAt(const ToolTipState& s, HWND hwnd, POINT client) {
    for (size_t i = 0; i < s.tools.size(); ++i) {
        const auto& t = s.tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == hwnd)
                return int(i);
        } else if (t.hwnd == hwnd && client.x >= t.rect.left && client.x < t.rect.right &&
                   client.y >= t.rect.top && client.y < t.rect.bottom) {
            return int(i);
        }
    }
    return -1;
}

// Stopping the timer also cancels a tip that is still waiting. The pending tool is left alone, so
// after TTM_POP the tip does not come back while the mouse stays on the same tool.
void hideTip(HWND tip, ToolTipState& s) {
    s.shown = -1;
    KillTimer(tip, kShowTimer);
    if (IsWindowVisible(tip))
        ShowWindow(tip, SW_HIDE);
}

void relay(HWND tip, const MSG& msg) {
    auto w = findWindow(tip);
    if (!w)
        return;
    auto& s = toolTipState(*w);
    if (!s.active)
        return;
    if (msg.message == WM_MOUSEMOVE) {
        int i = toolAt(s, msg.hwnd, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        // Moves within one tool neither restart the timer nor hide the tip, so the delay counts
        // from entering the tool. Moving off all tools gives -1, which hides the tip and starts no
        // timer.
        if (i != s.pending) {
            hideTip(tip, s);
            s.pending = i;
            if (i >= 0)
                SetTimer(tip, kShowTimer, s.delay, nullptr);
        }
        s.at = msg.pt;
    } else if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
               msg.message == WM_MOUSELEAVE) {
        hideTip(tip, s);
        // Forgetting the tool lets the next move over it start a new delay.
        s.pending = -1;
    }
}

void paintToolTip(HWND hwnd, HDC hdc) {
    CDC& dc = dcOf(hdc);
    RECT r = clientOf(hwnd);
    dc.FillSolidRect(&r, GetSysColor(COLOR_INFOBK));
    dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    RECT tr = r;
    InflateRect(&tr, -3, -1);
    std::string text;
    if (auto w = findWindow(hwnd)) {
        auto& s = toolTipState(*w);
        if (s.shown >= 0 && s.shown < int(s.tools.size()))
            text = s.tools[size_t(s.shown)].text;
    }
    // DT_NOPREFIX draws an ampersand as itself instead of underlining the next letter.
    drawText(dc, text, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true);
}

struct ToolTip {
    HWND hwnd;
    Window& w;
    ToolTipState& s;

    LRESULT onCreate() {
        tipWindows().push_back(hwnd);
        return 0;
    }
    LRESULT onDestroy() {
        auto& v = tipWindows();
        v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
        return 0;
    }
    LRESULT onAddTool(const TOOLINFO* ti) {
        if (!ti)
            return FALSE;
        ToolTipState::Tool t;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        // A callback marker or a resource id is no readable string. Such a tool gets an empty
        // text, and onTimer shows nothing for it.
        if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti->lpszText))
            t.text = ti->lpszText;
        // Adding a known tool again replaces it in place, so the other tools keep their indices.
        int i = findTool(s, t.hwnd, t.id);
        if (i >= 0)
            s.tools[size_t(i)] = t;
        else
            s.tools.push_back(t);
        return TRUE;
    }
    LRESULT onDelTool(const TOOLINFO* ti) {
        if (!ti)
            return 0;
        int i = findTool(s, ti->hwnd, ti->uId);
        if (i >= 0)
            s.tools.erase(s.tools.begin() + i);
        if (s.shown == i)
            hideTip(hwnd, s);
        return 0;
    }
    LRESULT onUpdateTipText(const TOOLINFO* ti) {
        if (!ti)
            return 0;
        int i = findTool(s, ti->hwnd, ti->uId);
        if (i >= 0)
            s.tools[size_t(i)].text =
                ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK ? ti->lpszText : "";
        // Painting reads the text from the tool, so a repaint is enough to bring the new one up.
        if (i >= 0 && i == s.shown)
            invalidateWindow(w, nullptr, true, false, false);
        return 0;
    }
    // Copies at most size - 1 characters (size 0: no limit) into the tool's text buffer.
    LRESULT onGetText(WPARAM size, TOOLINFO* ti) const {
        if (!ti || !ti->lpszText)
            return 0;
        int i = findTool(s, ti->hwnd, ti->uId);
        std::string t = i >= 0 ? s.tools[size_t(i)].text : std::string();
        // Size 4 gives "Sav" from "Save" and returns 3. With size 0 the caller's buffer must hold
        // the whole text and its 0. An unknown tool gives an empty text.
        size_t n = size ? std::min(t.size(), size_t(size) - 1) : t.size();
        std::memcpy(ti->lpszText, t.data(), n);
        ti->lpszText[n] = 0;
        return LRESULT(n);
    }
    LRESULT onNewToolRect(const TOOLINFO* ti) {
        if (!ti)
            return 0;
        int i = findTool(s, ti->hwnd, ti->uId);
        if (i >= 0)
            s.tools[size_t(i)].rect = ti->rect;
        return 0;
    }
    // While inactive, relay drops every mouse message. Activating again shows nothing by itself;
    // the mouse has to enter a tool.
    LRESULT onActivate(bool on) {
        s.active = on;
        if (!s.active)
            hideTip(hwnd, s);
        return 0;
    }
    LRESULT onSetDelayTime(WPARAM which, LPARAM ms) {
        // The other delay kinds are accepted and ignored. The low word is used, and 0 becomes 1
        // millisecond.
        if (which == TTDT_INITIAL || which == TTDT_AUTOMATIC)
            s.delay = UINT(std::max<LPARAM>(LOWORD(ms), 1));
        return 0;
    }
    LRESULT onSetMaxTipWidth(int width) {
        int old = s.maxWidth;
        s.maxWidth = width;
        return old;
    }
    // The delay passed: the tip shows below the mouse, sized to its text.
    LRESULT onTimer(WPARAM id) {
        if (id != kShowTimer)
            return 0;
        // Windows timers repeat until killed; this makes the delay fire once.
        KillTimer(hwnd, kShowTimer);
        // Tools may have been deleted while the timer ran, so the index is checked again.
        if (s.pending < 0 || s.pending >= int(s.tools.size()))
            return 0;
        s.shown = s.pending;
        const std::string& text = s.tools[size_t(s.shown)].text;
        if (text.empty())
            return 0;
        SIZE ext = measureText(hwnd, text);
        // Text of 50 by 13 gives a window of 58 by 17, which leaves room for the margins in
        // paintToolTip. SWP_NOACTIVATE keeps the user's window active.
        SetWindowPos(hwnd, HWND_TOPMOST, s.at.x, s.at.y + 20, ext.cx + 8, ext.cy + 4,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
        invalidateWindow(w, nullptr, true, false, false);
        return 0;
    }
};

} // namespace

// Mouse input over subclassed tools reaches their tooltips without the host relaying it.
void relayToToolTips(const MSG& msg) {
    // Walks a copy, since handling a message may create or destroy tip windows and change the
    // list. Those already gone are skipped by the lookup.
    for (HWND tip : std::vector<HWND>(tipWindows())) {
        auto w = findWindow(tip);
        if (!w)
            continue;
        auto& s = toolTipState(*w);
        bool subclassed =
            std::any_of(s.tools.begin(), s.tools.end(), [&](const ToolTipState::Tool& t) {
                // The message may be for the window that owns the tool or for the window that is
                // the tool.
                return (t.flags & TTF_SUBCLASS) &&
                       (t.hwnd == msg.hwnd ||
                        ((t.flags & TTF_IDISHWND) && reinterpret_cast<HWND>(t.id) == msg.hwnd));
            });
        if (subclassed)
            relay(tip, msg);
        else if (s.shown >= 0 && msg.message == WM_LBUTTONDOWN)
            hideTip(tip, s);
    }
}

LRESULT toolTipProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    ToolTip t{hwnd, *w, toolTipState(*w)};
    // Only the tool messages read this pointer; for others lParam holds something else and must
    // not be followed.
    auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
    switch (m) {
    case WM_CREATE:
        return t.onCreate();
    case WM_DESTROY:
        return t.onDestroy();
    case TTM_ADDTOOL:
        return t.onAddTool(ti);
    case TTM_DELTOOL:
        return t.onDelTool(ti);
    case TTM_UPDATETIPTEXT:
        return t.onUpdateTipText(ti);
    case TTM_GETTEXT:
        return t.onGetText(wParam, ti);
    case TTM_NEWTOOLRECT:
        return t.onNewToolRect(ti);
    case TTM_GETTOOLCOUNT:
        return LRESULT(t.s.tools.size());
    case TTM_ACTIVATE:
        return t.onActivate(wParam != 0);
    case TTM_SETDELAYTIME:
        return t.onSetDelayTime(wParam, lParam);
    case TTM_SETMAXTIPWIDTH:
        return t.onSetMaxTipWidth(int(lParam));
    case TTM_RELAYEVENT:
        if (lParam)
            relay(hwnd, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_POP:
        hideTip(hwnd, t.s);
        return 0;
    case WM_TIMER:
        return t.onTimer(wParam);
    case WM_NCHITTEST:
        // Lets the mouse through to the window below, so a tip that appears does not take the
        // moves meant for its tool.
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        // paintToolTip fills the whole client area, so erasing first would only flicker.
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintToolTip);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail
