// The tab control class: one row of tabs with text; the selection changes by click or arrow
// keys with TCN_SELCHANGING (which the parent may refuse) and TCN_SELCHANGE. The selected tab
// is drawn raised above the others.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>

namespace ionwright::detail {

namespace {

// Each window's tabs live in a TabState record, and tabControlProc turns every message into a call
// on a short-lived Tab built around that record. No tab position is stored: tabItemRect recomputes
// it from the text, padding and styles, and painting, hit testing and TCM_GETITEMRECT share it, so
// they agree. A click or arrow key goes through selectByUser, which asks the parent, changes the
// selection and then reports it. TCM_SETCURSEL changes the selection without notifying anyone.
// Changes only request a repaint; the drawing happens in WM_PAINT.
struct TabState : ControlState {
    struct Item {
        std::string text;
        LPARAM param = 0;
        int image = -1;
        DWORD state = 0;
    };
    std::vector<Item> items;
    int cur = -1;
    // Set by a user selection or TCM_SETCURFOCUS. While it is negative, TCM_GETCURFOCUS answers
    // with the selected tab instead.
    int focus = -1;
    // A zero height means the height is taken from the font. The width counts only with the
    // fixed-width or owner-draw styles.
    SIZE itemSize{0, 0};
    SIZE padding{6, 3};
    // Negative stands for the built-in minimum of 42 pixels; zero or more replaces it.
    int minWidth = -1;
};

TabState& tabState(Window& w) {
    return controlState<TabState>(w);
}

// An explicit item height wins. Otherwise a 13 pixel font with padding 3 gives 13 + 6 + 1 = 20,
// and small fonts never go below 18.
int tabRowHeight(HWND hwnd, const TabState& s) {
    if (s.itemSize.cy > 0)
        return s.itemSize.cy;
    return std::max(fontHeight(hwnd) + 2 * int(s.padding.cy) + 1, 18);
}

// Adds up the widths of the tabs before the index, so the cost grows with the tab's position. The
// row starts at 2, 2 to leave room for the selected tab, which is drawn 2 pixels larger to the
// left, right and top. An index with no tab gives an empty rectangle.
RECT tabItemRect(HWND hwnd, const TabState& s, int index) {
    bool fixed = (styleOf(hwnd) & (TCS_FIXEDWIDTH | TCS_OWNERDRAWFIXED)) != 0;
    int h = tabRowHeight(hwnd, s);
    int x = 2;
    for (int i = 0; i < int(s.items.size()); ++i) {
        int w;
        if (fixed && s.itemSize.cx > 0) {
            w = s.itemSize.cx;
        } else {
            // Text 30 wide with padding 6 gives 30 + 12 + 2 = 44, so the next tab starts at 46.
            // Text 20 wide gives 34, which the default minimum raises to 42.
            w = measureText(hwnd, s.items[size_t(i)].text).cx + 2 * int(s.padding.cx) + 2;
            w = std::max(w, s.minWidth >= 0 ? s.minWidth : 42);
        }
        if (i == index)
            return RECT{x, 2, x + w, 2 + h};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}

// Serves both insertion and change: fields outside the mask keep their value, which for a new item
// is the default.
void fillItem(TabState::Item& item, const TCITEM* in) {
    if (!in)
        return;
    // LPSTR_TEXTCALLBACK is a marker value and no readable string, so it must be ruled out before
    // the text is copied.
    if ((in->mask & TCIF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACK)
        item.text = in->pszText;
    if (in->mask & TCIF_PARAM)
        item.param = in->lParam;
    if (in->mask & TCIF_IMAGE)
        item.image = in->iImage;
    // Replaces only the bits in the state mask: state 1 with mask 2 and new state 2 becomes 3.
    if (in->mask & TCIF_STATE)
        item.state = (item.state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
}

// Painting.

void paintTab(HWND hwnd, CDC& dc, const TabState& s, int i, bool selected, bool enabled) {
    RECT t = tabItemRect(hwnd, s, i);
    // The extra pixel at the bottom covers the first row of the body's raised edge, so the
    // selected tab and the body look joined.
    if (selected) {
        t.left -= 2;
        t.right += 2;
        t.top -= 2;
        t.bottom += 1;
    }
    dc.FillSolidRect(t.left + 1, t.top + 1, t.right - t.left - 2, t.bottom - t.top - 1,
                     GetSysColor(COLOR_BTNFACE));
    // Light comes from the left and top, shadow lies on the right. The lines stop short of the
    // corners, which single pixels round off, and the bottom stays open.
    dc.FillSolidRect(t.left, t.top + 2, 1, t.bottom - t.top - 2, GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.SetPixel(t.left + 1, t.top + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.FillSolidRect(t.left + 2, t.top, t.right - t.left - 4, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.FillSolidRect(t.right - 2, t.top + 1, 1, t.bottom - t.top - 1, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(t.right - 1, t.top + 2, 1, t.bottom - t.top - 2,
                     GetSysColor(COLOR_3DDKSHADOW));
    dc.SetPixel(t.right - 2, t.top + 1, GetSysColor(COLOR_3DDKSHADOW));
    RECT tr = t;
    if (selected)
        OffsetRect(&tr, 0, -1);
    drawText(dc, s.items[size_t(i)].text, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    if (selected && hasFocus(hwnd)) {
        RECT fr = tr;
        InflateRect(&fr, -3, -3);
        dc.DrawFocusRect(&fr);
    }
}

// Must cover the whole client area, because WM_ERASEBKGND does nothing for this class.
void paintTabControl(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = tabState(*w);
    RECT r = clientOf(hwnd);
    fillWith(dc, r, controlColor(hwnd, WM_CTLCOLORDLG, hdc));
    int h = s.items.empty() ? 0 : tabRowHeight(hwnd, s);
    // With a row height of 20 the body starts at 22, right under the tabs. Without tabs it takes
    // the whole client area.
    RECT body{r.left, s.items.empty() ? r.top : r.top + 2 + h, r.right, r.bottom};
    dc.DrawEdge(&body, EDGE_RAISED, BF_RECT);
    bool enabled = !(styleOf(hwnd) & WS_DISABLED);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    // The selected tab last, over its neighbours.
    for (int i = 0; i < int(s.items.size()); ++i)
        if (i != s.cur)
            paintTab(hwnd, dc, s, i, false, enabled);
    // The selection can be -1, for example after the selected tab was deleted; then no tab is
    // raised.
    if (s.cur >= 0 && s.cur < int(s.items.size()))
        paintTab(hwnd, dc, s, s.cur, true, enabled);
}

// The messages.

struct Tab {
    // These members are valid for one message only. Anything that must last belongs in TabState.
    HWND hwnd;
    Window& w;
    TabState& s;

    void redraw() { invalidateWindow(w, nullptr, true, false, false); }
    bool valid(int i) const { return i >= 0 && i < int(s.items.size()); }

    // An index outside the row is ignored, so arrow keys stop at both ends, and choosing the
    // current tab again sends nothing.
    void selectByUser(int index) {
        if (!valid(index) || index == s.cur)
            return;
        // The selection is still the old one here, so a parent that asks for it in its handler can
        // save the page being left.
        if (notifyParentNm(hwnd, TCN_SELCHANGING))
            return; // the parent keeps the old tab
        // The parent's handler may have destroyed the control, and then its state must not be
        // touched.
        if (!IsWindow(hwnd))
            return;
        // Stored before TCN_SELCHANGE goes out, so the handler reads the new tab.
        s.cur = index;
        s.focus = index;
        redraw();
        notifyParentNm(hwnd, TCN_SELCHANGE);
    }

    LRESULT onInsertItem(int at, const TCITEM* in) {
        // Positions past the end append: 99 with three tabs becomes 3.
        int i = std::clamp(at, 0, int(s.items.size()));
        TabState::Item item;
        fillItem(item, in);
        s.items.insert(s.items.begin() + i, item);
        // With nothing selected, tab 0 becomes current. Otherwise the selection stays on the same
        // tab: with tab 2 selected, an insertion at 1 makes it 3.
        if (s.cur < 0)
            s.cur = 0;
        else if (s.cur >= i && s.items.size() > 1)
            ++s.cur;
        redraw();
        return i;
    }
    LRESULT onDeleteItem(int i) {
        if (!valid(i))
            return FALSE;
        s.items.erase(s.items.begin() + i);
        // Deleting the selected tab leaves none selected and sends no notification. Deleting tab 1
        // while 3 is selected moves the index to 2.
        if (s.cur == i)
            s.cur = -1;
        else if (s.cur > i)
            --s.cur;
        if (s.focus >= int(s.items.size()))
            s.focus = -1;
        redraw();
        return TRUE;
    }
    LRESULT onDeleteAllItems() {
        s.items.clear();
        s.cur = s.focus = -1;
        redraw();
        return TRUE;
    }
    LRESULT onGetItem(int i, TCITEM* out) const {
        if (!out || !valid(i))
            return FALSE;
        auto& item = s.items[size_t(i)];
        if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
            // Leaves room for the final 0: a buffer of 4 gets "Too" from "Tools".
            size_t n = std::min(item.text.size(), size_t(out->cchTextMax - 1));
            std::memcpy(out->pszText, item.text.data(), n);
            out->pszText[n] = 0;
        }
        if (out->mask & TCIF_PARAM)
            out->lParam = item.param;
        if (out->mask & TCIF_IMAGE)
            out->iImage = item.image;
        if (out->mask & TCIF_STATE)
            out->dwState = item.state & out->dwStateMask;
        return TRUE;
    }
    LRESULT onSetItem(int i, const TCITEM* in) {
        if (!valid(i))
            return FALSE;
        fillItem(s.items[size_t(i)], in);
        redraw();
        return TRUE;
    }
    LRESULT onGetItemRect(int i, RECT* out) const {
        if (!valid(i) || !out)
            return FALSE;
        *out = tabItemRect(hwnd, s, i);
        return TRUE;
    }
    // Returns the previous selection, or -1 with nothing changed when there is no such tab.
    LRESULT onSetCurSel(int i) {
        int old = s.cur;
        if (!valid(i))
            return -1;
        s.cur = i;
        redraw();
        return old;
    }
    LRESULT onSetItemSize(LPARAM size) {
        LRESULT old = MAKELRESULT(WORD(s.itemSize.cx), WORD(s.itemSize.cy));
        s.itemSize = SIZE{LONG(LOWORD(size)), LONG(HIWORD(size))};
        redraw();
        return old;
    }
    LRESULT onSetPadding(LPARAM size) {
        s.padding = SIZE{LONG(LOWORD(size)), LONG(HIWORD(size))};
        redraw();
        return 0;
    }
    LRESULT onSetMinTabWidth(int width) {
        int old = s.minWidth;
        s.minWidth = width;
        return old;
    }
    // Between the window rectangle and the display area below the tabs, either way.
    LRESULT onAdjustRect(bool larger, RECT* r) const {
        if (!r)
            return 0;
        // The 2 is the gap above the row. With a row of 20, a window rectangle of 0, 0, 200, 100
        // becomes the display area 4, 26, 196, 96, and the other direction undoes exactly that.
        int h = s.items.empty() ? 0 : tabRowHeight(hwnd, s) + 2;
        if (larger) {
            r->left -= 4;
            r->right += 4;
            r->bottom += 4;
            r->top -= h + 4;
        } else {
            r->left += 4;
            r->right -= 4;
            r->bottom -= 4;
            r->top += h + 4;
        }
        return 0;
    }
    LRESULT onHitTest(TCHITTESTINFO* info) const {
        if (!info)
            return -1;
        for (int i = 0; i < int(s.items.size()); ++i) {
            RECT r = tabItemRect(hwnd, s, i);
            // Right and bottom edges are excluded, so a point on the border of two tabs belongs to
            // the right one.
            if (info->pt.x >= r.left && info->pt.x < r.right && info->pt.y >= r.top &&
                info->pt.y < r.bottom) {
                info->flags = TCHT_ONITEMLABEL;
                return i;
            }
        }
        info->flags = TCHT_NOWHERE;
        return -1;
    }
    LRESULT onLButtonDown(LPARAM lParam) {
        TCHITTESTINFO info{POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
        // Asked by message, so a subclass procedure that answers TCM_HITTEST also decides which
        // tab a click picks.
        int i = int(SendMessage(hwnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        if (i < 0)
            return 0;
        if (!(w.style & TCS_FOCUSNEVER) && !hasFocus(hwnd))
            SetFocus(hwnd);
        selectByUser(i);
        return 0;
    }
    // With nothing selected (-1), the right arrow selects tab 0 and the left arrow does nothing.
    LRESULT onKeyDown(WPARAM key) {
        if (key == VK_LEFT)
            selectByUser(s.cur - 1);
        else if (key == VK_RIGHT)
            selectByUser(s.cur + 1);
        return 0;
    }
};

} // namespace

LRESULT tabControlProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    Tab t{hwnd, *w, tabState(*w)};
    auto& s = t.s;
    switch (m) {
    case TCM_GETITEMCOUNT:
        return LRESULT(s.items.size());
    case TCM_INSERTITEM:
        return t.onInsertItem(int(wParam), reinterpret_cast<const TCITEM*>(lParam));
    case TCM_DELETEITEM:
        return t.onDeleteItem(int(wParam));
    case TCM_DELETEALLITEMS:
        return t.onDeleteAllItems();
    case TCM_GETITEM:
        return t.onGetItem(int(wParam), reinterpret_cast<TCITEM*>(lParam));
    case TCM_SETITEM:
        return t.onSetItem(int(wParam), reinterpret_cast<const TCITEM*>(lParam));
    case TCM_GETITEMRECT:
        return t.onGetItemRect(int(wParam), reinterpret_cast<RECT*>(lParam));
    case TCM_GETCURSEL:
        return s.cur;
    case TCM_SETCURSEL:
        return t.onSetCurSel(int(wParam));
    case TCM_GETCURFOCUS:
        return s.focus >= 0 ? s.focus : s.cur;
    case TCM_SETCURFOCUS:
        s.focus = int(wParam);
        t.redraw();
        return 0;
    case TCM_SETITEMSIZE:
        return t.onSetItemSize(lParam);
    case TCM_SETPADDING:
        return t.onSetPadding(lParam);
    case TCM_GETROWCOUNT:
        return 1;
    case TCM_SETMINTABWIDTH:
        return t.onSetMinTabWidth(int(lParam));
    case TCM_ADJUSTRECT:
        return t.onAdjustRect(wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TCM_HITTEST:
        return t.onHitTest(reinterpret_cast<TCHITTESTINFO*>(lParam));
    case TCM_DESELECTALL:
        return 0;
    case WM_LBUTTONDOWN:
        return t.onLButtonDown(lParam);
    case WM_KEYDOWN:
        return t.onKeyDown(wParam);
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between its controls, and
        // onKeyDown would not see them.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        // The focus rectangle and the disabled text depend on these states.
        t.redraw();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintTabControl);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail
