// CButton: the framework's object on a button; each member sends the button a message.
#include <ionwright/platform/windows/framework/Button.h>

// Wraps a native button window. The object adds no fields of its own: check state, highlight and
// image live in the control and are read or changed by sending it messages.
IMPLEMENT_DYNAMIC(CButton, CWnd)

CButton::CButton() = default;
CButton::~CButton() = default;

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", caption, style, rect, parent, id);
}
int CButton::GetCheck() const {
    return int(SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int check) {
    SendMessage(BM_SETCHECK, WPARAM(check));
}
UINT CButton::GetState() const {
    return UINT(SendMessage(BM_GETSTATE));
}
void CButton::SetState(BOOL highlight) {
    SendMessage(BM_SETSTATE, WPARAM(highlight));
}
UINT CButton::GetButtonStyle() const {
    // The low 16 bits hold the button's own styles; the high word holds general window styles such
    // as WS_CHILD.
    return GetStyle() & 0xFFFF;
}
void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    SendMessage(BM_SETSTYLE, WPARAM(style), LPARAM(redraw));
}
void CButton::Click() {
    SendMessage(BM_CLICK);
}
HICON CButton::SetIcon(HICON icon) {
    // BM_SETIMAGE answers with the handle of the previous image, null if there was none.
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, 1, reinterpret_cast<LPARAM>(icon)));
}
HICON CButton::GetIcon() const {
    return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, 1));
}
