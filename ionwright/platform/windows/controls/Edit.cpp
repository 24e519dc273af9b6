// Edit controls: text, caret and selection, typing, limits, read-only and password styles.
#include <ionwright/platform/windows/framework/Edit.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace ionwright::detail {
EditState& editState(Window& w) {
    return controlState<EditState>(w);
}
} // namespace ionwright::detail

namespace {

std::string& clipboard() {
    static std::string c;
    return c;
}

UINT limitOf(const Window& w, const EditState& s) {
    if (s.limit)
        return s.limit;
    return (w.style & ES_MULTILINE) ? 0x7FFFFFFEu : 30000u;
}

void setText(Window& w, const std::string& t) {
    std::lock_guard lock(windowLock());
    w.text = t;
}

std::string shown(const Window& w, const EditState& s) {
    std::string t = windowText(w);
    if (s.password)
        t.assign(t.size(), s.password);
    return t;
}

// Keeps the caret inside the visible part of a single-line edit.
void scrollToCaret(HWND hwnd, Window& w, EditState& s) {
    if (w.style & ES_MULTILINE)
        return;
    std::string t = shown(w, s);
    int width = clientOf(hwnd).right - 4;
    if (s.caret < s.scroll)
        s.scroll = s.caret;
    while (s.scroll < s.caret &&
           measureText(hwnd, t.substr(size_t(s.scroll), size_t(s.caret - s.scroll))).cx > width)
        ++s.scroll;
    s.scroll = std::clamp(s.scroll, 0, int(t.size()));
}

void changed(HWND hwnd, Window& w, EditState& s, bool notify) {
    scrollToCaret(hwnd, w, s);
    invalidateWindow(w, nullptr, true, false, false);
    if (notify) {
        notifyCommand(hwnd, EN_UPDATE);
        notifyCommand(hwnd, EN_CHANGE);
    }
}

// Replaces the selection; false when nothing could be inserted because of the limit.
bool replaceSelection(HWND hwnd, Window& w, EditState& s, std::string in, bool notify,
                      bool keepUndo) {
    std::string t = windowText(w);
    int a = std::clamp(s.start(), 0, int(t.size()));
    int b = std::clamp(s.end(), 0, int(t.size()));
    DWORD style = w.style;
    if (style & ES_UPPERCASE)
        for (auto& c : in)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    if (style & ES_LOWERCASE)
        for (auto& c : in)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!(style & ES_MULTILINE)) {
        // A single line keeps no line breaks: they end the pasted text.
        size_t br = in.find_first_of("\r\n");
        if (br != std::string::npos)
            in.resize(br);
    }
    size_t room =
        limitOf(w, s) > t.size() - size_t(b - a) ? limitOf(w, s) - (t.size() - size_t(b - a)) : 0;
    bool full = in.size() > room;
    if (full)
        in.resize(room);
    if (in.empty() && a == b) {
        if (full)
            notifyCommand(hwnd, EN_MAXTEXT);
        return false;
    }
    if (keepUndo) {
        s.undo = t;
        s.canUndo = true;
    }
    t.replace(size_t(a), size_t(b - a), in);
    setText(w, t);
    s.anchor = s.caret = a + int(in.size());
    s.modified = true;
    changed(hwnd, w, s, notify);
    if (full)
        notifyCommand(hwnd, EN_MAXTEXT);
    return true;
}

int charAt(HWND hwnd, Window& w, EditState& s, int x) {
    std::string t = shown(w, s);
    int pos = s.scroll;
    int left = 2;
    while (pos < int(t.size())) {
        int a = measureText(hwnd, t.substr(size_t(s.scroll), size_t(pos - s.scroll))).cx;
        int b = measureText(hwnd, t.substr(size_t(s.scroll), size_t(pos + 1 - s.scroll))).cx;
        if (x < left + (a + b) / 2)
            break;
        ++pos;
    }
    return pos;
}

std::vector<std::pair<int, int>> lines(const std::string& t) { // start, length
    std::vector<std::pair<int, int>> out;
    size_t start = 0;
    for (;;) {
        size_t br = t.find("\r\n", start);
        size_t nl = t.find('\n', start);
        size_t e = std::min(br, nl);
        if (e == std::string::npos) {
            out.emplace_back(int(start), int(t.size() - start));
            return out;
        }
        out.emplace_back(int(start), int(e - start));
        start = e + (e == br ? 2 : 1);
    }
}

int lineOf(const std::string& t, int index) {
    auto ls = lines(t);
    for (size_t i = 0; i < ls.size(); ++i)
        if (index <= ls[i].first + ls[i].second)
            return int(i);
    return int(ls.size()) - 1;
}

} // namespace

namespace ionwright::detail {

LRESULT editProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = editState(*w);
    bool readOnly = w->style & ES_READONLY;
    bool multi = w->style & ES_MULTILINE;
    switch (m) {
    case WM_CREATE:
        if (w->style & ES_PASSWORD)
            s.password = '*';
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multi && (w->style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        setText(*w, t ? t : "");
        s.anchor = s.caret = 0;
        s.scroll = 0;
        s.modified = false;
        s.canUndo = false;
        changed(hwnd, *w, s, !multi);
        return TRUE;
    }
    case WM_CHAR: {
        char ch = char(wParam);
        if (ch == 1) { // Ctrl+A
            s.anchor = 0;
            s.caret = int(windowText(*w).size());
            changed(hwnd, *w, s, false);
            return 0;
        }
        if (ch == 3)
            return SendMessage(hwnd, WM_COPY, 0, 0);
        if (ch == 22)
            return SendMessage(hwnd, WM_PASTE, 0, 0);
        if (ch == 24)
            return SendMessage(hwnd, WM_CUT, 0, 0);
        if (ch == 26)
            return SendMessage(hwnd, WM_UNDO, 0, 0);
        if (readOnly) {
            MessageBeep(0);
            return 0;
        }
        if (ch == '\b') {
            if (s.anchor == s.caret) {
                if (s.caret == 0)
                    return 0;
                s.anchor = s.caret - 1;
                std::string t = windowText(*w);
                if (s.anchor > 0 && t[size_t(s.anchor)] == '\n' && t[size_t(s.anchor - 1)] == '\r')
                    --s.anchor;
            }
            replaceSelection(hwnd, *w, s, "", true, true);
            return 0;
        }
        if (ch == '\r') {
            if (multi)
                replaceSelection(hwnd, *w, s, "\r\n", true, true);
            return 0;
        }
        if (static_cast<unsigned char>(ch) < 32 && ch != '\t')
            return 0;
        if (ch == '\t' && !multi)
            return 0;
        if ((w->style & ES_NUMBER) && !std::isdigit(static_cast<unsigned char>(ch))) {
            MessageBeep(0);
            return 0;
        }
        replaceSelection(hwnd, *w, s, std::string(1, ch), true, true);
        return 0;
    }
    case WM_KEYDOWN: {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        int len = int(windowText(*w).size());
        int to = s.caret;
        switch (wParam) {
        case VK_LEFT:
            to = (!shift && s.anchor != s.caret) ? s.start() : std::max(0, s.caret - 1);
            break;
        case VK_RIGHT:
            to = (!shift && s.anchor != s.caret) ? s.end() : std::min(len, s.caret + 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = len;
            break;
        case VK_UP:
        case VK_DOWN: {
            if (!multi)
                return 0;
            std::string t = windowText(*w);
            auto ls = lines(t);
            int li = lineOf(t, s.caret);
            int col = s.caret - ls[size_t(li)].first;
            int nl = std::clamp(li + (wParam == VK_UP ? -1 : 1), 0, int(ls.size()) - 1);
            to = ls[size_t(nl)].first + std::min(col, ls[size_t(nl)].second);
            break;
        }
        case VK_DELETE:
            if (readOnly)
                return 0;
            if (s.anchor == s.caret) {
                if (s.caret >= len)
                    return 0;
                s.anchor = s.caret + 1;
            }
            replaceSelection(hwnd, *w, s, "", true, true);
            return 0;
        default:
            return 0;
        }
        s.caret = to;
        if (!shift)
            s.anchor = to;
        changed(hwnd, *w, s, false);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!hasFocus(hwnd))
            SetFocus(hwnd);
        int at = multi ? int(windowText(*w).size()) : charAt(hwnd, *w, s, GET_X_LPARAM(lParam));
        if (m == WM_LBUTTONDBLCLK) {
            s.anchor = 0;
            s.caret = int(windowText(*w).size());
        } else {
            s.caret = at;
            if (!(wParam & MK_SHIFT))
                s.anchor = at;
            s.tracking = true;
            SetCapture(hwnd);
        }
        changed(hwnd, *w, s, false);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.tracking && !multi) {
            s.caret = charAt(hwnd, *w, s, GET_X_LPARAM(lParam));
            changed(hwnd, *w, s, false);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.tracking) {
            s.tracking = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        s.tracking = false;
        return 0;
    case WM_SETFOCUS:
        invalidateWindow(*w, nullptr, true, false, false);
        notifyCommand(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        invalidateWindow(*w, nullptr, true, false, false);
        notifyCommand(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(s.start());
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(s.end());
        return MAKELONG(WORD(s.start()), WORD(s.end()));
    case EM_SETSEL: {
        int len = int(windowText(*w).size());
        int a = int(wParam), b = int(lParam);
        if (a == -1) {
            s.anchor = s.caret; // deselect
        } else {
            if (b < 0 || b > len)
                b = len;
            a = std::clamp(a, 0, len);
            s.anchor = a;
            s.caret = b;
        }
        changed(hwnd, *w, s, false);
        return 0;
    }
    case EM_REPLACESEL: {
        const char* t = reinterpret_cast<const char*>(lParam);
        replaceSelection(hwnd, *w, s, t ? t : "", true, wParam != 0);
        return 0;
    }
    case EM_LIMITTEXT:
        s.limit = UINT(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(limitOf(*w, s));
    case EM_SETREADONLY: {
        {
            std::lock_guard lock(windowLock());
            if (wParam)
                w->style |= ES_READONLY;
            else
                w->style &= ~ES_READONLY;
        }
        invalidateWindow(*w, nullptr, true, false, false);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        s.password = char(wParam);
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    case EM_GETPASSWORDCHAR:
        return LRESULT(static_cast<unsigned char>(s.password));
    case EM_GETMODIFY:
        return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return multi ? LRESULT(lines(windowText(*w)).size()) : 1;
    case EM_LINEINDEX: {
        std::string t = windowText(*w);
        auto ls = lines(t);
        int li = int(wParam) == -1 ? lineOf(t, s.caret) : int(wParam);
        return li >= 0 && li < int(ls.size()) ? ls[size_t(li)].first : -1;
    }
    case EM_LINELENGTH: {
        std::string t = windowText(*w);
        auto ls = lines(t);
        int index = int(wParam);
        int li = index == -1 ? lineOf(t, s.caret) : lineOf(t, index);
        return ls[size_t(li)].second;
    }
    case EM_LINEFROMCHAR: {
        std::string t = windowText(*w);
        return lineOf(t, int(wParam) == -1 ? s.caret : int(wParam));
    }
    case EM_GETLINE: {
        std::string t = windowText(*w);
        auto ls = lines(t);
        char* buf = reinterpret_cast<char*>(lParam);
        if (!buf || int(wParam) < 0 || int(wParam) >= int(ls.size()))
            return 0;
        WORD max = *reinterpret_cast<WORD*>(buf);
        int n = std::min<int>(max, ls[size_t(wParam)].second);
        std::memcpy(buf, t.data() + ls[size_t(wParam)].first, size_t(n));
        return n;
    }
    case EM_CANUNDO:
        return s.canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
        if (!s.canUndo)
            return FALSE;
        std::string now = windowText(*w);
        setText(*w, s.undo);
        s.undo = now;
        s.anchor = s.caret = int(windowText(*w).size());
        changed(hwnd, *w, s, true);
        return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
        s.canUndo = false;
        return 0;
    case EM_SETMARGINS:
        return 0;
    case EM_GETRECT:
        if (lParam) {
            RECT c = clientOf(hwnd);
            *reinterpret_cast<RECT*>(lParam) =
                RECT{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
        }
        return 0;
    case WM_COPY:
        if (!s.password && s.end() > s.start())
            clipboard() = windowText(*w).substr(size_t(s.start()), size_t(s.end() - s.start()));
        return 0;
    case WM_CUT:
        SendMessage(hwnd, WM_COPY, 0, 0);
        if (!readOnly)
            replaceSelection(hwnd, *w, s, "", true, true);
        return 0;
    case WM_CLEAR:
        if (!readOnly)
            replaceSelection(hwnd, *w, s, "", true, true);
        return 0;
    case WM_PASTE:
        if (!readOnly)
            replaceSelection(hwnd, *w, s, clipboard(), true, true);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintEdit);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail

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
    return DWORD(SendMessage(EM_GETSEL));
}
void CEdit::GetSel(int& start, int& end) const {
    DWORD a = 0, b = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    start = int(a);
    end = int(b);
}
void CEdit::SetSel(DWORD selection, BOOL) {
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
    SendMessage(EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(ch)));
}
char CEdit::GetPasswordChar() const {
    return char(SendMessage(EM_GETPASSWORDCHAR));
}
int CEdit::GetLine(int index, LPSTR buffer, int maxLength) const {
    if (!buffer || maxLength < 2)
        return 0;
    *reinterpret_cast<WORD*>(buffer) = WORD(maxLength);
    return int(SendMessage(EM_GETLINE, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
}
int CEdit::LineIndex(int line) const {
    return int(SendMessage(EM_LINEINDEX, WPARAM(line)));
}
int CEdit::LineLength(int line) const {
    return int(SendMessage(EM_LINELENGTH, WPARAM(line)));
}
int CEdit::LineFromChar(int index) const {
    return int(SendMessage(EM_LINEFROMCHAR, WPARAM(index)));
}
void CEdit::SetMargins(UINT left, UINT right) {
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
