// Tab controls: one row of tabs with text; the selection changes by click or arrow keys with
// TCN_SELCHANGING (which the parent may refuse) and TCN_SELCHANGE.
#include <ionwright/platform/windows/framework/TabCtrl.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

namespace ionwright::detail {
TabState& tabState(Window& w) {
    return controlState<TabState>(w);
}

int tabRowHeight(HWND hwnd, const TabState& s) {
    if (s.itemSize.cy > 0)
        return s.itemSize.cy;
    return std::max(fontHeight(hwnd) + 2 * int(s.padding.cy) + 1, 18);
}

RECT tabItemRect(HWND hwnd, const TabState& s, int index) {
    bool fixed = (styleOf(hwnd) & (TCS_FIXEDWIDTH | TCS_OWNERDRAWFIXED)) != 0;
    int h = tabRowHeight(hwnd, s);
    int x = 2;
    for (int i = 0; i < int(s.items.size()); ++i) {
        int w;
        if (fixed && s.itemSize.cx > 0) {
            w = s.itemSize.cx;
        } else {
            w = measureText(hwnd, s.items[size_t(i)].text).cx + 2 * int(s.padding.cx) + 2;
            w = std::max(w, s.minWidth >= 0 ? s.minWidth : 42);
        }
        if (i == index)
            return RECT{x, 2, x + w, 2 + h};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}
} // namespace ionwright::detail

namespace {

void selectByUser(HWND hwnd, Window& w, TabState& s, int index) {
    if (index < 0 || index >= int(s.items.size()) || index == s.cur)
        return;
    if (notifyParentNm(hwnd, TCN_SELCHANGING))
        return; // the parent keeps the old tab
    if (!IsWindow(hwnd))
        return;
    s.cur = index;
    s.focus = index;
    invalidateWindow(w, nullptr, true, false, false);
    notifyParentNm(hwnd, TCN_SELCHANGE);
}

void fillItem(TabState::Item& item, const TCITEM* in) {
    if (!in)
        return;
    if ((in->mask & TCIF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACK)
        item.text = in->pszText;
    if (in->mask & TCIF_PARAM)
        item.param = in->lParam;
    if (in->mask & TCIF_IMAGE)
        item.image = in->iImage;
    if (in->mask & TCIF_STATE)
        item.state = (item.state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
}

} // namespace

namespace ionwright::detail {

LRESULT tabControlProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = tabState(*w);
    auto redraw = [&] { invalidateWindow(*w, nullptr, true, false, false); };
    switch (m) {
    case TCM_GETITEMCOUNT:
        return LRESULT(s.items.size());
    case TCM_INSERTITEM: {
        int i = std::clamp(int(wParam), 0, int(s.items.size()));
        TabState::Item item;
        fillItem(item, reinterpret_cast<const TCITEM*>(lParam));
        s.items.insert(s.items.begin() + i, item);
        if (s.cur < 0)
            s.cur = 0;
        else if (s.cur >= i && s.items.size() > 1)
            ++s.cur;
        redraw();
        return i;
    }
    case TCM_DELETEITEM: {
        int i = int(wParam);
        if (i < 0 || i >= int(s.items.size()))
            return FALSE;
        s.items.erase(s.items.begin() + i);
        if (s.cur == i)
            s.cur = -1;
        else if (s.cur > i)
            --s.cur;
        if (s.focus >= int(s.items.size()))
            s.focus = -1;
        redraw();
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s.items.clear();
        s.cur = s.focus = -1;
        redraw();
        return TRUE;
    case TCM_GETITEM: {
        int i = int(wParam);
        auto* out = reinterpret_cast<TCITEM*>(lParam);
        if (!out || i < 0 || i >= int(s.items.size()))
            return FALSE;
        auto& item = s.items[size_t(i)];
        if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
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
    case TCM_SETITEM: {
        int i = int(wParam);
        if (i < 0 || i >= int(s.items.size()))
            return FALSE;
        fillItem(s.items[size_t(i)], reinterpret_cast<const TCITEM*>(lParam));
        redraw();
        return TRUE;
    }
    case TCM_GETITEMRECT: {
        int i = int(wParam);
        if (i < 0 || i >= int(s.items.size()) || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = tabItemRect(hwnd, s, i);
        return TRUE;
    }
    case TCM_GETCURSEL:
        return s.cur;
    case TCM_SETCURSEL: {
        int old = s.cur;
        int i = int(wParam);
        if (i < 0 || i >= int(s.items.size()))
            return -1;
        s.cur = i;
        redraw();
        return old;
    }
    case TCM_GETCURFOCUS:
        return s.focus >= 0 ? s.focus : s.cur;
    case TCM_SETCURFOCUS:
        s.focus = int(wParam);
        redraw();
        return 0;
    case TCM_SETITEMSIZE: {
        LRESULT old = MAKELRESULT(WORD(s.itemSize.cx), WORD(s.itemSize.cy));
        s.itemSize = SIZE{LONG(LOWORD(lParam)), LONG(HIWORD(lParam))};
        redraw();
        return old;
    }
    case TCM_SETPADDING:
        s.padding = SIZE{LONG(LOWORD(lParam)), LONG(HIWORD(lParam))};
        redraw();
        return 0;
    case TCM_GETROWCOUNT:
        return 1;
    case TCM_SETMINTABWIDTH: {
        int old = s.minWidth;
        s.minWidth = int(lParam);
        return old;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        int h = s.items.empty() ? 0 : tabRowHeight(hwnd, s) + 2;
        if (wParam) {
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
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        for (int i = 0; i < int(s.items.size()); ++i) {
            RECT r = tabItemRect(hwnd, s, i);
            if (info->pt.x >= r.left && info->pt.x < r.right && info->pt.y >= r.top &&
                info->pt.y < r.bottom) {
                info->flags = TCHT_ONITEMLABEL;
                return i;
            }
        }
        info->flags = TCHT_NOWHERE;
        return -1;
    }
    case TCM_DESELECTALL:
        return 0;
    case WM_LBUTTONDOWN: {
        TCHITTESTINFO info{POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
        int i = int(SendMessage(hwnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        if (i < 0)
            return 0;
        if (!(w->style & TCS_FOCUSNEVER) && !hasFocus(hwnd))
            SetFocus(hwnd);
        selectByUser(hwnd, *w, s, i);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT)
            selectByUser(hwnd, *w, s, s.cur - 1);
        else if (wParam == VK_RIGHT)
            selectByUser(hwnd, *w, s, s.cur + 1);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        redraw();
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

CTabCtrl::CTabCtrl() = default;
CTabCtrl::~CTabCtrl() = default;
BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SysTabControl32", "", style, rect, parent, id);
}
int CTabCtrl::GetItemCount() const {
    return int(SendMessage(TCM_GETITEMCOUNT));
}
BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
    return BOOL(SendMessage(TCM_GETITEM, WPARAM(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CTabCtrl::SetItem(int index, TCITEM* item) {
    return BOOL(SendMessage(TCM_SETITEM, WPARAM(index), reinterpret_cast<LPARAM>(item)));
}
LONG CTabCtrl::InsertItem(int index, TCITEM* item) {
    return LONG(SendMessage(TCM_INSERTITEM, WPARAM(index), reinterpret_cast<LPARAM>(item)));
}
LONG CTabCtrl::InsertItem(int index, LPCSTR text) {
    return InsertItem(TCIF_TEXT, index, text, -1, 0);
}
LONG CTabCtrl::InsertItem(int index, LPCSTR text, int image) {
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, index, text, image, 0);
}
LONG CTabCtrl::InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM lParam) {
    TCITEM item{};
    item.mask = mask;
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    item.lParam = lParam;
    return InsertItem(index, &item);
}
BOOL CTabCtrl::DeleteItem(int index) {
    return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(index)));
}
BOOL CTabCtrl::DeleteAllItems() {
    return BOOL(SendMessage(TCM_DELETEALLITEMS));
}
BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const {
    return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect)));
}
int CTabCtrl::GetCurSel() const {
    return int(SendMessage(TCM_GETCURSEL));
}
int CTabCtrl::SetCurSel(int index) {
    return int(SendMessage(TCM_SETCURSEL, WPARAM(index)));
}
int CTabCtrl::GetCurFocus() const {
    return int(SendMessage(TCM_GETCURFOCUS));
}
void CTabCtrl::SetCurFocus(int index) {
    SendMessage(TCM_SETCURFOCUS, WPARAM(index));
}
CSize CTabCtrl::SetItemSize(CSize size) {
    LRESULT old = SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(WORD(size.cx), WORD(size.cy)));
    return CSize(LOWORD(uintptr_t(old)), HIWORD(uintptr_t(old)));
}
void CTabCtrl::SetPadding(CSize size) {
    SendMessage(TCM_SETPADDING, 0, MAKELPARAM(WORD(size.cx), WORD(size.cy)));
}
int CTabCtrl::GetRowCount() const {
    return int(SendMessage(TCM_GETROWCOUNT));
}
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) {
    SendMessage(TCM_ADJUSTRECT, WPARAM(larger), reinterpret_cast<LPARAM>(rect));
}
int CTabCtrl::HitTest(TCHITTESTINFO* info) const {
    return int(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
int CTabCtrl::SetMinTabWidth(int width) {
    return int(SendMessage(TCM_SETMINTABWIDTH, 0, LPARAM(width)));
}
void CTabCtrl::DeselectAll(BOOL excludeFocus) {
    SendMessage(TCM_DESELECTALL, WPARAM(excludeFocus));
}
