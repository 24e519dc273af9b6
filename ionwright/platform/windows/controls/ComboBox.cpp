// The combo box class: drop-down lists and drop-downs with an edit, their items and selection,
// the keys and the mouse, and how the box looks; and the open list (ComboLBox), a popup window
// of its own below the box that holds the mouse until an item is chosen.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>
#include <ionwright/platform/windows/core/detail/Surface.h>

#include <algorithm>
#include <cstring>

namespace ionwright::detail {

namespace {

// The edit's child id; onCommand knows the edit by its handle instead.
constexpr int kComboEditId = 1001;

// cur is the chosen item and hot the one highlighted while the list is open; closing with
// acceptance copies hot to cur. dropDown sets dropped and popup together and closeUp clears both.
// An index of -1 means no item.
struct ComboState : ControlState {
    ListItems list;
    int cur = -1;
    int hot = -1; // highlighted item in the open list
    bool dropped = false;
    HWND popup = nullptr; // the open list
    HWND edit = nullptr;  // CBS_DROPDOWN's edit
    int droppedHeight = 100;
    // Zero means no height was set, and itemHeightOf then takes it from the font.
    int itemHeight = 0;
    bool extendedUI = false;
    int top = 0; // first item shown in the open list
};

ComboState& comboState(Window& w) {
    return controlState<ComboState>(w);
}

int comboItemHeight(HWND hwnd) {
    return std::max(fontHeight(hwnd) + 2, 13);
}

int itemHeightOf(HWND combo, const ComboState& s) {
    return s.itemHeight ? s.itemHeight : comboItemHeight(combo);
}

UINT kind(const Window& w) {
    // The low two bits hold the combo's kind, so it is compared with CBS_SIMPLE, CBS_DROPDOWN and
    // CBS_DROPDOWNLIST as a value, not tested bit by bit.
    return w.style & 3;
}

// As many whole items as fit the dropped height, but no more than there are, and at least one so
// an empty list still has a row. A height of 100 with items of 18 gives 98 / 18 = 5; with three
// items in the list it gives 3.
int visibleItems(const ComboState& s, int itemHeight) {
    int n = std::max(1, (s.droppedHeight - 2) / std::max(1, itemHeight));
    return std::max(1, std::min(n, std::max(1, s.list.count())));
}

// The text of the selected item, empty when there is none. It does not reflect what was typed in
// an edit.
std::string currentText(const ComboState& s) {
    return s.list.valid(s.cur) ? s.list.items[size_t(s.cur)].text : std::string();
}

// Painting.

void paintComboBox(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = comboState(*w);
    DWORD style = styleOf(hwnd);
    bool enabled = !(style & WS_DISABLED);
    RECT r = clientOf(hwnd);
    HBRUSH bg = controlColor(hwnd, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, hdc);
    RECT field = r;
    fillWith(dc, field, bg);
    // BF_ADJUST shrinks field to the inside of the edge, and the arrow and the text are placed
    // from that.
    dc.DrawEdge(&field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RECT arrow{field.right - 16, field.top, field.right, field.bottom};
    drawPushFace(dc, arrow, s.dropped, false, true);
    drawArrow(dc, (arrow.left + arrow.right) / 2 + (s.dropped ? 1 : 0),
              (arrow.top + arrow.bottom) / 2 + (s.dropped ? 1 : 0), 1, enabled);
    if (s.edit)
        return; // the edit draws the text
    RECT tr{field.left + 1, field.top + 1, arrow.left - 1, field.bottom - 1};
    // While the list is open the highlight belongs to its items, so the box drops its own.
    bool focus = hasFocus(hwnd) && !s.dropped;
    if (focus) {
        dc.FillSolidRect(&tr, GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    RECT text_r = tr;
    text_r.left += 2;
    drawText(dc, currentText(s), text_r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
             enabled);
    if (focus)
        dc.DrawFocusRect(&tr);
}

// The open list draws the box's items in the box's font and colours.
void paintComboList(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    // dropDown stores the box's handle here; the list has no state of its own and draws from the
    // box's.
    HWND combo = reinterpret_cast<HWND>(w->userData);
    auto cw = findWindow(combo);
    if (!cw)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = comboState(*cw);
    ItemListLook look;
    look.top = s.top;
    // The highlight follows hot, not cur, so moving the mouse shows before anything is chosen.
    look.current = s.hot;
    look.itemHeight = itemHeightOf(combo, s);
    selectWindowFont(combo, dc);
    look.enabled = !(styleOf(combo) & WS_DISABLED);
    HBRUSH bg = controlColor(combo, WM_CTLCOLORLISTBOX, hdc);
    paintItemList(dc, clientOf(hwnd), s.list, look, bg);
}

// The messages of the box.

struct Combo {
    // A short-lived view of the box, built for each message by both window procedures; lasting
    // state is in s.
    HWND hwnd;
    Window& w;
    ComboState& s;

    void redraw() { invalidateWindow(w, nullptr, true, false, false); }

    // Brings the edit and the box in line with cur, selecting all of the edit's text. It sends no
    // selection notice; callers that need one send it themselves.
    void showSelection() {
        if (s.edit) {
            SetWindowText(s.edit, currentText(s).c_str());
            SendMessage(s.edit, EM_SETSEL, 0, -1);
        }
        redraw();
    }

    void dropDown() {
        if (s.dropped || s.list.count() < 0)
            return;
        // Comes before anything is measured, so a parent that fills the list in answer gets a
        // popup of the right size. The parent may also destroy the box, hence the check after it.
        notifyCommand(hwnd, CBN_DROPDOWN);
        if (!IsWindow(hwnd))
            return;
        int ih = itemHeightOf(hwnd, s);
        int n = visibleItems(s, ih);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // The list hangs from the box's lower edge at the same width. Its height is the rows plus
        // 2 for the border: five items of 18 give 92.
        HWND popup = CreateWindowEx(WS_EX_TOOLWINDOW, "ComboLBox", "", WS_POPUP | WS_BORDER,
                                    wr.left, wr.bottom, wr.right - wr.left, n * ih + 2, hwnd,
                                    nullptr, nullptr, nullptr);
        if (!popup)
            return;
        s.popup = popup;
        s.dropped = true;
        s.hot = s.cur;
        // Scrolls so that the selection is in view. With item 7 selected, 5 rows and 10 items, top
        // is 3 and the list shows 3 to 7; with no selection the result is negative and clamps to
        // 0.
        s.top = std::clamp(s.cur - n + 1, 0, std::max(0, s.list.count() - n));
        if (auto pw = findWindow(popup)) {
            std::lock_guard lock(windowLock());
            // Stored before the list is shown, since its painting and mouse handling find the box
            // through it.
            pw->userData = reinterpret_cast<LONG_PTR>(hwnd);
        }
        // Shown without activation, so the focus stays with the box and its keys keep working.
        ShowWindow(popup, SW_SHOWNA);
        // With the capture held, a press outside the list also arrives there and can close it.
        SetCapture(popup);
        redraw();
    }

    // Closes the list and reports the outcome. With cur at 2 and hot at 4, accepting sets cur to 4
    // and sends CBN_SELCHANGE, CBN_SELENDOK and CBN_CLOSEUP; cancelling keeps 2 and sends
    // CBN_SELENDCANCEL and CBN_CLOSEUP.
    void closeUp(bool accept) {
        if (!s.dropped)
            return;
        // Both fields are cleared before the capture and the window are let go. Those steps can
        // send messages back to the list, and with popup null onCaptureChanged does not close a
        // second time.
        s.dropped = false;
        HWND popup = s.popup;
        s.popup = nullptr;
        if (GetCapture() == popup)
            ReleaseCapture();
        if (popup)
            DestroyWindow(popup);
        redraw();
        if (accept && s.hot >= 0 && s.hot != s.cur) {
            s.cur = s.hot;
            showSelection();
            notifyCommand(hwnd, CBN_SELCHANGE);
        }
        // The parent may destroy the box while handling a notification, so its handle is tested
        // before each further one.
        if (!IsWindow(hwnd))
            return;
        notifyCommand(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
        if (IsWindow(hwnd))
            notifyCommand(hwnd, CBN_CLOSEUP);
    }

    void select(int index, bool notify) {
        // The list must not be empty, as std::clamp needs a lower bound no greater than the upper;
        // callers check the count or pass an index just found. Going up from item 0 asks for -1,
        // becomes 0, and ends at the next test without a notification.
        index = std::clamp(index, 0, s.list.count() - 1);
        if (index == s.cur)
            return;
        s.cur = index;
        // Keeps the open list's highlight on the new selection.
        s.hot = index;
        showSelection();
        if (s.popup)
            invalidateWindow(*findWindow(s.popup), nullptr, true, false, false);
        if (notify)
            notifyCommand(hwnd, CBN_SELCHANGE);
    }

    LRESULT onCreate() {
        s.list.sorted = (w.style & CBS_SORT) != 0;
        RECT r = w.rect;
        // The height the box is created with serves the open list, so it is saved before the box
        // is cut down. With a font height of 16, a box created 100 high becomes 18 + 8 = 26 high
        // and keeps 100 for its list.
        s.droppedHeight = std::max<int>(r.bottom - r.top, 30);
        if (kind(w) != CBS_SIMPLE) {
            // The box itself is one line high; the template's height is the open list's.
            std::lock_guard lock(windowLock());
            w.rect.bottom = w.rect.top + comboItemHeight(hwnd) + 8;
        }
        if (kind(w) == CBS_DROPDOWN || kind(w) == CBS_SIMPLE) {
            // Read after the box has its final height. The edit starts at 3 and leaves 18 pixels
            // on the right for the arrow: in a client 100 wide it is 79 wide and ends at 82.
            RECT c = clientOf(hwnd);
            s.edit =
                CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3,
                               std::max<int>(0, c.right - 3 - 18), c.bottom - 6, hwnd,
                               reinterpret_cast<HMENU>(uintptr_t(kComboEditId)), nullptr, nullptr);
        }
        return 0;
    }
    // The edit's changes become the box's own notifications.
    LRESULT onCommand(WPARAM wParam, LPARAM lParam) {
        // Commands from other senders are ignored, as is anything the edit sends while it is still
        // being created.
        if (!s.edit || reinterpret_cast<HWND>(lParam) != s.edit)
            return 0;
        switch (HIWORD(wParam)) {
        case EN_CHANGE:
            notifyCommand(hwnd, CBN_EDITCHANGE);
            break;
        case EN_UPDATE:
            notifyCommand(hwnd, CBN_EDITUPDATE);
            break;
        case EN_SETFOCUS:
            notifyCommand(hwnd, CBN_SETFOCUS);
            break;
        case EN_KILLFOCUS:
            // Focus passing from the edit to the box stays within the control, so neither the list
            // closes nor the parent is told.
            if (GetFocus() != hwnd) {
                closeUp(false);
                notifyCommand(hwnd, CBN_KILLFOCUS);
            }
            break;
        default:
            break;
        }
        return 0;
    }
    LRESULT onSetText(LPARAM lParam) {
        const char* t = reinterpret_cast<const char*>(lParam);
        // With an edit, text goes straight to it and cur is left alone. Without one, the text must
        // match an item exactly, which is then selected with no notification.
        if (s.edit)
            return SendMessage(s.edit, WM_SETTEXT, 0, lParam);
        int i = s.list.findExact(-1, t ? t : "");
        if (i < 0)
            return CB_ERR;
        select(i, false);
        return TRUE;
    }
    LRESULT onGetText(WPARAM wParam, LPARAM lParam) {
        if (s.edit)
            return SendMessage(s.edit, WM_GETTEXT, wParam, lParam);
        return copyText(currentText(s), wParam, lParam);
    }
    LRESULT onGetTextLength() {
        if (s.edit)
            return SendMessage(s.edit, WM_GETTEXTLENGTH, 0, 0);
        return s.list.valid(s.cur) ? LRESULT(s.list.items[size_t(s.cur)].text.size()) : 0;
    }
    // An item added at or before the selection moves it down.
    LRESULT added(int i) {
        // With item 2 selected, an insertion at 2 makes it 3, while one at 3 leaves it; the same
        // item stays selected.
        if (s.cur >= i && s.cur >= 0)
            ++s.cur;
        return i;
    }
    LRESULT onDeleteString(int i) {
        if (!s.list.remove(i))
            return CB_ERR;
        // Deleting the selected item leaves nothing selected and empties the shown text. Deleting
        // an earlier one shifts the index only: 4 becomes 3 when item 1 goes, and the text is
        // unchanged, so nothing is redrawn.
        if (s.cur == i) {
            s.cur = -1;
            showSelection();
        } else if (s.cur > i) {
            --s.cur;
        }
        return s.list.count();
    }
    LRESULT onResetContent() {
        s.list.items.clear();
        s.cur = -1;
        // With cur at -1 this also empties the edit.
        showSelection();
        return CB_OKAY;
    }
    LRESULT onSetCurSel(int i) {
        // An index out of range, -1 included, clears the selection. CB_ERR comes back even when
        // clearing was the purpose.
        if (!s.list.valid(i)) {
            s.cur = -1;
            showSelection();
            return CB_ERR;
        }
        s.cur = i;
        s.hot = i;
        // A selection made by message sends no CBN_SELCHANGE; that is kept for the user's own
        // choices.
        showSelection();
        return i;
    }
    LRESULT onSelectString(int startAfter, const char* prefix) {
        int i = s.list.findPrefix(startAfter, prefix);
        // When nothing matches, the present selection stays.
        if (i < 0)
            return CB_ERR;
        s.cur = i;
        s.hot = i;
        showSelection();
        return i;
    }
    LRESULT onShowDropDown(bool show) {
        if (show)
            dropDown();
        else
            closeUp(false);
        return TRUE;
    }
    LRESULT onGetDroppedControlRect(RECT* r) const {
        if (r) {
            GetWindowRect(hwnd, r);
            // Measured from the top of the box, not its bottom: a box at 50 with a dropped height
            // of 100 gives 150.
            r->bottom = r->top + s.droppedHeight;
        }
        return CB_OKAY;
    }
    LRESULT onLButtonDown(LPARAM lParam) {
        if (s.edit && kind(w) == CBS_DROPDOWN) {
            // Only the arrow opens a drop-down with an edit.
            RECT c = clientOf(hwnd);
            if (GET_X_LPARAM(lParam) < c.right - 18) {
                SetFocus(s.edit);
                return 0;
            }
        }
        // The focus is taken before the list opens. In a box without an edit, CBN_SETFOCUS
        // therefore reaches the parent ahead of CBN_DROPDOWN.
        if (s.edit)
            SetFocus(s.edit);
        else if (!hasFocus(hwnd))
            SetFocus(hwnd);
        if (s.dropped)
            closeUp(false);
        else
            dropDown();
        return 0;
    }
    LRESULT onKeyDown(WPARAM key) {
        switch (key) {
        case VK_F4:
            if (s.dropped)
                closeUp(true);
            else
                dropDown();
            return 0;
        // Arrow keys select at once, even with the list open, and tell the parent. As select moves
        // hot as well, an Enter right after finds nothing new and sends no second CBN_SELCHANGE.
        // With nothing selected, either direction starts at item 0.
        case VK_UP:
        case VK_LEFT:
            if (s.list.count())
                select(s.cur < 0 ? 0 : s.cur - 1, true);
            return 0;
        case VK_DOWN:
        case VK_RIGHT:
            // GetKeyState is negative while the key is held, so this is Alt with the arrow.
            if (GetKeyState(VK_MENU) < 0 && !s.dropped) {
                dropDown();
                return 0;
            }
            if (s.list.count())
                select(s.cur < 0 ? 0 : s.cur + 1, true);
            return 0;
        case VK_HOME:
            // The count test keeps an empty list away from select, whose clamp needs at least one
            // item.
            if (s.list.count())
                select(0, true);
            return 0;
        case VK_END:
            if (s.list.count())
                select(s.list.count() - 1, true);
            return 0;
        case VK_RETURN:
            if (s.dropped)
                closeUp(true);
            return 0;
        case VK_ESCAPE:
            if (s.dropped)
                closeUp(false);
            return 0;
        default:
            return 0;
        }
    }
    // A typed character selects the next item starting with it.
    LRESULT onChar(WPARAM ch) {
        // Codes below 32 are control characters, such as Enter and Escape, which onKeyDown deals
        // with. With an edit, typing belongs to the edit.
        if (!s.edit && ch >= 32) {
            char prefix[2] = {char(ch), 0};
            // Searching on from cur lets the same letter, typed again, move to the next match.
            int i = s.list.findPrefix(s.cur, prefix);
            if (i >= 0)
                select(i, true);
        }
        return 0;
    }
    LRESULT onSetFocus() {
        // With an edit the focus is handed on without a notice; the edit's EN_SETFOCUS then
        // becomes the one CBN_SETFOCUS.
        if (s.edit) {
            SetFocus(s.edit);
            return 0;
        }
        redraw();
        notifyCommand(hwnd, CBN_SETFOCUS);
        return 0;
    }
    LRESULT onKillFocus(HWND to) {
        // Handing the focus to the edit is not a loss for the control as a whole.
        if (s.edit && to == s.edit)
            return 0;
        // The closing notices go out before CBN_KILLFOCUS, and their handlers may destroy the box,
        // hence the test below.
        closeUp(false);
        redraw();
        if (IsWindow(hwnd))
            notifyCommand(hwnd, CBN_KILLFOCUS);
        return 0;
    }
    LRESULT onEnable(BOOL on) {
        if (s.edit)
            EnableWindow(s.edit, on);
        redraw();
        return 0;
    }
    LRESULT onDestroy() {
        // The list is a popup and not a child of the box, so it is destroyed here explicitly.
        if (s.popup)
            DestroyWindow(s.popup);
        s.popup = nullptr;
        return 0;
    }
};

// The messages of the open list.

struct ComboList {
    HWND hwnd;
    Window& w;
    // Gives the list the box's state and its closeUp, so a choice made by mouse ends the same way
    // as one made by key.
    Combo combo;

    // The item under a point, -1 for none, -2 outside the list.
    int itemAt(LPARAM l) const {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        RECT c = clientOf(hwnd);
        // The capture brings in points from outside the list, with negative coordinates above it
        // or to its left.
        if (p.x < 0 || p.y < 0 || p.x >= c.right || p.y >= c.bottom)
            return -2;
        // Whole rows below the top edge are added to the first item shown: with top 3, items of 18
        // and y at 40, this is 3 + 2 = 5.
        int i = combo.s.top + p.y / std::max(1, itemHeightOf(combo.hwnd, combo.s));
        return combo.s.list.valid(i) ? i : -1;
    }
    LRESULT onMouseMove(LPARAM lParam) {
        int i = itemAt(lParam);
        // Off the items the last highlight stays.
        if (i >= 0 && i != combo.s.hot) {
            combo.s.hot = i;
            invalidateWindow(w, nullptr, true, false, false);
        }
        return 0;
    }
    LRESULT onLButtonDown(LPARAM lParam) {
        // A press on an item does nothing yet; the choice falls at the release.
        if (itemAt(lParam) == -2)
            combo.closeUp(false); // clicked away
        return 0;
    }
    LRESULT onLButtonUp(LPARAM lParam) {
        int i = itemAt(lParam);
        // A release outside the items leaves the list open. The click on the box that opened it
        // ends this way, since the list already has the capture by then.
        if (i >= 0) {
            combo.s.hot = i;
            combo.closeUp(true);
        }
        return 0;
    }
    LRESULT onCaptureChanged(HWND to) {
        // Handles capture taken by another window. When closeUp itself let it go, popup is already
        // null and this does nothing.
        if (combo.s.popup == hwnd && to != hwnd)
            combo.closeUp(false);
        return 0;
    }
};

} // namespace

LRESULT comboBoxProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    Combo c{hwnd, *w, comboState(*w)};
    auto& s = c.s;
    switch (m) {
    case WM_NCCREATE:
        // The scroll-bar styles belong to the open list, not to the box.
        {
            std::lock_guard lock(windowLock());
            w->style &= ~(WS_VSCROLL | WS_HSCROLL);
        }
        return DefWindowProc(hwnd, m, wParam, lParam);
    case WM_CREATE:
        return c.onCreate();
    case WM_SETFONT:
        // The edit is a window of its own, so it must be given the font as well.
        if (s.edit)
            SendMessage(s.edit, WM_SETFONT, wParam, lParam);
        return DefWindowProc(hwnd, m, wParam, lParam);
    case WM_GETDLGCODE:
        // Claims the arrow keys and characters, which a dialog would otherwise use for moving
        // between controls.
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_COMMAND:
        return c.onCommand(wParam, lParam);
    case WM_SETTEXT:
        return c.onSetText(lParam);
    case WM_GETTEXT:
        return c.onGetText(wParam, lParam);
    case WM_GETTEXTLENGTH:
        return c.onGetTextLength();
    case CB_ADDSTRING:
        return c.added(s.list.add(reinterpret_cast<const char*>(lParam)));
    case CB_INSERTSTRING:
        return c.added(s.list.insert(int(wParam), reinterpret_cast<const char*>(lParam)));
    case CB_DELETESTRING:
        return c.onDeleteString(int(wParam));
    case CB_RESETCONTENT:
        return c.onResetContent();
    case CB_GETCOUNT:
        return s.list.count();
    case CB_GETCURSEL:
        return s.cur;
    case CB_SETCURSEL:
        return c.onSetCurSel(int(wParam));
    case CB_GETLBTEXT:
        return s.list.copyText(int(wParam), reinterpret_cast<char*>(lParam));
    case CB_GETLBTEXTLEN:
        return s.list.textLength(int(wParam));
    case CB_FINDSTRING: {
        int i = s.list.findPrefix(int(wParam), reinterpret_cast<const char*>(lParam));
        return i < 0 ? CB_ERR : i;
    }
    case CB_FINDSTRINGEXACT: {
        int i = s.list.findExact(int(wParam), reinterpret_cast<const char*>(lParam));
        return i < 0 ? CB_ERR : i;
    }
    case CB_SELECTSTRING:
        return c.onSelectString(int(wParam), reinterpret_cast<const char*>(lParam));
    case CB_SETITEMDATA:
        return s.list.setData(int(wParam), DWORD_PTR(lParam)) ? CB_OKAY : CB_ERR;
    case CB_GETITEMDATA:
        return s.list.dataOf(int(wParam));
    case CB_SHOWDROPDOWN:
        return c.onShowDropDown(wParam != 0);
    case CB_GETDROPPEDSTATE:
        return s.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        return c.onGetDroppedControlRect(reinterpret_cast<RECT*>(lParam));
    case CB_LIMITTEXT:
        if (s.edit)
            SendMessage(s.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_SETEDITSEL:
        if (!s.edit)
            return CB_ERR;
        // The words are read as signed, so 0xFFFF arrives as -1: a start of 0 and an end of -1
        // select all the text.
        SendMessage(s.edit, EM_SETSEL, WPARAM(short(LOWORD(lParam))),
                    LPARAM(short(HIWORD(lParam))));
        return TRUE;
    case CB_GETEDITSEL:
        if (!s.edit)
            return CB_ERR;
        return SendMessage(s.edit, EM_GETSEL, wParam, lParam);
    case CB_SETITEMHEIGHT:
        // Setting 0 returns to the height taken from the font.
        s.itemHeight = int(lParam);
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        return itemHeightOf(hwnd, s);
    case CB_SETEXTENDEDUI:
        s.extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return s.extendedUI;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return c.onLButtonDown(lParam);
    case WM_KEYDOWN:
        return c.onKeyDown(wParam);
    case WM_CHAR:
        return c.onChar(wParam);
    case WM_SETFOCUS:
        return c.onSetFocus();
    case WM_KILLFOCUS:
        return c.onKillFocus(reinterpret_cast<HWND>(wParam));
    case WM_ENABLE:
        return c.onEnable(BOOL(wParam));
    case WM_DESTROY:
        return c.onDestroy();
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintComboBox);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

LRESULT comboListProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    HWND combo = reinterpret_cast<HWND>(w->userData);
    auto cw = findWindow(combo);
    // Messages that come while the list is being created arrive before dropDown has stored the
    // box's handle, and get the default handling.
    if (!cw)
        return DefWindowProc(hwnd, m, wParam, lParam);
    ComboList list{hwnd, *w, Combo{combo, *cw, comboState(*cw)}};
    switch (m) {
    case WM_MOUSEMOVE:
        return list.onMouseMove(lParam);
    case WM_LBUTTONDOWN:
        return list.onLButtonDown(lParam);
    case WM_LBUTTONUP:
        return list.onLButtonUp(lParam);
    case WM_CAPTURECHANGED:
        return list.onCaptureChanged(reinterpret_cast<HWND>(lParam));
    case WM_MOUSEACTIVATE:
        // Clicking the list must not activate it, or the box would lose the focus and onKillFocus
        // would close the list before the choice.
        return 3; // MA_NOACTIVATE
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintComboList);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail
