// Combo boxes: drop-down lists and drop-downs with an edit; the open list is a popup window of
// its own below the box.
#include <ionwright/platform/windows/framework/ComboBox.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace ionwright::detail {
ComboState& comboState(Window& w) {
    return controlState<ComboState>(w);
}
int comboItemHeight(HWND hwnd) {
    return std::max(fontHeight(hwnd) + 2, 13);
}
constexpr int kComboEditId = 1001;
} // namespace ionwright::detail

namespace {

UINT kind(const Window& w) {
    return w.style & 3;
}

int visibleItems(const ComboState& s, int itemHeight) {
    int n = std::max(1, (s.droppedHeight - 2) / std::max(1, itemHeight));
    return std::max(1, std::min(n, std::max(1, s.list.count())));
}

void showSelection(HWND hwnd, Window& w, ComboState& s) {
    if (s.edit) {
        std::string t = s.list.valid(s.cur) ? s.list.items[size_t(s.cur)].text : std::string();
        SetWindowText(s.edit, t.c_str());
        SendMessage(s.edit, EM_SETSEL, 0, -1);
    }
    invalidateWindow(w, nullptr, true, false, false);
    (void)hwnd;
}

void closeUp(HWND hwnd, Window& w, ComboState& s, bool accept);

void dropDown(HWND hwnd, Window& w, ComboState& s) {
    if (s.dropped || s.list.count() < 0)
        return;
    notifyCommand(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd))
        return;
    int ih = s.itemHeight ? s.itemHeight : comboItemHeight(hwnd);
    int n = visibleItems(s, ih);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    HWND popup =
        CreateWindowEx(WS_EX_TOOLWINDOW, "ComboLBox", "", WS_POPUP | WS_BORDER, wr.left, wr.bottom,
                       wr.right - wr.left, n * ih + 2, hwnd, nullptr, nullptr, nullptr);
    if (!popup)
        return;
    s.popup = popup;
    s.dropped = true;
    s.hot = s.cur;
    s.top = std::clamp(s.cur - n + 1, 0, std::max(0, s.list.count() - n));
    if (auto pw = findWindow(popup)) {
        std::lock_guard lock(windowLock());
        pw->userData = reinterpret_cast<LONG_PTR>(hwnd);
    }
    ShowWindow(popup, SW_SHOWNA);
    SetCapture(popup);
    invalidateWindow(w, nullptr, true, false, false);
}

void closeUp(HWND hwnd, Window& w, ComboState& s, bool accept) {
    if (!s.dropped)
        return;
    s.dropped = false;
    HWND popup = s.popup;
    s.popup = nullptr;
    if (GetCapture() == popup)
        ReleaseCapture();
    if (popup)
        DestroyWindow(popup);
    invalidateWindow(w, nullptr, true, false, false);
    if (accept && s.hot >= 0 && s.hot != s.cur) {
        s.cur = s.hot;
        showSelection(hwnd, w, s);
        notifyCommand(hwnd, CBN_SELCHANGE);
    }
    if (!IsWindow(hwnd))
        return;
    notifyCommand(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (IsWindow(hwnd))
        notifyCommand(hwnd, CBN_CLOSEUP);
}

void select(HWND hwnd, Window& w, ComboState& s, int index, bool notify) {
    index = std::clamp(index, 0, s.list.count() - 1);
    if (index == s.cur)
        return;
    s.cur = index;
    s.hot = index;
    showSelection(hwnd, w, s);
    if (s.popup)
        invalidateWindow(*findWindow(s.popup), nullptr, true, false, false);
    if (notify)
        notifyCommand(hwnd, CBN_SELCHANGE);
}

} // namespace

namespace ionwright::detail {

LRESULT comboBoxProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = comboState(*w);
    switch (m) {
    case WM_NCCREATE:
        // The scroll-bar styles belong to the open list, not to the box.
        {
            std::lock_guard lock(windowLock());
            w->style &= ~(WS_VSCROLL | WS_HSCROLL);
        }
        return DefWindowProc(hwnd, m, wParam, lParam);
    case WM_CREATE: {
        s.list.sorted = (w->style & CBS_SORT) != 0;
        RECT r = w->rect;
        s.droppedHeight = std::max<int>(r.bottom - r.top, 30);
        if (kind(*w) != CBS_SIMPLE) {
            // The box itself is one line high; the template's height is the open list's.
            std::lock_guard lock(windowLock());
            w->rect.bottom = w->rect.top + comboItemHeight(hwnd) + 8;
        }
        if (kind(*w) == CBS_DROPDOWN || kind(*w) == CBS_SIMPLE) {
            RECT c = clientOf(hwnd);
            s.edit =
                CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3,
                               std::max<int>(0, c.right - 3 - 18), c.bottom - 6, hwnd,
                               reinterpret_cast<HMENU>(uintptr_t(kComboEditId)), nullptr, nullptr);
        }
        return 0;
    }
    case WM_SETFONT:
        if (s.edit)
            SendMessage(s.edit, WM_SETFONT, wParam, lParam);
        return DefWindowProc(hwnd, m, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_COMMAND:
        // The edit's changes become the box's own notifications.
        if (s.edit && reinterpret_cast<HWND>(lParam) == s.edit) {
            if (HIWORD(wParam) == EN_CHANGE)
                notifyCommand(hwnd, CBN_EDITCHANGE);
            else if (HIWORD(wParam) == EN_UPDATE)
                notifyCommand(hwnd, CBN_EDITUPDATE);
            else if (HIWORD(wParam) == EN_SETFOCUS)
                notifyCommand(hwnd, CBN_SETFOCUS);
            else if (HIWORD(wParam) == EN_KILLFOCUS) {
                HWND f = GetFocus();
                if (f != hwnd) {
                    closeUp(hwnd, *w, s, false);
                    notifyCommand(hwnd, CBN_KILLFOCUS);
                }
            }
        }
        return 0;
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        if (s.edit)
            return SendMessage(s.edit, WM_SETTEXT, 0, lParam);
        int i = s.list.findExact(-1, t ? t : "");
        if (i < 0)
            return CB_ERR;
        select(hwnd, *w, s, i, false);
        return TRUE;
    }
    case WM_GETTEXT:
        if (s.edit)
            return SendMessage(s.edit, WM_GETTEXT, wParam, lParam);
        return copyText(s.list.valid(s.cur) ? s.list.items[size_t(s.cur)].text : "", wParam,
                        lParam);
    case WM_GETTEXTLENGTH:
        if (s.edit)
            return SendMessage(s.edit, WM_GETTEXTLENGTH, 0, 0);
        return s.list.valid(s.cur) ? LRESULT(s.list.items[size_t(s.cur)].text.size()) : 0;
    case CB_ADDSTRING: {
        int i = s.list.add(reinterpret_cast<const char*>(lParam));
        if (s.cur >= i && s.cur >= 0)
            ++s.cur;
        return i;
    }
    case CB_INSERTSTRING: {
        int i = s.list.insert(int(wParam), reinterpret_cast<const char*>(lParam));
        if (s.cur >= i && s.cur >= 0)
            ++s.cur;
        return i;
    }
    case CB_DELETESTRING: {
        int i = int(wParam);
        if (!s.list.remove(i))
            return CB_ERR;
        if (s.cur == i) {
            s.cur = -1;
            showSelection(hwnd, *w, s);
        } else if (s.cur > i) {
            --s.cur;
        }
        return s.list.count();
    }
    case CB_RESETCONTENT:
        s.list.items.clear();
        s.cur = -1;
        showSelection(hwnd, *w, s);
        return CB_OKAY;
    case CB_GETCOUNT:
        return s.list.count();
    case CB_GETCURSEL:
        return s.cur;
    case CB_SETCURSEL: {
        int i = int(wParam);
        if (!s.list.valid(i)) {
            s.cur = -1;
            showSelection(hwnd, *w, s);
            return CB_ERR;
        }
        s.cur = i;
        s.hot = i;
        showSelection(hwnd, *w, s);
        return i;
    }
    case CB_GETLBTEXT: {
        int i = int(wParam);
        if (!s.list.valid(i))
            return CB_ERR;
        const std::string& t = s.list.items[size_t(i)].text;
        if (char* out = reinterpret_cast<char*>(lParam))
            std::memcpy(out, t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    case CB_GETLBTEXTLEN:
        return s.list.valid(int(wParam)) ? LRESULT(s.list.items[size_t(wParam)].text.size())
                                         : CB_ERR;
    case CB_FINDSTRING: {
        int i = s.list.findPrefix(int(wParam), reinterpret_cast<const char*>(lParam));
        return i < 0 ? CB_ERR : i;
    }
    case CB_FINDSTRINGEXACT: {
        int i = s.list.findExact(int(wParam), reinterpret_cast<const char*>(lParam));
        return i < 0 ? CB_ERR : i;
    }
    case CB_SELECTSTRING: {
        int i = s.list.findPrefix(int(wParam), reinterpret_cast<const char*>(lParam));
        if (i < 0)
            return CB_ERR;
        s.cur = i;
        s.hot = i;
        showSelection(hwnd, *w, s);
        return i;
    }
    case CB_SETITEMDATA:
        if (!s.list.valid(int(wParam)))
            return CB_ERR;
        s.list.items[size_t(wParam)].data = DWORD_PTR(lParam);
        return CB_OKAY;
    case CB_GETITEMDATA:
        return s.list.valid(int(wParam)) ? LRESULT(s.list.items[size_t(wParam)].data) : CB_ERR;
    case CB_SHOWDROPDOWN:
        if (wParam)
            dropDown(hwnd, *w, s);
        else
            closeUp(hwnd, *w, s, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (RECT* r = reinterpret_cast<RECT*>(lParam)) {
            GetWindowRect(hwnd, r);
            r->bottom = r->top + s.droppedHeight;
        }
        return CB_OKAY;
    case CB_LIMITTEXT:
        if (s.edit)
            SendMessage(s.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_SETEDITSEL:
        if (!s.edit)
            return CB_ERR;
        SendMessage(s.edit, EM_SETSEL, WPARAM(short(LOWORD(lParam))),
                    LPARAM(short(HIWORD(lParam))));
        return TRUE;
    case CB_GETEDITSEL:
        if (!s.edit)
            return CB_ERR;
        return SendMessage(s.edit, EM_GETSEL, wParam, lParam);
    case CB_SETITEMHEIGHT:
        s.itemHeight = int(lParam);
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        return s.itemHeight ? s.itemHeight : comboItemHeight(hwnd);
    case CB_SETEXTENDEDUI:
        s.extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return s.extendedUI;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (s.edit && kind(*w) == CBS_DROPDOWN) {
            // Only the arrow opens a drop-down with an edit.
            RECT c = clientOf(hwnd);
            if (GET_X_LPARAM(lParam) < c.right - 18) {
                SetFocus(s.edit);
                return 0;
            }
        }
        if (s.edit)
            SetFocus(s.edit);
        else if (!hasFocus(hwnd))
            SetFocus(hwnd);
        if (s.dropped)
            closeUp(hwnd, *w, s, false);
        else
            dropDown(hwnd, *w, s);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_F4:
            if (s.dropped)
                closeUp(hwnd, *w, s, true);
            else
                dropDown(hwnd, *w, s);
            return 0;
        case VK_UP:
        case VK_LEFT:
            if (s.list.count())
                select(hwnd, *w, s, s.cur < 0 ? 0 : s.cur - 1, true);
            return 0;
        case VK_DOWN:
        case VK_RIGHT:
            if (GetKeyState(VK_MENU) < 0 && !s.dropped) {
                dropDown(hwnd, *w, s);
                return 0;
            }
            if (s.list.count())
                select(hwnd, *w, s, s.cur < 0 ? 0 : s.cur + 1, true);
            return 0;
        case VK_HOME:
            if (s.list.count())
                select(hwnd, *w, s, 0, true);
            return 0;
        case VK_END:
            if (s.list.count())
                select(hwnd, *w, s, s.list.count() - 1, true);
            return 0;
        case VK_RETURN:
            if (s.dropped)
                closeUp(hwnd, *w, s, true);
            return 0;
        case VK_ESCAPE:
            if (s.dropped)
                closeUp(hwnd, *w, s, false);
            return 0;
        default:
            return 0;
        }
    case WM_CHAR:
        if (!s.edit && wParam >= 32) {
            char prefix[2] = {char(wParam), 0};
            int i = s.list.findPrefix(s.cur, prefix);
            if (i >= 0)
                select(hwnd, *w, s, i, true);
        }
        return 0;
    case WM_SETFOCUS:
        if (s.edit) {
            SetFocus(s.edit);
            return 0;
        }
        invalidateWindow(*w, nullptr, true, false, false);
        notifyCommand(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s.edit && reinterpret_cast<HWND>(wParam) == s.edit)
            return 0;
        closeUp(hwnd, *w, s, false);
        invalidateWindow(*w, nullptr, true, false, false);
        if (IsWindow(hwnd))
            notifyCommand(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        if (s.edit)
            EnableWindow(s.edit, BOOL(wParam));
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    case WM_DESTROY:
        if (s.popup)
            DestroyWindow(s.popup);
        s.popup = nullptr;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintComboBox);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

// The open list: a popup holding the mouse until an item is chosen or the user clicks away.
LRESULT comboListProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    HWND combo = reinterpret_cast<HWND>(w->userData);
    auto cw = findWindow(combo);
    if (!cw)
        return DefWindowProc(hwnd, m, wParam, lParam);
    auto& s = comboState(*cw);
    int ih = s.itemHeight ? s.itemHeight : comboItemHeight(combo);
    auto itemAt = [&](LPARAM l) -> int {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        RECT c = clientOf(hwnd);
        if (p.x < 0 || p.y < 0 || p.x >= c.right || p.y >= c.bottom)
            return -2;
        int i = s.top + p.y / std::max(1, ih);
        return s.list.valid(i) ? i : -1;
    };
    switch (m) {
    case WM_MOUSEMOVE: {
        int i = itemAt(lParam);
        if (i >= 0 && i != s.hot) {
            s.hot = i;
            invalidateWindow(*w, nullptr, true, false, false);
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (itemAt(lParam) == -2)
            closeUp(combo, *cw, s, false); // clicked away
        return 0;
    }
    case WM_LBUTTONUP: {
        int i = itemAt(lParam);
        if (i >= 0) {
            s.hot = i;
            closeUp(combo, *cw, s, true);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (s.popup == hwnd && reinterpret_cast<HWND>(lParam) != hwnd)
            closeUp(combo, *cw, s, false);
        return 0;
    case WM_MOUSEACTIVATE:
        return 3; // MA_NOACTIVATE
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintListBox);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail

CComboBox::CComboBox() = default;
CComboBox::~CComboBox() = default;
BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ComboBox", "", style, rect, parent, id);
}
int CComboBox::GetCount() const {
    return int(SendMessage(CB_GETCOUNT));
}
int CComboBox::GetCurSel() const {
    return int(SendMessage(CB_GETCURSEL));
}
int CComboBox::SetCurSel(int index) {
    return int(SendMessage(CB_SETCURSEL, WPARAM(index)));
}
int CComboBox::AddString(LPCSTR text) {
    return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CComboBox::InsertString(int index, LPCSTR text) {
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::DeleteString(UINT index) {
    return int(SendMessage(CB_DELETESTRING, index));
}
void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT);
}
int CComboBox::FindString(int startAfter, LPCSTR prefix) const {
    return int(SendMessage(CB_FINDSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CComboBox::FindStringExact(int startAfter, LPCSTR text) const {
    return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::SelectString(int startAfter, LPCSTR prefix) {
    return int(SendMessage(CB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CComboBox::GetLBText(int index, LPSTR text) const {
    return int(SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
void CComboBox::GetLBText(int index, CString& text) const {
    int n = GetLBTextLen(index);
    if (n < 0) {
        text.Empty();
        return;
    }
    std::string buf(size_t(n) + 1, '\0');
    GetLBText(index, buf.data());
    buf.resize(size_t(n));
    text = CString(buf);
}
int CComboBox::GetLBTextLen(int index) const {
    return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}
DWORD_PTR CComboBox::GetItemData(int index) const {
    return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(index)));
}
int CComboBox::SetItemDataPtr(int index, void* data) {
    return SetItemData(index, reinterpret_cast<DWORD_PTR>(data));
}
void* CComboBox::GetItemDataPtr(int index) const {
    return reinterpret_cast<void*>(GetItemData(index));
}
void CComboBox::ShowDropDown(BOOL show) {
    SendMessage(CB_SHOWDROPDOWN, WPARAM(show));
}
BOOL CComboBox::GetDroppedState() const {
    return BOOL(SendMessage(CB_GETDROPPEDSTATE));
}
void CComboBox::GetDroppedControlRect(LPRECT rect) const {
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}
BOOL CComboBox::LimitText(int chars) {
    return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(chars)));
}
BOOL CComboBox::SetEditSel(int start, int end) {
    return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(WORD(start), WORD(end))));
}
DWORD CComboBox::GetEditSel() const {
    return DWORD(SendMessage(CB_GETEDITSEL));
}
int CComboBox::SetItemHeight(int index, UINT height) {
    return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(index), LPARAM(height)));
}
int CComboBox::GetItemHeight(int index) const {
    return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(index)));
}
int CComboBox::SetExtendedUI(BOOL extended) {
    return int(SendMessage(CB_SETEXTENDEDUI, WPARAM(extended)));
}
