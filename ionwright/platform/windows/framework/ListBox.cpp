// CListBox: the framework's object on a list box; each member sends the list a message.
#include <ionwright/platform/windows/framework/ListBox.h>

#include <string>

IMPLEMENT_DYNAMIC(CListBox, CWnd)

CListBox::CListBox() = default;
CListBox::~CListBox() = default;
// The style comes from the caller unchanged; sorting, notifications and multiple selection depend
// on its LBS_ bits.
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
    // An index of -1 clears the selection, and the control then returns LB_ERR although nothing
    // went wrong.
    return int(SendMessage(LB_SETCURSEL, WPARAM(index)));
}
int CListBox::AddString(LPCSTR text) {
    // Returns the index the item landed on, which in a sorted list need not be the last.
    return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CListBox::InsertString(int index, LPCSTR text) {
    // Does not sort, even with LBS_SORT; an index of -1 appends.
    return int(SendMessage(LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
int CListBox::DeleteString(UINT index) {
    return int(SendMessage(LB_DELETESTRING, index));
}
void CListBox::ResetContent() {
    SendMessage(LB_RESETCONTENT);
}
int CListBox::GetText(int index, LPSTR text) const {
    // The caller's buffer must hold GetTextLen(index) + 1 characters, as the control is not told
    // its size.
    return int(SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
void CListBox::GetText(int index, CString& text) const {
    int n = GetTextLen(index);
    // LB_ERR is negative, so a bad index leaves the text empty.
    if (n < 0) {
        text.Empty();
        return;
    }
    // One extra character for the terminator the control writes: "abc" has length 3, needs a
    // buffer of 4 and is cut back to 3.
    std::string buf(size_t(n) + 1, '\0');
    GetText(index, buf.data());
    buf.resize(size_t(n));
    text = CString(buf);
}
int CListBox::GetTextLen(int index) const {
    return int(SendMessage(LB_GETTEXTLEN, WPARAM(index)));
}
int CListBox::FindString(int startAfter, LPCSTR prefix) const {
    // The search begins after startAfter and wraps round; -1 searches from the top.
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
    // LB_ERR is -1, so stored data of -1 cannot be told from a failure.
    return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index)));
}
int CListBox::GetSel(int index) const {
    return int(SendMessage(LB_GETSEL, WPARAM(index)));
}
int CListBox::SetSel(int index, BOOL select) {
    // The flag goes first and the index second, the reverse of LB_SETITEMDATA. An index of -1
    // applies to all items.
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
    // The height travels in the low word, so only 16 bits of it count.
    return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), MAKELPARAM(WORD(height), 0)));
}
int CListBox::GetItemHeight(int index) const {
    return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(index)));
}
