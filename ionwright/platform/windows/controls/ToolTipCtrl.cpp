// Tooltips: tools and their texts; a tip window shows after the mouse rests on a tool.
#include <ionwright/platform/windows/framework/ToolTipCtrl.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace ionwright::detail {
ToolTipState& toolTipState(Window& w) {
    return controlState<ToolTipState>(w);
}
std::string toolTipText(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w)
        return {};
    auto& s = toolTipState(*w);
    return s.shown >= 0 && s.shown < int(s.tools.size()) ? s.tools[size_t(s.shown)].text
                                                         : std::string();
}

namespace {
constexpr UINT_PTR kShowTimer = 0x7717;
std::vector<HWND>& tipWindows() {
    static std::vector<HWND> v;
    return v;
}

int findTool(const ToolTipState& s, HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].hwnd == hwnd && s.tools[i].id == id)
            return int(i);
    return -1;
}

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
        s.pending = -1;
    }
}
} // namespace

// Mouse input over subclassed tools reaches their tooltips without the host relaying it.
void relayToToolTips(const MSG& msg) {
    for (HWND tip : std::vector<HWND>(tipWindows())) {
        auto w = findWindow(tip);
        if (!w)
            continue;
        auto& s = toolTipState(*w);
        bool subclassed =
            std::any_of(s.tools.begin(), s.tools.end(), [&](const ToolTipState::Tool& t) {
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
    auto& s = toolTipState(*w);
    auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
    switch (m) {
    case WM_CREATE:
        tipWindows().push_back(hwnd);
        return 0;
    case WM_DESTROY: {
        auto& v = tipWindows();
        v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
        return 0;
    }
    case TTM_ADDTOOL: {
        if (!ti)
            return FALSE;
        ToolTipState::Tool t;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti->lpszText))
            t.text = ti->lpszText;
        int i = findTool(s, t.hwnd, t.id);
        if (i >= 0)
            s.tools[size_t(i)] = t;
        else
            s.tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOL: {
        if (!ti)
            return 0;
        int i = findTool(s, ti->hwnd, ti->uId);
        if (i >= 0)
            s.tools.erase(s.tools.begin() + i);
        if (s.shown == i)
            hideTip(hwnd, s);
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        if (!ti)
            return 0;
        int i = findTool(s, ti->hwnd, ti->uId);
        if (i >= 0)
            s.tools[size_t(i)].text =
                ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK ? ti->lpszText : "";
        if (i >= 0 && i == s.shown)
            invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    }
    case TTM_GETTEXT: {
        if (!ti || !ti->lpszText)
            return 0;
        int i = findTool(s, ti->hwnd, ti->uId);
        std::string t = i >= 0 ? s.tools[size_t(i)].text : std::string();
        size_t n = wParam ? std::min(t.size(), size_t(wParam) - 1) : t.size();
        std::memcpy(ti->lpszText, t.data(), n);
        ti->lpszText[n] = 0;
        return LRESULT(n);
    }
    case TTM_NEWTOOLRECT: {
        if (!ti)
            return 0;
        int i = findTool(s, ti->hwnd, ti->uId);
        if (i >= 0)
            s.tools[size_t(i)].rect = ti->rect;
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return LRESULT(s.tools.size());
    case TTM_ACTIVATE:
        s.active = wParam != 0;
        if (!s.active)
            hideTip(hwnd, s);
        return 0;
    case TTM_SETDELAYTIME:
        if (wParam == TTDT_INITIAL || wParam == TTDT_AUTOMATIC)
            s.delay = UINT(std::max<LPARAM>(LOWORD(lParam), 1));
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        int old = s.maxWidth;
        s.maxWidth = int(lParam);
        return old;
    }
    case TTM_RELAYEVENT:
        if (lParam)
            relay(hwnd, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_POP:
        hideTip(hwnd, s);
        return 0;
    case WM_TIMER:
        if (wParam == kShowTimer) {
            KillTimer(hwnd, kShowTimer);
            if (s.pending < 0 || s.pending >= int(s.tools.size()))
                return 0;
            s.shown = s.pending;
            const std::string& text = s.tools[size_t(s.shown)].text;
            if (text.empty())
                return 0;
            SIZE ext = measureText(hwnd, text);
            SetWindowPos(hwnd, HWND_TOPMOST, s.at.x, s.at.y + 20, ext.cx + 8, ext.cy + 4,
                         SWP_NOACTIVATE | SWP_SHOWWINDOW);
            invalidateWindow(*w, nullptr, true, false, false);
        }
        return 0;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintToolTip);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}
} // namespace ionwright::detail

CToolTipCtrl::CToolTipCtrl() = default;
CToolTipCtrl::~CToolTipCtrl() = default;
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    return CWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "tooltips_class32", "",
                          WS_POPUP | WS_BORDER | style, 0, 0, 0, 0,
                          parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}
void CToolTipCtrl::Activate(BOOL activate) {
    SendMessage(TTM_ACTIVATE, WPARAM(activate));
}
BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT toolRect, UINT_PTR toolId) {
    if (!wnd)
        return FALSE;
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = wnd->GetSafeHwnd();
    ti.uFlags = TTF_SUBCLASS;
    ti.uId = toolId;
    if (toolRect) {
        ti.rect = *toolRect;
    } else if (toolId == 0) {
        ti.uFlags |= TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd->GetSafeHwnd());
        ti.hwnd =
            ::GetParent(wnd->GetSafeHwnd()) ? ::GetParent(wnd->GetSafeHwnd()) : wnd->GetSafeHwnd();
    }
    ti.lpszText = const_cast<LPSTR>(text);
    return BOOL(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}
BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect, UINT_PTR toolId) {
    CString text;
    text.LoadString(textId);
    return AddTool(wnd, text.GetString(), toolRect, toolId);
}
namespace {
TOOLINFO toolInfo(CWnd* wnd, UINT_PTR toolId) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (toolId == 0 && h) {
        ti.hwnd = ::GetParent(h) ? ::GetParent(h) : h;
        ti.uId = reinterpret_cast<UINT_PTR>(h);
    } else {
        ti.hwnd = h;
        ti.uId = toolId;
    }
    return ti;
}
} // namespace
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId) {
    TOOLINFO ti = toolInfo(wnd, toolId);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}
void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const {
    TOOLINFO ti = toolInfo(wnd, toolId);
    char buf[1024];
    ti.lpszText = buf;
    SendMessage(TTM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(&ti));
    text = buf;
}
void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId) {
    TOOLINFO ti = toolInfo(wnd, toolId);
    ti.lpszText = const_cast<LPSTR>(text);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}
void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR toolId) {
    CString text;
    text.LoadString(textId);
    UpdateTipText(text.GetString(), wnd, toolId);
}
void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect) {
    TOOLINFO ti = toolInfo(wnd, toolId);
    if (rect)
        ti.rect = *rect;
    SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}
void CToolTipCtrl::SetDelayTime(UINT delayMs) {
    SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, LPARAM(delayMs));
}
int CToolTipCtrl::SetMaxTipWidth(int width) {
    return int(SendMessage(TTM_SETMAXTIPWIDTH, 0, LPARAM(width)));
}
int CToolTipCtrl::GetToolCount() const {
    return int(SendMessage(TTM_GETTOOLCOUNT));
}
void CToolTipCtrl::RelayEvent(LPMSG msg) {
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}
void CToolTipCtrl::Pop() {
    SendMessage(TTM_POP);
}
