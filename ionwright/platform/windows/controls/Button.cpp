// Buttons: push, default push, check boxes, radio buttons and group boxes.
#include <ionwright/platform/windows/framework/Button.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CButton, CWnd)

namespace {

UINT typeOf(HWND h) {
    return styleOf(h) & BS_TYPEMASK;
}
bool isCheckType(UINT t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
           t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// The other radio buttons of the group lose their check.
void uncheckGroup(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    std::vector<HWND> sibs;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        sibs.push_back(c);
    size_t at = 0;
    for (size_t i = 0; i < sibs.size(); ++i)
        if (sibs[i] == hwnd)
            at = i;
    size_t first = at;
    while (first > 0 && !(styleOf(sibs[first]) & WS_GROUP))
        --first;
    size_t last = at;
    while (last + 1 < sibs.size() && !(styleOf(sibs[last + 1]) & WS_GROUP))
        ++last;
    for (size_t i = first; i <= last; ++i) {
        HWND s = sibs[i];
        if (s == hwnd)
            continue;
        if ((SendMessage(s, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            SendMessage(s, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
            SendMessage(s, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void click(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    auto& s = controlState<ButtonState>(*w);
    switch (typeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, s.check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case BS_AUTO3STATE:
        SendMessage(hwnd, BM_SETCHECK, (s.check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        uncheckGroup(hwnd);
        break;
    default:
        break;
    }
    notifyCommand(hwnd, BN_CLICKED);
}

void setPushed(Window& w, ButtonState& s, bool pushed) {
    if (s.pushed == pushed)
        return;
    s.pushed = pushed;
    invalidateWindow(w, nullptr, true, false, false);
}

} // namespace

namespace ionwright::detail {

LRESULT buttonProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = controlState<ButtonState>(*w);
    UINT type = typeOf(hwnd);
    switch (m) {
    case WM_GETDLGCODE:
        switch (type) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_PUSHBOX:
        case BS_OWNERDRAW:
        case BS_USERBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    case WM_NCHITTEST:
        if (type == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProc(hwnd, m, wParam, lParam);
    case BM_GETCHECK:
        return isCheckType(type) ? s.check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!isCheckType(type))
            return 0;
        int v = int(wParam) & 3;
        if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            v = BST_CHECKED;
        if (s.check != v) {
            s.check = v;
            invalidateWindow(*w, nullptr, true, false, false);
        }
        return 0;
    }
    case BM_GETSTATE:
        return (isCheckType(type) ? s.check : 0) | (s.pushed ? BST_PUSHED : 0) |
               (hasFocus(hwnd) ? BST_FOCUS : 0);
    case BM_SETSTATE:
        setPushed(*w, s, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        {
            std::lock_guard lock(windowLock());
            w->style = (w->style & ~BS_TYPEMASK) | (DWORD(wParam) & BS_TYPEMASK);
        }
        if (LOWORD(lParam))
            invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    }
    case BM_CLICK:
        if (!IsWindowEnabled(hwnd))
            return 0;
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_SETIMAGE: {
        HICON old = s.icon;
        s.icon = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(s.icon);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX)
            return 0;
        if (!hasFocus(hwnd))
            SetFocus(hwnd);
        SetCapture(hwnd);
        s.tracking = true;
        setPushed(*w, s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s.tracking) {
            RECT c = clientOf(hwnd);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            setPushed(*w, s, p.x >= 0 && p.y >= 0 && p.x < c.right && p.y < c.bottom);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!s.tracking)
            return 0;
        bool inside = s.pushed;
        s.tracking = false;
        setPushed(*w, s, false);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (inside)
            click(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (s.tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            s.tracking = false;
            setPushed(*w, s, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            s.spaceDown = true;
            setPushed(*w, s, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && s.spaceDown) {
            s.spaceDown = false;
            setPushed(*w, s, false);
            click(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        invalidateWindow(*w, nullptr, true, false, false);
        if (styleOf(hwnd) & BS_NOTIFY)
            notifyCommand(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.spaceDown = false;
        if (s.pushed && !s.tracking)
            setPushed(*w, s, false);
        invalidateWindow(*w, nullptr, true, false, false);
        if (styleOf(hwnd) & BS_NOTIFY)
            notifyCommand(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintButton);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail

CButton::CButton() = default;
CButton::~CButton() = default;

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", caption, style, rect, parent, id);
}
int CButton::GetCheck() const {
    return int(SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int check) {
    SendMessage(BM_SETCHECK, WPARAM(check));
}
UINT CButton::GetState() const {
    return UINT(SendMessage(BM_GETSTATE));
}
void CButton::SetState(BOOL highlight) {
    SendMessage(BM_SETSTATE, WPARAM(highlight));
}
UINT CButton::GetButtonStyle() const {
    return GetStyle() & 0xFFFF;
}
void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    SendMessage(BM_SETSTYLE, WPARAM(style), LPARAM(redraw));
}
void CButton::Click() {
    SendMessage(BM_CLICK);
}
HICON CButton::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, 1, reinterpret_cast<LPARAM>(icon)));
}
HICON CButton::GetIcon() const {
    return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, 1));
}
