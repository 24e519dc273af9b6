// The stand-in for a control whose class is not registered: an outline with the class name,
// so a dialog still shows where the control sits.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

namespace ionwright::detail {

namespace {
void paintMissingClass(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    RECT r = clientOf(hwnd);
    fillWith(dc, r, controlColor(hwnd, WM_CTLCOLORSTATIC, hdc));
    drawFrame(dc, r, GetSysColor(COLOR_BTNSHADOW));
    dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    drawText(dc, windowText(*w), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true);
}
} // namespace

LRESULT missingClassProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    switch (m) {
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintMissingClass);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail
