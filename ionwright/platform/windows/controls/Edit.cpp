// The edit class: text, caret and selection, typing and the editing keys, limits, undo, the
// clipboard, read-only, password and multi-line styles, and how the text is drawn.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ionwright::detail {

namespace {

struct EditState : ControlState {
    int anchor = 0;
    int caret = 0;
    UINT limit = 0;
    bool modified = false;
    char password = 0;
    int scroll = 0; // first character shown (single line)
    std::string undo;
    bool canUndo = false;
    bool tracking = false;
    int start() const { return std::min(anchor, caret); }
    int end() const { return std::max(anchor, caret); }
};

EditState& editState(Window& w) {
    return controlState<EditState>(w);
}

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

// Painting.

void paintEdit(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = editState(*w);
    DWORD style = styleOf(hwnd);
    bool enabled = !(style & WS_DISABLED);
    bool readOnly = style & ES_READONLY;
    HBRUSH bg =
        controlColor(hwnd, (readOnly || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, hdc);
    RECT r = clientOf(hwnd);
    fillWith(dc, r, bg);
    if (!enabled)
        dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    COLORREF text = dc.GetTextColor();
    std::string t = shown(*w, s);
    bool focus = hasFocus(hwnd);
    bool showSel = (focus || (style & ES_NOHIDESEL)) && s.start() != s.end();
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    int lh = int(tm.tmHeight);
    dc.SetBkMode(TRANSPARENT);
    auto segment = [&](int x, int y, const std::string& part, bool selected) {
        CSize ext = dc.GetTextExtent(part.c_str(), int(part.size()));
        if (selected) {
            dc.FillSolidRect(x, y, ext.cx, lh, GetSysColor(COLOR_HIGHLIGHT));
            dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            dc.SetTextColor(text);
        }
        dc.TextOut(x, y, part.c_str(), int(part.size()));
        return int(ext.cx);
    };
    if (style & ES_MULTILINE) {
        int y = 1;
        size_t start = 0;
        int caretX = -1, caretY = 0;
        for (;;) {
            size_t e = t.find('\n', start);
            std::string line =
                t.substr(start, e == std::string::npos ? std::string::npos : e - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            int x = 2;
            for (size_t i = 0; i <= line.size(); ++i) {
                int idx = int(start + i);
                if (idx == s.caret) {
                    caretX = x;
                    caretY = y;
                }
                if (i == line.size())
                    break;
                x += segment(x, y, line.substr(i, 1), showSel && idx >= s.start() && idx < s.end());
            }
            if (e == std::string::npos)
                break;
            start = e + 1;
            y += lh;
        }
        if (focus && caretX >= 0)
            dc.FillSolidRect(caretX, caretY, 1, lh, GetSysColor(COLOR_WINDOWTEXT));
        return;
    }
    int y = std::max(0, (int(r.bottom) - lh) / 2);
    std::string visible = t.substr(std::min<size_t>(size_t(s.scroll), t.size()));
    int width = dc.GetTextExtent(visible.c_str(), int(visible.size())).cx;
    int x = 2;
    if (style & ES_CENTER)
        x = std::max(2, (int(r.right) - width) / 2);
    else if (style & ES_RIGHT)
        x = std::max(2, int(r.right) - 2 - width);
    int a = std::clamp(s.start() - s.scroll, 0, int(visible.size()));
    int b = std::clamp(s.end() - s.scroll, 0, int(visible.size()));
    if (!showSel)
        a = b = 0;
    int cx = x;
    cx += segment(cx, y, visible.substr(0, size_t(a)), false);
    cx += segment(cx, y, visible.substr(size_t(a), size_t(b - a)), true);
    segment(cx, y, visible.substr(size_t(b)), false);
    if (focus && enabled) {
        int caret = std::clamp(s.caret - s.scroll, 0, int(visible.size()));
        int px = x + dc.GetTextExtent(visible.c_str(), caret).cx;
        dc.FillSolidRect(px, y, 1, lh, GetSysColor(COLOR_WINDOWTEXT));
    }
}

// The messages.

struct Edit {
    HWND hwnd;
    Window& w;
    EditState& s;
    bool readOnly;
    bool multi;

    void redraw() { invalidateWindow(w, nullptr, true, false, false); }
    int length() const { return int(windowText(w).size()); }

    // Keeps the caret inside the visible part of a single-line edit.
    void scrollToCaret() {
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

    void changed(bool notify) {
        scrollToCaret();
        redraw();
        if (notify) {
            notifyCommand(hwnd, EN_UPDATE);
            notifyCommand(hwnd, EN_CHANGE);
        }
    }

    // Replaces the selection; false when nothing could be inserted because of the limit.
    bool replaceSelection(std::string in, bool notify, bool keepUndo) {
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
        UINT limit = limitOf(w, s);
        size_t kept = t.size() - size_t(b - a);
        size_t room = limit > kept ? limit - kept : 0;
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
        changed(notify);
        if (full)
            notifyCommand(hwnd, EN_MAXTEXT);
        return true;
    }

    // The character position nearest to x in a single-line edit.
    int charAt(int x) const {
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

    LRESULT onCreate() {
        if (w.style & ES_PASSWORD)
            s.password = '*';
        return 0;
    }
    LRESULT onGetDlgCode() const {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multi && (w.style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    LRESULT onSetText(const char* t) {
        setText(w, t ? t : "");
        s.anchor = s.caret = 0;
        s.scroll = 0;
        s.modified = false;
        s.canUndo = false;
        changed(!multi);
        return TRUE;
    }
    LRESULT onBackspace() {
        if (s.anchor == s.caret) {
            if (s.caret == 0)
                return 0;
            s.anchor = s.caret - 1;
            std::string t = windowText(w);
            if (s.anchor > 0 && t[size_t(s.anchor)] == '\n' && t[size_t(s.anchor - 1)] == '\r')
                --s.anchor;
        }
        replaceSelection("", true, true);
        return 0;
    }
    LRESULT onChar(char ch) {
        switch (ch) {
        case 1: // Ctrl+A
            s.anchor = 0;
            s.caret = length();
            changed(false);
            return 0;
        case 3:
            return SendMessage(hwnd, WM_COPY, 0, 0);
        case 22:
            return SendMessage(hwnd, WM_PASTE, 0, 0);
        case 24:
            return SendMessage(hwnd, WM_CUT, 0, 0);
        case 26:
            return SendMessage(hwnd, WM_UNDO, 0, 0);
        default:
            break;
        }
        if (readOnly) {
            MessageBeep(0);
            return 0;
        }
        if (ch == '\b')
            return onBackspace();
        if (ch == '\r') {
            if (multi)
                replaceSelection("\r\n", true, true);
            return 0;
        }
        if (static_cast<unsigned char>(ch) < 32 && ch != '\t')
            return 0;
        if (ch == '\t' && !multi)
            return 0;
        if ((w.style & ES_NUMBER) && !std::isdigit(static_cast<unsigned char>(ch))) {
            MessageBeep(0);
            return 0;
        }
        replaceSelection(std::string(1, ch), true, true);
        return 0;
    }
    LRESULT onDelete(int len) {
        if (readOnly)
            return 0;
        if (s.anchor == s.caret) {
            if (s.caret >= len)
                return 0;
            s.anchor = s.caret + 1;
        }
        replaceSelection("", true, true);
        return 0;
    }
    // The caret one line up or down, in the same column where the line is long enough.
    int lineMove(bool up) const {
        std::string t = windowText(w);
        auto ls = lines(t);
        int li = lineOf(t, s.caret);
        int col = s.caret - ls[size_t(li)].first;
        int nl = std::clamp(li + (up ? -1 : 1), 0, int(ls.size()) - 1);
        return ls[size_t(nl)].first + std::min(col, ls[size_t(nl)].second);
    }
    LRESULT onKeyDown(WPARAM key) {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        int len = length();
        int to = s.caret;
        switch (key) {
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
        case VK_DOWN:
            if (!multi)
                return 0;
            to = lineMove(key == VK_UP);
            break;
        case VK_DELETE:
            return onDelete(len);
        default:
            return 0;
        }
        s.caret = to;
        if (!shift)
            s.anchor = to;
        changed(false);
        return 0;
    }
    LRESULT onLButtonDown(bool doubleClick, WPARAM wParam, LPARAM lParam) {
        if (!hasFocus(hwnd))
            SetFocus(hwnd);
        int at = multi ? length() : charAt(GET_X_LPARAM(lParam));
        if (doubleClick) {
            s.anchor = 0;
            s.caret = length();
        } else {
            s.caret = at;
            if (!(wParam & MK_SHIFT))
                s.anchor = at;
            s.tracking = true;
            SetCapture(hwnd);
        }
        changed(false);
        return 0;
    }
    LRESULT onMouseMove(LPARAM lParam) {
        if (s.tracking && !multi) {
            s.caret = charAt(GET_X_LPARAM(lParam));
            changed(false);
        }
        return 0;
    }
    LRESULT onLButtonUp() {
        if (s.tracking) {
            s.tracking = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    }
    LRESULT onFocus(UINT code) {
        redraw();
        notifyCommand(hwnd, code);
        return 0;
    }
    LRESULT onGetSel(WPARAM wParam, LPARAM lParam) const {
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(s.start());
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(s.end());
        return MAKELONG(WORD(s.start()), WORD(s.end()));
    }
    LRESULT onSetSel(int a, int b) {
        int len = length();
        if (a == -1) {
            s.anchor = s.caret; // deselect
        } else {
            if (b < 0 || b > len)
                b = len;
            a = std::clamp(a, 0, len);
            s.anchor = a;
            s.caret = b;
        }
        changed(false);
        return 0;
    }
    LRESULT onSetReadOnly(bool on) {
        {
            std::lock_guard lock(windowLock());
            if (on)
                w.style |= ES_READONLY;
            else
                w.style &= ~ES_READONLY;
        }
        redraw();
        return TRUE;
    }
    LRESULT onSetPasswordChar(char ch) {
        s.password = ch;
        redraw();
        return 0;
    }
    LRESULT onLineIndex(int line) const {
        std::string t = windowText(w);
        auto ls = lines(t);
        int li = line == -1 ? lineOf(t, s.caret) : line;
        return li >= 0 && li < int(ls.size()) ? ls[size_t(li)].first : -1;
    }
    LRESULT onLineLength(int index) const {
        std::string t = windowText(w);
        auto ls = lines(t);
        int li = index == -1 ? lineOf(t, s.caret) : lineOf(t, index);
        return ls[size_t(li)].second;
    }
    LRESULT onLineFromChar(int index) const {
        return lineOf(windowText(w), index == -1 ? s.caret : index);
    }
    // The buffer's first WORD holds its size on the way in.
    LRESULT onGetLine(WPARAM line, char* buf) const {
        std::string t = windowText(w);
        auto ls = lines(t);
        if (!buf || int(line) < 0 || int(line) >= int(ls.size()))
            return 0;
        WORD max = *reinterpret_cast<WORD*>(buf);
        int n = std::min<int>(max, ls[size_t(line)].second);
        std::memcpy(buf, t.data() + ls[size_t(line)].first, size_t(n));
        return n;
    }
    LRESULT onUndo() {
        if (!s.canUndo)
            return FALSE;
        std::string now = windowText(w);
        setText(w, s.undo);
        s.undo = now;
        s.anchor = s.caret = length();
        changed(true);
        return TRUE;
    }
    LRESULT onGetRect(RECT* out) const {
        if (out) {
            RECT c = clientOf(hwnd);
            *out = RECT{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
        }
        return 0;
    }
    LRESULT onCopy() const {
        if (!s.password && s.end() > s.start())
            clipboard() = windowText(w).substr(size_t(s.start()), size_t(s.end() - s.start()));
        return 0;
    }
    LRESULT onCut() {
        SendMessage(hwnd, WM_COPY, 0, 0);
        return onClear();
    }
    LRESULT onClear() {
        if (!readOnly)
            replaceSelection("", true, true);
        return 0;
    }
    LRESULT onPaste() {
        if (!readOnly)
            replaceSelection(clipboard(), true, true);
        return 0;
    }
};

} // namespace

LRESULT editProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = editState(*w);
    Edit e{hwnd, *w, s, (w->style & ES_READONLY) != 0, (w->style & ES_MULTILINE) != 0};
    switch (m) {
    case WM_CREATE:
        return e.onCreate();
    case WM_GETDLGCODE:
        return e.onGetDlgCode();
    case WM_SETTEXT:
        return e.onSetText(reinterpret_cast<const char*>(lParam));
    case WM_CHAR:
        return e.onChar(char(wParam));
    case WM_KEYDOWN:
        return e.onKeyDown(wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return e.onLButtonDown(m == WM_LBUTTONDBLCLK, wParam, lParam);
    case WM_MOUSEMOVE:
        return e.onMouseMove(lParam);
    case WM_LBUTTONUP:
        return e.onLButtonUp();
    case WM_CAPTURECHANGED:
        s.tracking = false;
        return 0;
    case WM_SETFOCUS:
        return e.onFocus(EN_SETFOCUS);
    case WM_KILLFOCUS:
        return e.onFocus(EN_KILLFOCUS);
    case WM_ENABLE:
        e.redraw();
        return 0;
    case EM_GETSEL:
        return e.onGetSel(wParam, lParam);
    case EM_SETSEL:
        return e.onSetSel(int(wParam), int(lParam));
    case EM_REPLACESEL: {
        const char* t = reinterpret_cast<const char*>(lParam);
        e.replaceSelection(t ? t : "", true, wParam != 0);
        return 0;
    }
    case EM_LIMITTEXT:
        s.limit = UINT(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(limitOf(*w, s));
    case EM_SETREADONLY:
        return e.onSetReadOnly(wParam != 0);
    case EM_SETPASSWORDCHAR:
        return e.onSetPasswordChar(char(wParam));
    case EM_GETPASSWORDCHAR:
        return LRESULT(static_cast<unsigned char>(s.password));
    case EM_GETMODIFY:
        return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return e.multi ? LRESULT(lines(windowText(*w)).size()) : 1;
    case EM_LINEINDEX:
        return e.onLineIndex(int(wParam));
    case EM_LINELENGTH:
        return e.onLineLength(int(wParam));
    case EM_LINEFROMCHAR:
        return e.onLineFromChar(int(wParam));
    case EM_GETLINE:
        return e.onGetLine(wParam, reinterpret_cast<char*>(lParam));
    case EM_CANUNDO:
        return s.canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        return e.onUndo();
    case EM_EMPTYUNDOBUFFER:
        s.canUndo = false;
        return 0;
    case EM_SETMARGINS:
        return 0;
    case EM_GETRECT:
        return e.onGetRect(reinterpret_cast<RECT*>(lParam));
    case WM_COPY:
        return e.onCopy();
    case WM_CUT:
        return e.onCut();
    case WM_CLEAR:
        return e.onClear();
    case WM_PASTE:
        return e.onPaste();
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
