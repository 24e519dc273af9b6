// CEdit: the framework's object on an edit control; each member sends the edit a message.
#include <ionwright/platform/windows/framework/Edit.h>

// Wraps an edit control by turning each call into one window message and converting the arguments
// and result. No text, selection or limit is cached here, so the control stays the only holder of
// state and needs to exist before these calls mean anything.
IMPLEMENT_DYNAMIC(CEdit, CWnd)

CEdit::CEdit() = default;
CEdit::~CEdit() = default;
BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Edit", "", style, rect, parent, id);
}
BOOL CEdit::CanUndo() const {
    return BOOL(SendMessage(EM_CANUNDO));
}
int CEdit::GetLineCount() const {
    return int(SendMessage(EM_GETLINECOUNT));
}
BOOL CEdit::GetModify() const {
    return BOOL(SendMessage(EM_GETMODIFY));
}
void CEdit::SetModify(BOOL modified) {
    SendMessage(EM_SETMODIFY, WPARAM(modified));
}
void CEdit::GetRect(LPRECT rect) const {
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect));
}
DWORD CEdit::GetSel() const {
    // Start is in the low word and end in the high word, so positions above 65535 need the
    // overload with two ints.
    return DWORD(SendMessage(EM_GETSEL));
}
void CEdit::GetSel(int& start, int& end) const {
    // The edit writes 32-bit values through both pointers, hence DWORD locals.
    DWORD a = 0, b = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    start = int(a);
    end = int(b);
}
void CEdit::SetSel(DWORD selection, BOOL) {
    // The casts through short keep the sign: a high word of 0xFFFF becomes -1, so 0 and -1 select
    // the whole text.
    SendMessage(EM_SETSEL, WPARAM(short(LOWORD(selection))), LPARAM(short(HIWORD(selection))));
}
void CEdit::SetSel(int start, int end, BOOL) {
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
}
void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, WPARAM(canUndo), reinterpret_cast<LPARAM>(text));
}
void CEdit::SetLimitText(UINT max) {
    SendMessage(EM_LIMITTEXT, max);
}
void CEdit::LimitText(int chars) {
    SendMessage(EM_LIMITTEXT, WPARAM(chars));
}
UINT CEdit::GetLimitText() const {
    return UINT(SendMessage(EM_GETLIMITTEXT));
}
BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return BOOL(SendMessage(EM_SETREADONLY, WPARAM(readOnly)));
}
void CEdit::SetPasswordChar(char ch) {
    // Without the unsigned cast a character such as 0xB7 would be sign-extended to a huge value
    // instead of 183.
    SendMessage(EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(ch)));
}
char CEdit::GetPasswordChar() const {
    return char(SendMessage(EM_GETPASSWORDCHAR));
}
int CEdit::GetLine(int index, LPSTR buffer, int maxLength) const {
    // EM_GETLINE reads the capacity from the first WORD of the buffer, so two bytes are the least
    // it can work with.
    if (!buffer || maxLength < 2)
        return 0;
    *reinterpret_cast<WORD*>(buffer) = WORD(maxLength);
    return int(SendMessage(EM_GETLINE, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
}
int CEdit::LineIndex(int line) const {
    // Line -1 stands for the line with the caret.
    return int(SendMessage(EM_LINEINDEX, WPARAM(line)));
}
int CEdit::LineLength(int line) const {
    // EM_LINELENGTH takes a character index, not a line number; pass the result of LineIndex to
    // measure a given line.
    return int(SendMessage(EM_LINELENGTH, WPARAM(line)));
}
int CEdit::LineFromChar(int index) const {
    return int(SendMessage(EM_LINEFROMCHAR, WPARAM(index)));
}
void CEdit::SetMargins(UINT left, UINT right) {
    // The 3 is EC_LEFTMARGIN | EC_RIGHTMARGIN, so one message sets both, left in the low word.
    SendMessage(EM_SETMARGINS, 3, MAKELPARAM(WORD(left), WORD(right)));
}
BOOL CEdit::Undo() {
    return BOOL(SendMessage(EM_UNDO));
}
void CEdit::EmptyUndoBuffer() {
    SendMessage(EM_EMPTYUNDOBUFFER);
}
void CEdit::Clear() {
    SendMessage(WM_CLEAR);
}
void CEdit::Copy() {
    SendMessage(WM_COPY);
}
void CEdit::Cut() {
    SendMessage(WM_CUT);
}
void CEdit::Paste() {
    SendMessage(WM_PASTE);
}
