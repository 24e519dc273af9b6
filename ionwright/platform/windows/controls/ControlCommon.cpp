// What the standard controls share: notifications, the item list of list and combo boxes and
// how its rows are drawn, the classic look's text, and running a paint procedure.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace ionwright::detail {

// Helpers that the controls share for talking to the parent, keeping rows of text and painting.
// Both notification functions use SendMessage, so the parent's handler has finished before the
// control goes on, and both do nothing without a parent. ListItems holds the rows and their data,
// reporting a bad index by -1 or false. paintWith supplies the device context that a paint
// procedure draws on, and paintItemList, fillWith and drawText do the common drawing.
void notifyCommand(HWND control, UINT code) {
    HWND parent = GetParent(control);
    if (!parent)
        return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(control)), WORD(code)),
                reinterpret_cast<LPARAM>(control));
}

// A caller with a larger structure that begins with an NMHDR passes its address as header; the
// three common fields are filled in here. With a null header a local one is sent. The parent's
// answer is returned, or 0 without a parent.
LRESULT notifyParentNm(HWND control, UINT code, NMHDR* header) {
    HWND parent = GetParent(control);
    if (!parent)
        return 0;
    NMHDR local{};
    NMHDR* nm = header ? header : &local;
    nm->hwndFrom = control;
    nm->idFrom = UINT_PTR(GetDlgCtrlID(control));
    nm->code = code;
    return SendMessage(parent, WM_NOTIFY, WPARAM(nm->idFrom), reinterpret_cast<LPARAM>(nm));
}

// Returns a copy made under the window lock, so the caller can measure and draw the text after the
// lock is released.
std::string windowText(const Window& w) {
    std::lock_guard lock(windowLock());
    return w.text;
}

DWORD styleOf(HWND hwnd) {
    return DWORD(GetWindowLong(hwnd, GWL_STYLE));
}
bool hasFocus(HWND hwnd) {
    return GetFocus() == hwnd;
}
RECT clientOf(HWND hwnd) {
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    return r;
}

int ListItems::add(const char* text) {
    std::string t = text ? text : "";
    if (!sorted) {
        items.push_back(Item{t});
        return int(items.size()) - 1;
    }
    // upper_bound places a new row after those that compare equal ignoring case, so equal rows
    // keep their order of arrival. Adding "b" to a, B, c gives index 2.
    auto it =
        std::upper_bound(items.begin(), items.end(), t, [](const std::string& a, const Item& b) {
            return strcasecmp(a.c_str(), b.text.c_str()) < 0;
        });
    int index = int(it - items.begin());
    items.insert(it, Item{t});
    return index;
}

// Puts the row where asked even when the list is sorted. An index outside the list, such as -1,
// means append, and the index really used is returned.
int ListItems::insert(int index, const char* text) {
    if (index < 0 || index > int(items.size()))
        index = int(items.size());
    items.insert(items.begin() + index, Item{text ? text : ""});
    return index;
}

bool ListItems::remove(int index) {
    if (!valid(index))
        return false;
    items.erase(items.begin() + index);
    return true;
}

// Starts at the row after startAfter, wraps, and tries startAfter itself last: with three rows and
// startAfter 1 the order is 2, 0, 1. A negative startAfter begins at row 0. A null or empty prefix
// matches the first row tried.
int ListItems::findPrefix(int startAfter, const char* prefix) const {
    size_t n = prefix ? std::strlen(prefix) : 0;
    int count = int(items.size());
    for (int k = 1; k <= count; ++k) {
        int i = ((startAfter < 0 ? -1 : startAfter) + k) % count;
        if (strncasecmp(items[size_t(i)].text.c_str(), prefix ? prefix : "", n) == 0)
            return i;
    }
    return -1;
}

// Walks the rows in the same order as findPrefix but compares the whole text, ignoring case.
int ListItems::findExact(int startAfter, const char* text) const {
    int count = int(items.size());
    for (int k = 1; k <= count; ++k) {
        int i = ((startAfter < 0 ? -1 : startAfter) + k) % count;
        if (strcasecmp(items[size_t(i)].text.c_str(), text ? text : "") == 0)
            return i;
    }
    return -1;
}

LRESULT ListItems::textLength(int index) const {
    return valid(index) ? LRESULT(items[size_t(index)].text.size()) : -1;
}

// No buffer size is passed, so out must have room for textLength(index) + 1 bytes. A null out only
// asks for the length.
LRESULT ListItems::copyText(int index, char* out) const {
    if (!valid(index))
        return -1;
    const std::string& t = items[size_t(index)].text;
    if (out)
        std::memcpy(out, t.c_str(), t.size() + 1);
    return LRESULT(t.size());
}

LRESULT ListItems::dataOf(int index) const {
    return valid(index) ? LRESULT(items[size_t(index)].data) : -1;
}

bool ListItems::setData(int index, DWORD_PTR data) {
    if (!valid(index))
        return false;
    items[size_t(index)].data = data;
    return true;
}

void paintItemList(CDC& dc, RECT r, const ListItems& list, const ItemListLook& look,
                   HBRUSH background) {
    // Read before the loop because each row sets its own text colour; plain rows go back to this
    // one.
    COLORREF text = dc.GetTextColor();
    fillWith(dc, r, background);
    for (int i = look.top; i < list.count(); ++i) {
        int y = (i - look.top) * look.itemHeight;
        // Tests the top of the row, so a row that is only partly visible at the bottom is still
        // drawn.
        if (y >= r.bottom)
            break;
        RECT ir{r.left, y, r.right, y + look.itemHeight};
        bool selected = look.multiSelect ? list.items[size_t(i)].selected : i == look.current;
        if (selected && look.enabled) {
            dc.FillSolidRect(&ir, GetSysColor(COLOR_HIGHLIGHT));
            dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            dc.SetTextColor(look.enabled ? text : GetSysColor(COLOR_GRAYTEXT));
        }
        RECT tr = ir;
        tr.left += 2;
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(CString(list.items[size_t(i)].text), &tr,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (look.focus && i == look.current)
            dc.DrawFocusRect(&ir);
    }
}

CDC& dcOf(HDC h) {
    return *CDC::FromHandle(h);
}

void fillWith(CDC& dc, const RECT& r, HBRUSH brush) {
    if (CBrush* b = CBrush::FromHandle(brush))
        dc.FillRect(&r, b);
}

void drawText(CDC& dc, const std::string& text, RECT r, UINT format, bool enabled) {
    dc.SetBkMode(TRANSPARENT);
    CString t(text);
    if (enabled) {
        dc.DrawText(t, &r, format);
        return;
    }
    // The highlight copy, one pixel down and right, must come first so that the grey text lies
    // over it and looks embossed.
    COLORREF old = dc.SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shifted = r;
    OffsetRect(&shifted, 1, 1);
    dc.DrawText(t, &shifted, format);
    dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    dc.DrawText(t, &r, format);
    dc.SetTextColor(old);
}

void paintWith(HWND hwnd, void (*paint)(HWND, HDC)) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // Without a device context the painting is skipped, but EndPaint still closes the BeginPaint.
    if (dc)
        paint(hwnd, dc);
    EndPaint(hwnd, &ps);
}

} // namespace ionwright::detail
