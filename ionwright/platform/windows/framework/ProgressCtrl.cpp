// CProgressCtrl: the framework's object on a progress bar; each member sends the bar a message.
#include <ionwright/platform/windows/framework/ProgressCtrl.h>

// Drives a progress bar by turning calls into PBM_ messages and casting the replies back. Nothing
// is cached on this side, so position, range and step live in the window, and Create has to make
// it before the other calls mean anything.
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

CProgressCtrl::CProgressCtrl() = default;
CProgressCtrl::~CProgressCtrl() = default;
BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("msctls_progress32", "", style, rect, parent, id);
}
// Both limits share one LPARAM as 16-bit halves, so -1 travels as 0xFFFF. Limits outside the range
// of short need SetRange32.
void CProgressCtrl::SetRange(short lower, short upper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(WORD(lower), WORD(upper)));
}
void CProgressCtrl::SetRange32(int lower, int upper) {
    SendMessage(PBM_SETRANGE32, WPARAM(lower), LPARAM(upper));
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
    // TRUE asks for the lower limit and FALSE for the upper one.
    lower = int(SendMessage(PBM_GETRANGE, TRUE));
    upper = int(SendMessage(PBM_GETRANGE, FALSE));
}
int CProgressCtrl::GetPos() const {
    return int(SendMessage(PBM_GETPOS));
}
int CProgressCtrl::SetPos(int pos) {
    return int(SendMessage(PBM_SETPOS, WPARAM(pos)));
}
int CProgressCtrl::OffsetPos(int delta) {
    return int(SendMessage(PBM_DELTAPOS, WPARAM(delta)));
}
int CProgressCtrl::SetStep(int step) {
    return int(SendMessage(PBM_SETSTEP, WPARAM(step)));
}
int CProgressCtrl::StepIt() {
    return int(SendMessage(PBM_STEPIT));
}
COLORREF CProgressCtrl::SetBarColor(COLORREF color) {
    return COLORREF(SendMessage(PBM_SETBARCOLOR, 0, LPARAM(color)));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF color) {
    return COLORREF(SendMessage(PBM_SETBKCOLOR, 0, LPARAM(color)));
}
