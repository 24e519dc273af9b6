// Static controls: text, frames, rectangles and etched lines.
#include <ionwright/platform/windows/framework/Static.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace {
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
struct StaticState : ControlState {
    HICON icon = nullptr;
};
} // namespace

namespace ionwright::detail {

LRESULT staticProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    switch (m) {
    case WM_NCHITTEST:
        if (!(w->style & SS_NOTIFY))
            return HTTRANSPARENT;
        return DefWindowProc(hwnd, m, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (w->style & SS_NOTIFY)
            notifyCommand(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (w->style & SS_NOTIFY)
            notifyCommand(hwnd, STN_DBLCLK);
        return 0;
    case STM_SETICON:
    case STM_SETIMAGE: {
        auto& s = controlState<StaticState>(*w);
        HICON old = s.icon;
        s.icon = reinterpret_cast<HICON>(m == STM_SETICON ? wParam : WPARAM(lParam));
        invalidateWindow(*w, nullptr, true, false, false);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(controlState<StaticState>(*w).icon);
    case WM_ENABLE:
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintStatic);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail

CStatic::CStatic() = default;
CStatic::~CStatic() = default;
BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Static", text, style, rect, parent, id);
}
HICON CStatic::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const {
    return reinterpret_cast<HICON>(SendMessage(STM_GETICON));
}

namespace ionwright::detail {
// The stand-in for a control whose class is not registered: an outline with the class name.
LRESULT missingClassProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    if (m == WM_NCHITTEST)
        return HTTRANSPARENT;
    if (m == WM_ERASEBKGND)
        return 1;
    if (m == WM_PAINT) {
        paintWith(hwnd, paintMissingClass);
        return 0;
    }
    return DefWindowProc(hwnd, m, wParam, lParam);
}
} // namespace ionwright::detail
