// The list box class: single and multiple selection, sorted or not, its vertical scroll bar,
// the keys and the mouse, and how its rows are drawn.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>

namespace ionwright::detail {

namespace {

struct ListBoxState : ControlState {
    ListItems list;
    bool wantsScroll = false;
    int cur = -1;
    int top = 0;
    int itemHeight = 0;
    bool tracking = false;
};

ListBoxState& listBoxState(Window& w) {
    return controlState<ListBoxState>(w);
}

int listItemHeight(HWND hwnd, const ListBoxState& s) {
    return s.itemHeight ? s.itemHeight : std::max(fontHeight(hwnd) + 2, 13);
}

bool multi(const Window& w) {
    return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

void paintListBox(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = listBoxState(*w);
    ItemListLook look;
    look.top = s.top;
    look.current = s.cur;
    look.itemHeight = listItemHeight(hwnd, s);
    look.multiSelect = multi(*w);
    look.focus = hasFocus(hwnd);
    look.enabled = !(styleOf(hwnd) & WS_DISABLED);
    HBRUSH bg = controlColor(hwnd, WM_CTLCOLORLISTBOX, hdc);
    paintItemList(dc, clientOf(hwnd), s.list, look, bg);
}

struct ListBox {
    HWND hwnd;
    Window& w;
    ListBoxState& s;

    void redraw() { invalidateWindow(w, nullptr, true, false, false); }
    int itemHeight() const { return listItemHeight(hwnd, s); }
    int rows() const { return std::max(1, int(clientOf(hwnd).bottom) / std::max(1, itemHeight())); }

    // The vertical bar shows while the items do not fit (always with LBS_DISABLENOSCROLL).
    void updateScroll() {
        if (!s.wantsScroll)
            return;
        int shown = rows();
        bool need = s.list.count() > shown || (w.style & LBS_DISABLENOSCROLL);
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
        SCROLLINFO si{sizeof(si),
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      std::max(0, s.list.count() - 1),
                      UINT(shown),
                      s.top,
                      0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }

    void ensureVisible() {
        int shown = rows();
        if (s.cur >= 0 && s.cur < s.top)
            s.top = s.cur;
        if (s.cur >= s.top + shown)
            s.top = s.cur - shown + 1;
        s.top = std::clamp(s.top, 0, std::max(0, s.list.count() - shown));
    }

    void setCur(int i, bool notify) {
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
        ensureVisible();
        redraw();
        if (notify && changed && (w.style & LBS_NOTIFY))
            notifyCommand(hwnd, LBN_SELCHANGE);
    }

    void notify(UINT code) {
        if (w.style & LBS_NOTIFY)
            notifyCommand(hwnd, code);
    }

    LRESULT onCreate() {
        s.list.sorted = (w.style & LBS_SORT) != 0;
        s.wantsScroll = (w.style & WS_VSCROLL) != 0;
        updateScroll();
        return 0;
    }
    LRESULT onVScroll(WPARAM wParam) {
        int shown = rows();
        int top = s.top;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= shown;
            break;
        case SB_PAGEDOWN:
            top += shown;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            top = short(HIWORD(wParam));
            break;
        default:
            return 0;
        }
        s.top = std::clamp(top, 0, std::max(0, s.list.count() - shown));
        updateScroll();
        redraw();
        return 0;
    }
    // An item added at or before the current one moves it down.
    LRESULT added(int i) {
        if (s.cur >= i)
            ++s.cur;
        redraw();
        return i;
    }
    LRESULT onDeleteString(int i) {
        if (!s.list.remove(i))
            return LB_ERR;
        if (s.cur == i)
            s.cur = -1;
        else if (s.cur > i)
            --s.cur;
        redraw();
        return s.list.count();
    }
    LRESULT onResetContent() {
        s.list.items.clear();
        s.cur = -1;
        s.top = 0;
        redraw();
        return 0;
    }
    LRESULT onSetCurSel(int i) {
        if (multi(w))
            return LB_ERR;
        if (!s.list.valid(i)) {
            for (auto& it : s.list.items)
                it.selected = false;
            s.cur = -1;
            redraw();
            return i == -1 ? 0 : LB_ERR;
        }
        setCur(i, false);
        return s.cur;
    }
    LRESULT onSelectString(int startAfter, const char* prefix) {
        int i = s.list.findPrefix(startAfter, prefix);
        if (i < 0)
            return LB_ERR;
        setCur(i, false);
        return i;
    }
    LRESULT onSetSel(bool select, int i) {
        if (!multi(w))
            return LB_ERR;
        if (i == -1) {
            for (auto& it : s.list.items)
                it.selected = select;
        } else if (s.list.valid(i)) {
            s.list.items[size_t(i)].selected = select;
        } else {
            return LB_ERR;
        }
        redraw();
        return 0;
    }
    LRESULT onGetSelCount() const {
        if (!multi(w))
            return LB_ERR;
        return std::count_if(s.list.items.begin(), s.list.items.end(),
                             [](const ListItems::Item& i) { return i.selected; });
    }
    LRESULT onGetSelItems(int max, int* out) const {
        if (!multi(w))
            return LB_ERR;
        int n = 0;
        for (int i = 0; i < s.list.count() && n < max; ++i)
            if (s.list.items[size_t(i)].selected)
                out[n++] = i;
        return n;
    }
    LRESULT onSetTopIndex(int i) {
        if (!s.list.valid(i))
            return LB_ERR;
        s.top = i;
        redraw();
        return 0;
    }
    LRESULT onGetItemRect(int i, RECT* out) const {
        if (!s.list.valid(i))
            return LB_ERR;
        RECT c = clientOf(hwnd);
        int ih = itemHeight();
        *out = RECT{0, (i - s.top) * ih, c.right, (i - s.top + 1) * ih};
        return 0;
    }
    LRESULT onLButtonDown(bool doubleClick, LPARAM lParam) {
        if (!hasFocus(hwnd))
            SetFocus(hwnd);
        int i = s.top + GET_Y_LPARAM(lParam) / std::max(1, itemHeight());
        if (!s.list.valid(i))
            return 0;
        if (multi(w)) {
            s.list.items[size_t(i)].selected = !s.list.items[size_t(i)].selected;
            s.cur = i;
            redraw();
            notify(LBN_SELCHANGE);
        } else {
            setCur(i, true);
        }
        if (doubleClick)
            notify(LBN_DBLCLK);
        return 0;
    }
    LRESULT onKeyDown(WPARAM key) {
        int to = s.cur;
        switch (key) {
        case VK_UP:
            to = s.cur - 1;
            break;
        case VK_DOWN:
            to = s.cur + 1;
            break;
        case VK_PRIOR:
            to = s.cur - rows();
            break;
        case VK_NEXT:
            to = s.cur + rows();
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
        setCur(to, true);
        return 0;
    }
    LRESULT onFocus(UINT code) {
        redraw();
        notify(code);
        return 0;
    }
};

// Messages that change the items put the scroll bar right afterwards.
bool changesItems(UINT m) {
    return m >= LB_ADDSTRING && m <= LB_FINDSTRINGEXACT;
}

LRESULT dispatch(ListBox& l, UINT m, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = l.hwnd;
    ListBoxState& s = l.s;
    switch (m) {
    case WM_CREATE:
        return l.onCreate();
    case WM_SIZE:
    case WM_SETFONT: {
        LRESULT r = DefWindowProc(hwnd, m, wParam, lParam);
        l.updateScroll();
        return r;
    }
    case WM_VSCROLL:
        return l.onVScroll(wParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
        return l.added(s.list.add(reinterpret_cast<const char*>(lParam)));
    case LB_INSERTSTRING:
        return l.added(s.list.insert(int(wParam), reinterpret_cast<const char*>(lParam)));
    case LB_DELETESTRING:
        return l.onDeleteString(int(wParam));
    case LB_RESETCONTENT:
        return l.onResetContent();
    case LB_GETCOUNT:
        return s.list.count();
    case LB_GETCURSEL:
        return s.cur;
    case LB_SETCURSEL:
        return l.onSetCurSel(int(wParam));
    case LB_GETTEXT:
        return s.list.copyText(int(wParam), reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN:
        return s.list.textLength(int(wParam));
    case LB_FINDSTRING: {
        int i = s.list.findPrefix(int(wParam), reinterpret_cast<const char*>(lParam));
        return i < 0 ? LB_ERR : i;
    }
    case LB_FINDSTRINGEXACT: {
        int i = s.list.findExact(int(wParam), reinterpret_cast<const char*>(lParam));
        return i < 0 ? LB_ERR : i;
    }
    case LB_SELECTSTRING:
        return l.onSelectString(int(wParam), reinterpret_cast<const char*>(lParam));
    case LB_SETITEMDATA:
        return s.list.setData(int(wParam), DWORD_PTR(lParam)) ? 0 : LB_ERR;
    case LB_GETITEMDATA:
        return s.list.dataOf(int(wParam));
    case LB_GETSEL:
        return s.list.valid(int(wParam)) ? (s.list.items[size_t(wParam)].selected ? 1 : 0) : LB_ERR;
    case LB_SETSEL:
        return l.onSetSel(wParam != 0, int(lParam));
    case LB_GETSELCOUNT:
        return l.onGetSelCount();
    case LB_GETSELITEMS:
        return l.onGetSelItems(int(wParam), reinterpret_cast<int*>(lParam));
    case LB_GETTOPINDEX:
        return s.top;
    case LB_SETTOPINDEX:
        return l.onSetTopIndex(int(wParam));
    case LB_GETITEMRECT:
        return l.onGetItemRect(int(wParam), reinterpret_cast<RECT*>(lParam));
    case LB_SETITEMHEIGHT:
        s.itemHeight = int(LOWORD(lParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return l.itemHeight();
    case LB_SETTABSTOPS:
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return l.onLButtonDown(m == WM_LBUTTONDBLCLK, lParam);
    case WM_KEYDOWN:
        return l.onKeyDown(wParam);
    case WM_SETFOCUS:
        return l.onFocus(LBN_SETFOCUS);
    case WM_KILLFOCUS:
        return l.onFocus(LBN_KILLFOCUS);
    case WM_ENABLE:
        l.redraw();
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

} // namespace

LRESULT listBoxProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    ListBox l{hwnd, *w, listBoxState(*w)};
    LRESULT r = dispatch(l, m, wParam, lParam);
    if (changesItems(m))
        l.updateScroll();
    return r;
}

} // namespace ionwright::detail
