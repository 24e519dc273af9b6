// CToolTipCtrl: the framework's object on a tooltip; tools are named by their windows and
// ids, and each member sends the tooltip a message.
#include <ionwright/platform/windows/framework/ToolTipCtrl.h>

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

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
