// List boxes: single and multiple selection, sorted or not.
#include <ionwright/platform/windows/framework/ListBox.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace ionwright::detail {
ListBoxState& listBoxState(Window& w) {
    return controlState<ListBoxState>(w);
}
int listItemHeight(HWND hwnd, const ListBoxState& s) {
    return s.itemHeight ? s.itemHeight : std::max(fontHeight(hwnd) + 2, 13);
}
} // namespace ionwright::detail

namespace {
bool multi(const Window& w) {
    return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// The vertical bar shows while the items do not fit (always with LBS_DISABLENOSCROLL).
void updateScroll(HWND hwnd, Window& w, ListBoxState& s) {
    if (!s.wantsScroll)
        return;
    int ih = listItemHeight(hwnd, s);
    RECT c = clientOf(hwnd);
    int rows = std::max(1, int(c.bottom) / std::max(1, ih));
    bool need = s.list.count() > rows || (w.style & LBS_DISABLENOSCROLL);
    bool has = (w.style & WS_VSCROLL) != 0;
    if (need != has) {
        {
            std::lock_guard lock(windowLock());
            if (need)
                w.style |= WS_VSCROLL;
            else
                w.style &= ~WS_VSCROLL;
        }
        invalidateWindow(w, nullptr, true, false, true);
    }
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,          std::max(0, s.list.count() - 1),
                  UINT(rows), s.top,
                  0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void ensureVisible(HWND hwnd, ListBoxState& s) {
    int ih = listItemHeight(hwnd, s);
    int rows = std::max(1, int(clientOf(hwnd).bottom) / std::max(1, ih));
    if (s.cur >= 0 && s.cur < s.top)
        s.top = s.cur;
    if (s.cur >= s.top + rows)
        s.top = s.cur - rows + 1;
    s.top = std::clamp(s.top, 0, std::max(0, s.list.count() - rows));
}

void setCur(HWND hwnd, Window& w, ListBoxState& s, int i, bool notify) {
    if (!s.list.count())
        return;
    i = std::clamp(i, 0, s.list.count() - 1);
    bool changed = i != s.cur;
    if (!multi(w)) {
        for (auto& it : s.list.items)
            it.selected = false;
        s.list.items[size_t(i)].selected = true;
    }
    s.cur = i;
    ensureVisible(hwnd, s);
    invalidateWindow(w, nullptr, true, false, false);
    if (notify && changed && (w.style & LBS_NOTIFY))
        notifyCommand(hwnd, LBN_SELCHANGE);
}
} // namespace

namespace ionwright::detail {

LRESULT listBoxProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = listBoxState(*w);
    auto ih = [&] { return listItemHeight(hwnd, s); };
    struct Rescroll {
        HWND h;
        Window& w;
        ListBoxState& s;
        UINT m;
        ~Rescroll() {
            if (m >= LB_ADDSTRING && m <= LB_FINDSTRINGEXACT)
                updateScroll(h, w, s);
        }
    } rescroll{hwnd, *w, s, m};
    switch (m) {
    case WM_CREATE:
        s.list.sorted = (w->style & LBS_SORT) != 0;
        s.wantsScroll = (w->style & WS_VSCROLL) != 0;
        updateScroll(hwnd, *w, s);
        return 0;
    case WM_SIZE:
    case WM_SETFONT: {
        LRESULT r = DefWindowProc(hwnd, m, wParam, lParam);
        updateScroll(hwnd, *w, s);
        return r;
    }
    case WM_VSCROLL: {
        int rows = std::max(1, int(clientOf(hwnd).bottom) / std::max(1, ih()));
        int top = s.top;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= rows;
            break;
        case SB_PAGEDOWN:
            top += rows;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            top = short(HIWORD(wParam));
            break;
        default:
            return 0;
        }
        s.top = std::clamp(top, 0, std::max(0, s.list.count() - rows));
        updateScroll(hwnd, *w, s);
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
        int i = s.list.add(reinterpret_cast<const char*>(lParam));
        if (s.cur >= i)
            ++s.cur;
        invalidateWindow(*w, nullptr, true, false, false);
        return i;
    }
    case LB_INSERTSTRING: {
        int i = s.list.insert(int(wParam), reinterpret_cast<const char*>(lParam));
        if (s.cur >= i)
            ++s.cur;
        invalidateWindow(*w, nullptr, true, false, false);
        return i;
    }
    case LB_DELETESTRING: {
        int i = int(wParam);
        if (!s.list.remove(i))
            return LB_ERR;
        if (s.cur == i)
            s.cur = -1;
        else if (s.cur > i)
            --s.cur;
        invalidateWindow(*w, nullptr, true, false, false);
        return s.list.count();
    }
    case LB_RESETCONTENT:
        s.list.items.clear();
        s.cur = -1;
        s.top = 0;
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    case LB_GETCOUNT:
        return s.list.count();
    case LB_GETCURSEL:
        if (multi(*w))
            return s.cur;
        return s.cur;
    case LB_SETCURSEL:
        if (multi(*w))
            return LB_ERR;
        if (!s.list.valid(int(wParam))) {
            for (auto& it : s.list.items)
                it.selected = false;
            s.cur = -1;
            invalidateWindow(*w, nullptr, true, false, false);
            return int(wParam) == -1 ? 0 : LB_ERR;
        }
        setCur(hwnd, *w, s, int(wParam), false);
        return s.cur;
    case LB_GETTEXT: {
        int i = int(wParam);
        if (!s.list.valid(i))
            return LB_ERR;
        const std::string& t = s.list.items[size_t(i)].text;
        if (char* out = reinterpret_cast<char*>(lParam))
            std::memcpy(out, t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    case LB_GETTEXTLEN:
        return s.list.valid(int(wParam)) ? LRESULT(s.list.items[size_t(wParam)].text.size())
                                         : LB_ERR;
    case LB_FINDSTRING: {
        int i = s.list.findPrefix(int(wParam), reinterpret_cast<const char*>(lParam));
        return i < 0 ? LB_ERR : i;
    }
    case LB_FINDSTRINGEXACT: {
        int i = s.list.findExact(int(wParam), reinterpret_cast<const char*>(lParam));
        return i < 0 ? LB_ERR : i;
    }
    case LB_SELECTSTRING: {
        int i = s.list.findPrefix(int(wParam), reinterpret_cast<const char*>(lParam));
        if (i < 0)
            return LB_ERR;
        setCur(hwnd, *w, s, i, false);
        return i;
    }
    case LB_SETITEMDATA:
        if (!s.list.valid(int(wParam)))
            return LB_ERR;
        s.list.items[size_t(wParam)].data = DWORD_PTR(lParam);
        return 0;
    case LB_GETITEMDATA:
        return s.list.valid(int(wParam)) ? LRESULT(s.list.items[size_t(wParam)].data) : LB_ERR;
    case LB_GETSEL:
        return s.list.valid(int(wParam)) ? (s.list.items[size_t(wParam)].selected ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
        if (!multi(*w))
            return LB_ERR;
        int i = int(lParam);
        if (i == -1) {
            for (auto& it : s.list.items)
                it.selected = wParam != 0;
        } else if (s.list.valid(i)) {
            s.list.items[size_t(i)].selected = wParam != 0;
        } else {
            return LB_ERR;
        }
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!multi(*w))
            return LB_ERR;
        return std::count_if(s.list.items.begin(), s.list.items.end(),
                             [](const ListItems::Item& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
        if (!multi(*w))
            return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        for (int i = 0; i < s.list.count() && n < int(wParam); ++i)
            if (s.list.items[size_t(i)].selected)
                out[n++] = i;
        return n;
    }
    case LB_GETTOPINDEX:
        return s.top;
    case LB_SETTOPINDEX:
        if (!s.list.valid(int(wParam)))
            return LB_ERR;
        s.top = int(wParam);
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    case LB_GETITEMRECT: {
        int i = int(wParam);
        if (!s.list.valid(i))
            return LB_ERR;
        RECT c = clientOf(hwnd);
        *reinterpret_cast<RECT*>(lParam) =
            RECT{0, (i - s.top) * ih(), c.right, (i - s.top + 1) * ih()};
        return 0;
    }
    case LB_SETITEMHEIGHT:
        s.itemHeight = int(LOWORD(lParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return ih();
    case LB_SETTABSTOPS:
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!hasFocus(hwnd))
            SetFocus(hwnd);
        int i = s.top + GET_Y_LPARAM(lParam) / std::max(1, ih());
        if (!s.list.valid(i))
            return 0;
        if (multi(*w)) {
            s.list.items[size_t(i)].selected = !s.list.items[size_t(i)].selected;
            s.cur = i;
            invalidateWindow(*w, nullptr, true, false, false);
            if (w->style & LBS_NOTIFY)
                notifyCommand(hwnd, LBN_SELCHANGE);
        } else {
            setCur(hwnd, *w, s, i, true);
        }
        if (m == WM_LBUTTONDBLCLK && (w->style & LBS_NOTIFY))
            notifyCommand(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_KEYDOWN: {
        int rows = std::max(1, int(clientOf(hwnd).bottom) / std::max(1, ih()));
        int to = s.cur;
        switch (wParam) {
        case VK_UP:
            to = s.cur - 1;
            break;
        case VK_DOWN:
            to = s.cur + 1;
            break;
        case VK_PRIOR:
            to = s.cur - rows;
            break;
        case VK_NEXT:
            to = s.cur + rows;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = s.list.count() - 1;
            break;
        default:
            return 0;
        }
        if (to < 0)
            to = 0;
        setCur(hwnd, *w, s, to, true);
        return 0;
    }
    case WM_SETFOCUS:
        invalidateWindow(*w, nullptr, true, false, false);
        if (w->style & LBS_NOTIFY)
            notifyCommand(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        invalidateWindow(*w, nullptr, true, false, false);
        if (w->style & LBS_NOTIFY)
            notifyCommand(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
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

CListBox::CListBox() = default;
CListBox::~CListBox() = default;
BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ListBox", "", style, rect, parent, id);
}
int CListBox::GetCount() const {
    return int(SendMessage(LB_GETCOUNT));
}
int CListBox::GetCurSel() const {
    return int(SendMessage(LB_GETCURSEL));
}
int CListBox::SetCurSel(int index) {
    return int(SendMessage(LB_SETCURSEL, WPARAM(index)));
}
int CListBox::AddString(LPCSTR text) {
    return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CListBox::InsertString(int index, LPCSTR text) {
    return int(SendMessage(LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
int CListBox::DeleteString(UINT index) {
    return int(SendMessage(LB_DELETESTRING, index));
}
void CListBox::ResetContent() {
    SendMessage(LB_RESETCONTENT);
}
int CListBox::GetText(int index, LPSTR text) const {
    return int(SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
void CListBox::GetText(int index, CString& text) const {
    int n = GetTextLen(index);
    if (n < 0) {
        text.Empty();
        return;
    }
    std::string buf(size_t(n) + 1, '\0');
    GetText(index, buf.data());
    buf.resize(size_t(n));
    text = CString(buf);
}
int CListBox::GetTextLen(int index) const {
    return int(SendMessage(LB_GETTEXTLEN, WPARAM(index)));
}
int CListBox::FindString(int startAfter, LPCSTR prefix) const {
    return int(SendMessage(LB_FINDSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CListBox::FindStringExact(int startAfter, LPCSTR text) const {
    return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CListBox::SelectString(int startAfter, LPCSTR prefix) {
    return int(SendMessage(LB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CListBox::SetItemData(int index, DWORD_PTR data) {
    return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}
DWORD_PTR CListBox::GetItemData(int index) const {
    return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index)));
}
int CListBox::GetSel(int index) const {
    return int(SendMessage(LB_GETSEL, WPARAM(index)));
}
int CListBox::SetSel(int index, BOOL select) {
    return int(SendMessage(LB_SETSEL, WPARAM(select), LPARAM(index)));
}
int CListBox::GetSelCount() const {
    return int(SendMessage(LB_GETSELCOUNT));
}
int CListBox::GetSelItems(int maxItems, LPINT items) const {
    return int(SendMessage(LB_GETSELITEMS, WPARAM(maxItems), reinterpret_cast<LPARAM>(items)));
}
int CListBox::GetTopIndex() const {
    return int(SendMessage(LB_GETTOPINDEX));
}
int CListBox::SetTopIndex(int index) {
    return int(SendMessage(LB_SETTOPINDEX, WPARAM(index)));
}
int CListBox::GetItemRect(int index, LPRECT rect) const {
    return int(SendMessage(LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect)));
}
int CListBox::SetItemHeight(int index, UINT height) {
    return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), MAKELPARAM(WORD(height), 0)));
}
int CListBox::GetItemHeight(int index) const {
    return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(index)));
}
