// The dialog manager's keyboard interface (Tab, arrows, Enter, Escape) and the dialog item
// helpers of the window API.
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ionwright::detail;

namespace {

// Controls of a dialog in tab order, descending into WS_EX_CONTROLPARENT children.
void tabOrder(HWND parent, std::vector<HWND>& out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        DWORD ex = DWORD(GetWindowLong(c, GWL_EXSTYLE));
        DWORD st = DWORD(GetWindowLong(c, GWL_STYLE));
        if ((ex & WS_EX_CONTROLPARENT) && (st & WS_VISIBLE) && !(st & WS_DISABLED))
            tabOrder(c, out);
        else
            out.push_back(c);
    }
}

bool usable(HWND h) {
    return IsWindowVisible(h) && IsWindowEnabled(h);
}

HWND owningControl(HWND dialog, HWND h) {
    // Focus may sit in a child of a control (the edit of a combo box).
    while (h && GetParent(h) != dialog) {
        HWND p = GetParent(h);
        if (!p || !(GetWindowLong(p, GWL_STYLE) & WS_CHILD))
            break;
        if (GetWindowLong(p, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            break;
        h = p;
    }
    return h;
}

} // namespace

namespace {
bool isRadioButton(HWND h) {
    return (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

// The tab stops of a dialog: a group of radio buttons is one stop, its checked button.
std::vector<std::vector<HWND>> tabStops(HWND dialog) {
    std::vector<HWND> order;
    tabOrder(dialog, order);
    std::vector<std::vector<HWND>> stops;
    for (size_t i = 0; i < order.size(); ++i) {
        HWND h = order[i];
        if (isRadioButton(h)) {
            std::vector<HWND> group{h};
            while (i + 1 < order.size() && isRadioButton(order[i + 1]) &&
                   !(GetWindowLong(order[i + 1], GWL_STYLE) & WS_GROUP))
                group.push_back(order[++i]);
            bool any = false;
            for (HWND g : group)
                any = any || ((GetWindowLong(g, GWL_STYLE) & WS_TABSTOP) && usable(g));
            if (any)
                stops.push_back(group);
        } else if ((GetWindowLong(h, GWL_STYLE) & WS_TABSTOP) && usable(h)) {
            stops.push_back({h});
        }
    }
    return stops;
}

HWND stopTarget(const std::vector<HWND>& stop) {
    for (HWND g : stop)
        if (usable(g) && SendMessage(g, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return g;
    for (HWND g : stop)
        if (usable(g))
            return g;
    return stop.front();
}
} // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto stops = tabStops(dialog);
    if (stops.empty())
        return nullptr;
    control = control ? owningControl(dialog, control) : nullptr;
    int n = int(stops.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        for (HWND h : stops[size_t(i)])
            if (h == control)
                at = i;
    int next = at < 0 ? (previous ? n - 1 : 0) : ((at + (previous ? -1 : 1)) % n + n) % n;
    return stopTarget(stops[size_t(next)]);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> order;
    tabOrder(dialog, order);
    if (order.empty())
        return nullptr;
    control = control ? owningControl(dialog, control) : order.front();
    int n = int(order.size());
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (order[size_t(i)] == control)
            at = i;
    // The group runs from the item with WS_GROUP at or before `at` to before the next one.
    int first = at;
    while (first > 0 && !(GetWindowLong(order[size_t(first)], GWL_STYLE) & WS_GROUP))
        --first;
    int last = at;
    while (last + 1 < n && !(GetWindowLong(order[size_t(last + 1)], GWL_STYLE) & WS_GROUP))
        ++last;
    int size = last - first + 1;
    for (int step = 1; step <= size; ++step) {
        int i = first + (((at - first) + (previous ? -step : step)) % size + size) % size;
        if (usable(order[size_t(i)]))
            return order[size_t(i)];
    }
    return control;
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!dialog || !msg || !msg->hwnd)
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    UINT code = 0;
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        code =
            UINT(SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
    if (msg->message == WM_KEYDOWN && !(code & DLGC_WANTMESSAGE)) {
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            if (HWND next = GetNextDlgTabItem(dialog, msg->hwnd, GetKeyState(VK_SHIFT) < 0)) {
                SetFocus(next);
                if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                    SendMessage(next, EM_SETSEL, 0, -1);
            }
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS)
                break;
            if (HWND next = GetNextDlgGroupItem(dialog, msg->hwnd,
                                                msg->wParam == VK_LEFT || msg->wParam == VK_UP)) {
                SetFocus(next);
                UINT nc = UINT(SendMessage(next, WM_GETDLGCODE, 0, 0));
                if ((nc & DLGC_RADIOBUTTON) &&
                    (GetWindowLong(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        case VK_RETURN: {
            if (code & (DLGC_WANTALLKEYS))
                break;
            int id = IDOK;
            HWND button = nullptr;
            if (code & DLGC_DEFPUSHBUTTON) {
                button = msg->hwnd;
                id = GetDlgCtrlID(button);
            } else {
                LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                if (HIWORD(uintptr_t(def)) == DC_HASDEFID)
                    id = LOWORD(uintptr_t(def));
                button = GetDlgItem(dialog, id);
            }
            if (!button || IsWindowEnabled(button))
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED),
                            reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel))
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            reinterpret_cast<LPARAM>(cancel));
            return TRUE;
        }
        default:
            break;
        }
    }
    if (msg->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) {
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27)
            return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int maxCount) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (text && maxCount > 0)
            text[0] = 0;
        return 0;
    }
    return UINT(GetWindowText(item, text, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char buf[32];
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", int(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemText(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated)
        *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return 0;
    int n = GetWindowTextLength(item);
    std::string s(size_t(n) + 1, '\0');
    GetWindowText(item, s.data(), n + 1);
    s.resize(size_t(n));
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return 0;
    char* end = nullptr;
    errno = 0;
    long long v = isSigned ? std::strtoll(p, &end, 10) : (long long)std::strtoull(p, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (!end || *end || errno == ERANGE)
        return 0;
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX))
        return 0;
    if (!isSigned && *p == '-')
        return 0;
    if (translated)
        *translated = TRUE;
    return UINT(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            SendMessage(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto w = findWindow(dialog);
    WindowObject* object = w ? w->object : nullptr;
    if (!object)
        return FALSE;
    if (windowObjectHooks().endModal(object, int(result)))
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT r) {
    auto w = r ? findWindow(dialog) : nullptr;
    if (!w)
        return FALSE;
    const SIZE u = w->dialogUnits;
    r->left = r->left * u.cx / 4;
    r->right = r->right * u.cx / 4;
    r->top = r->top * u.cy / 8;
    r->bottom = r->bottom * u.cy / 8;
    return TRUE;
}

LONG GetDialogBaseUnits() {
    return MAKELONG(8, 16);
}
