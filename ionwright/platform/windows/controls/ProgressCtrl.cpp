// The progress bar class: range, position and step (PBM_*), its colours, and the bar drawn in
// chunks or smooth, across or upwards.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>

namespace ionwright::detail {

namespace {

// Draws a progress bar from a range, position, step and colours kept per window. progressProc
// finds the window, wraps it and its state in a short-lived Progress, and sends the PBM_ messages
// there. Changes to range, position or colour only invalidate the window; paintProgress does the
// drawing later, on WM_PAINT. The range may be stored reversed, so code that compares against it
// first takes the smaller and larger of lower and upper.
struct ProgressState : ControlState {
    int lower = 0;
    int upper = 100;
    int pos = 0;
    int step = 10;
    COLORREF bar = COLORREF(-1); // CLR_DEFAULT
    COLORREF back = COLORREF(-1);
};

ProgressState& progressState(Window& w) {
    return controlState<ProgressState>(w);
}

void paintProgress(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = progressState(*w);
    RECT r = clientOf(hwnd);
    dc.FillSolidRect(&r, s.back == COLORREF(-1) ? GetSysColor(COLOR_BTNFACE) : s.back);
    int lo = std::min(s.lower, s.upper), hi = std::max(s.lower, s.upper);
    // An empty range has nothing to fill and would divide by zero below; the background is already
    // down.
    if (hi <= lo)
        return;
    bool vertical = styleOf(hwnd) & PBS_VERTICAL;
    RECT in = r;
    InflateRect(&in, -1, -1);
    int len = vertical ? in.bottom - in.top : in.right - in.left;
    // The product is taken in 64 bits so that a large position cannot overflow it. With len 198,
    // range 0 to 100 and pos 25, fill is 49.
    int fill = int(int64_t(len) * (s.pos - lo) / (hi - lo));
    COLORREF bar = s.bar == COLORREF(-1) ? GetSysColor(COLOR_HIGHLIGHT) : s.bar;
    if (styleOf(hwnd) & PBS_SMOOTH) {
        if (vertical)
            dc.FillSolidRect(in.left, in.bottom - fill, in.right - in.left, fill, bar);
        else
            dc.FillSolidRect(in.left, in.top, fill, in.bottom - in.top, bar);
        return;
    }
    int across = vertical ? in.right - in.left : in.bottom - in.top;
    // A chunk is two thirds as long as the bar is thick: 15 pixels across gives 10, and with the
    // 2-pixel gap a new chunk starts at every 12th pixel.
    int chunk = std::max(2, across * 2 / 3);
    // A chunk that starts before fill is drawn whole and cut only at the end of the bar. With fill
    // 49 and chunk 10 they start at 0, 12, 24, 36 and 48, and the last one ends at 58.
    for (int at = 0; at < fill; at += chunk + 2) {
        int n = std::min(chunk, len - at);
        if (n <= 0)
            break;
        if (vertical)
            dc.FillSolidRect(in.left, in.bottom - at - n, in.right - in.left, n, bar);
        else
            dc.FillSolidRect(in.left + at, in.top, n, in.bottom - in.top, bar);
    }
}

struct Progress {
    Window& w;
    ProgressState& s;

    void redraw() { invalidateWindow(w, nullptr, true, false, false); }

    // Keeps the position inside the range; answers the old position.
    int setPos(int p) {
        int old = s.pos;
        // std::clamp needs its bounds in order, hence min and max for a reversed range.
        s.pos = std::clamp(p, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
        if (s.pos != old)
            redraw();
        return old;
    }
    LRESULT setRange(int lower, int upper) {
        LRESULT old = MAKELRESULT(WORD(s.lower), WORD(s.upper));
        s.lower = lower;
        s.upper = upper;
        setPos(s.pos);
        // setPos redraws only when the position moved, but a new range changes the filled share
        // even when it did not.
        redraw();
        return old;
    }
    LRESULT onGetRange(bool low, LPARAM lParam) const {
        struct Range {
            int low, high;
        };
        if (auto* r = reinterpret_cast<Range*>(lParam))
            *r = Range{s.lower, s.upper};
        return low ? s.lower : s.upper;
    }
    LRESULT onSetStep(int step) {
        int old = s.step;
        s.step = step;
        return old;
    }
    // The overshoot carries over: in 0 to 100 with step 10, position 95 gives 105 and lands on 5.
    // A negative step does not wrap; setPos stops it at the low end.
    LRESULT onStepIt() {
        int next = s.pos + s.step;
        // Stepping past the end starts again from the beginning.
        if (next > std::max(s.lower, s.upper))
            next = std::min(s.lower, s.upper) + (next - std::max(s.lower, s.upper));
        return setPos(next);
    }
    // Storing COLORREF(-1) brings back the system colour, which paintProgress looks up at paint
    // time.
    LRESULT setColour(COLORREF& which, LPARAM colour) {
        COLORREF old = which;
        which = COLORREF(colour);
        redraw();
        return LRESULT(old);
    }
};

} // namespace

LRESULT progressProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    Progress p{*w, progressState(*w)};
    switch (m) {
    case PBM_SETRANGE:
        // The casts to short keep negative limits: a word of 0xFFF6 becomes -10.
        return p.setRange(int(short(LOWORD(lParam))), int(short(HIWORD(lParam))));
    case PBM_SETRANGE32:
        return p.setRange(int(wParam), int(lParam));
    case PBM_GETRANGE:
        return p.onGetRange(wParam != 0, lParam);
    case PBM_SETPOS:
        return p.setPos(int(wParam));
    case PBM_GETPOS:
        return p.s.pos;
    case PBM_DELTAPOS:
        // Unlike PBM_STEPIT, a delta past the end stops there instead of starting again.
        return p.setPos(p.s.pos + int(wParam));
    case PBM_SETSTEP:
        return p.onSetStep(int(wParam));
    case PBM_STEPIT:
        return p.onStepIt();
    case PBM_SETBARCOLOR:
        return p.setColour(p.s.bar, lParam);
    case PBM_SETBKCOLOR:
        return p.setColour(p.s.back, lParam);
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintProgress);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail
