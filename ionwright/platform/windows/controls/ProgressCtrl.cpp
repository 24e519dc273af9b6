// Progress bars.
#include <ionwright/platform/windows/framework/ProgressCtrl.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

namespace ionwright::detail {
ProgressState& progressState(Window& w) {
    return controlState<ProgressState>(w);
}

LRESULT progressProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = progressState(*w);
    auto setPos = [&](int p) {
        int old = s.pos;
        s.pos = std::clamp(p, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
        if (s.pos != old)
            invalidateWindow(*w, nullptr, true, false, false);
        return old;
    };
    switch (m) {
    case PBM_SETRANGE: {
        LRESULT old = MAKELRESULT(WORD(s.lower), WORD(s.upper));
        s.lower = int(short(LOWORD(lParam)));
        s.upper = int(short(HIWORD(lParam)));
        setPos(s.pos);
        invalidateWindow(*w, nullptr, true, false, false);
        return old;
    }
    case PBM_SETRANGE32: {
        LRESULT old = MAKELRESULT(WORD(s.lower), WORD(s.upper));
        s.lower = int(wParam);
        s.upper = int(lParam);
        setPos(s.pos);
        invalidateWindow(*w, nullptr, true, false, false);
        return old;
    }
    case PBM_GETRANGE: {
        struct Range {
            int low, high;
        };
        if (auto* r = reinterpret_cast<Range*>(lParam))
            *r = Range{s.lower, s.upper};
        return wParam ? s.lower : s.upper;
    }
    case PBM_SETPOS:
        return setPos(int(wParam));
    case PBM_GETPOS:
        return s.pos;
    case PBM_DELTAPOS:
        return setPos(s.pos + int(wParam));
    case PBM_SETSTEP: {
        int old = s.step;
        s.step = int(wParam);
        return old;
    }
    case PBM_STEPIT: {
        int next = s.pos + s.step;
        // Stepping past the end starts again from the beginning.
        if (next > std::max(s.lower, s.upper))
            next = std::min(s.lower, s.upper) + (next - std::max(s.lower, s.upper));
        return setPos(next);
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = s.bar;
        s.bar = COLORREF(lParam);
        invalidateWindow(*w, nullptr, true, false, false);
        return LRESULT(old);
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = s.back;
        s.back = COLORREF(lParam);
        invalidateWindow(*w, nullptr, true, false, false);
        return LRESULT(old);
    }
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

CProgressCtrl::CProgressCtrl() = default;
CProgressCtrl::~CProgressCtrl() = default;
BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("msctls_progress32", "", style, rect, parent, id);
}
void CProgressCtrl::SetRange(short lower, short upper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(WORD(lower), WORD(upper)));
}
void CProgressCtrl::SetRange32(int lower, int upper) {
    SendMessage(PBM_SETRANGE32, WPARAM(lower), LPARAM(upper));
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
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
