// CTabCtrl: the framework's object on a tab control; each member sends the control a message.
#include <ionwright/platform/windows/framework/TabCtrl.h>

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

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
