// The status-bar class: parts with their right edges, texts and border types (SB_*), and how
// the bar draws them.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/controls/detail/ControlClasses.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>

namespace ionwright {

// Sizes a status bar from its font, keeps its parts and draws them as bordered text. The height is
// the font's plus 7 but at least 20: a font of 16 gives 23, one of 11 gives 20. A part is one
// index into three parallel vectors, edges, texts and types, which must stay equally long;
// onSetParts alone resizes them. statusBarProc hands messages to a StatusBar built on the spot,
// and new parts or texts show at the next WM_PAINT.
int statusBarHeight(HWND statusBar) {
    return std::max(detail::fontHeight(statusBar) + 7, 20);
}

namespace detail {

namespace {

struct StatusState : ControlState {
    // A new bar has one part, whose edge of -1 lets it run to the right end.
    std::vector<int> edges{-1};
    std::vector<std::string> texts{""};
    std::vector<UINT> types{0};
    int minHeight = 0;
    bool simple = false;
};

StatusState& statusState(Window& w) {
    return controlState<StatusState>(w);
}

// The index must be valid; callers check it. Edges 100, 200 and -1 in a bar 300 wide give parts
// from 0 to 100, 102 to 200 and 202 to 300. The final min cuts a part that reaches past a narrower
// window.
RECT statusPartRect(HWND hwnd, const StatusState& s, int i) {
    RECT c = clientOf(hwnd);
    int left = i == 0 ? 0 : s.edges[size_t(i - 1)] + 2;
    int right = s.edges[size_t(i)] < 0 ? c.right : s.edges[size_t(i)];
    return RECT{left, 2, std::min<LONG>(right, c.right), c.bottom};
}

void paintStatusBar(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = statusState(*w);
    RECT r = clientOf(hwnd);
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < int(s.edges.size()); ++i) {
        RECT p = statusPartRect(hwnd, s, i);
        if (!(s.types[size_t(i)] & SBT_NOBORDERS))
            dc.DrawEdge(&p, (s.types[size_t(i)] & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER,
                        BF_RECT);
        // The inset keeps text off the border, and a long text ends in an ellipsis instead of
        // running into the next part.
        RECT tr = p;
        InflateRect(&tr, -3, -1);
        drawText(dc, s.texts[size_t(i)], tr,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, true);
    }
}

struct StatusBar {
    HWND hwnd;
    Window& w;
    StatusState& s;

    void redraw() { invalidateWindow(w, nullptr, true, false, false); }

    LRESULT onSetParts(int count, const int* edges) {
        // At least one part remains whatever count says, so part 0 exists for onSetText to fall
        // back on.
        int n = std::clamp(count, 1, 256);
        if (!edges)
            return FALSE;
        s.edges.assign(edges, edges + n);
        // Parts that remain keep their text and type; added ones start empty with type 0.
        s.texts.resize(size_t(n));
        s.types.resize(size_t(n));
        redraw();
        return TRUE;
    }
    // Answers the full number of parts even when out is null or max is smaller, so a caller can
    // ask for the count first.
    LRESULT onGetParts(int max, int* out) const {
        int n = int(s.edges.size());
        if (out)
            for (int i = 0; i < std::min(n, max); ++i)
                out[i] = s.edges[size_t(i)];
        return n;
    }
    // The low byte of wParam is the part (255: the simple bar's, kept in part 0), the next its
    // border type.
    LRESULT onSetText(WPARAM wParam, const char* t) {
        int i = int(wParam & 0xFF);
        if (i == 0xFF)
            i = 0;
        // The low byte can name more parts than the bar has.
        if (i >= int(s.texts.size()))
            return FALSE;
        s.texts[size_t(i)] = t ? t : "";
        // The type stays in its high byte so that it can be tested against the SBT_ flags
        // directly: wParam 0x0102 sets part 2 and stores 0x0100, which is SBT_NOBORDERS.
        s.types[size_t(i)] = UINT(wParam & 0xFF00);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    // The low word of the result is the length without the terminator, the high word the type. No
    // buffer size is passed, so out must have room for the length plus one: "Ready" answers 5 and
    // copies 6 bytes. SB_GETTEXTLENGTH gives the length beforehand.
    LRESULT onGetText(bool copy, int i, char* out) const {
        if (i < 0 || i >= int(s.texts.size()))
            return 0;
        const std::string& t = s.texts[size_t(i)];
        if (copy && out)
            std::memcpy(out, t.c_str(), t.size() + 1);
        return MAKELRESULT(WORD(t.size()), WORD(s.types[size_t(i)]));
    }
    LRESULT onGetRect(int i, RECT* out) const {
        if (i < 0 || i >= int(s.edges.size()) || !out)
            return FALSE;
        *out = statusPartRect(hwnd, s, i);
        return TRUE;
    }
    LRESULT onSimple(bool on) {
        s.simple = on;
        redraw();
        return 0;
    }
    // The values repeat the layout of statusPartRect, which starts at left 0 and top 2 with 2
    // pixels between parts; change them together.
    static LRESULT onGetBorders(int* b) {
        if (b) {
            b[0] = 0;
            b[1] = 2;
            b[2] = 2;
        }
        return TRUE;
    }
};

} // namespace

LRESULT statusBarProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    StatusBar b{hwnd, *w, statusState(*w)};
    switch (m) {
    case SB_SETPARTS:
        return b.onSetParts(int(wParam), reinterpret_cast<const int*>(lParam));
    case SB_GETPARTS:
        return b.onGetParts(int(wParam), reinterpret_cast<int*>(lParam));
    case SB_SETTEXT:
        return b.onSetText(wParam, reinterpret_cast<const char*>(lParam));
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH:
        return b.onGetText(m == SB_GETTEXT, int(wParam), reinterpret_cast<char*>(lParam));
    case SB_GETRECT:
        return b.onGetRect(int(wParam), reinterpret_cast<RECT*>(lParam));
    case SB_SETMINHEIGHT:
        b.s.minHeight = int(wParam);
        return 0;
    case SB_SIMPLE:
        return b.onSimple(wParam != 0);
    case SB_GETBORDERS:
        return StatusBar::onGetBorders(reinterpret_cast<int*>(lParam));
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_ERASEBKGND:
        // paintStatusBar fills the whole client area itself, so a separate erase would only add
        // flicker.
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintStatusBar);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace detail
} // namespace ionwright
