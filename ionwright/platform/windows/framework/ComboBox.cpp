// CComboBox: the framework's object on a combo box; each member sends the box a message.
#include <ionwright/platform/windows/framework/ComboBox.h>

#include <string>

// Wraps a native combo box. The object adds no fields: item text, item data and selection live in
// the control, and a failed message shows up as a negative result such as CB_ERR, not as an
// exception. The CString form of GetLBText builds on GetLBTextLen and the raw form, and the
// pointer forms of item data go through the integer ones.
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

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
    // An index of -1 clears the selection; the message then answers CB_ERR although nothing
    // failed.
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
    // The search begins at the item after startAfter and wraps round to the top; -1 searches from
    // the first item.
    return int(SendMessage(CB_FINDSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CComboBox::FindStringExact(int startAfter, LPCSTR text) const {
    return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::SelectString(int startAfter, LPCSTR prefix) {
    return int(SendMessage(CB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CComboBox::GetLBText(int index, LPSTR text) const {
    // The message carries no buffer size, so text must have room for GetLBTextLen(index)
    // characters and a terminator.
    return int(SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
void CComboBox::GetLBText(int index, CString& text) const {
    int n = GetLBTextLen(index);
    // A bad index gives CB_ERR, and a negative length must not reach the buffer size below.
    if (n < 0) {
        text.Empty();
        return;
    }
    std::string buf(size_t(n) + 1, '\0');
    GetLBText(index, buf.data());
    // Cuts off the terminator that the extra byte made room for.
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
    // Start travels in the low word and end in the high word, so each keeps only 16 bits; -1
    // becomes 0xFFFF.
    return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(WORD(start), WORD(end))));
}
DWORD CComboBox::GetEditSel() const {
    return DWORD(SendMessage(CB_GETEDITSEL));
}
int CComboBox::SetItemHeight(int index, UINT height) {
    // Index -1 addresses the selection field instead of a list item.
    return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(index), LPARAM(height)));
}
int CComboBox::GetItemHeight(int index) const {
    return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(index)));
}
int CComboBox::SetExtendedUI(BOOL extended) {
    return int(SendMessage(CB_SETEXTENDEDUI, WPARAM(extended)));
}
