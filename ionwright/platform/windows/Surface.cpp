// Top-level pictures (device contexts come with the drawing layer).
#include <ionwright/platform/windows/detail/Paint.h>
#include <ionwright/platform/windows/detail/Surface.h>

namespace ionwright::detail {
HDC beginSurfacePaint(Window&, const std::vector<RECT>&, bool) {
    return nullptr;
}
void endSurfacePaint(HDC) {}
bool eraseBackground(HWND, HDC) {
    return false;
}
void paintNonClient(HWND) {}
HBRUSH defaultControlColor(UINT, HDC) {
    return nullptr;
}
HBRUSH controlColor(HWND, UINT, HDC) {
    return nullptr;
}
SIZE dialogUnitsOf(HWND) {
    return SIZE{6, 13};
}
} // namespace ionwright::detail

class CDC;
class CScrollBar;
class CWnd;
namespace ionwright {
CWnd* wndFromHandle(HWND);
CDC* dcFromHandle(HDC) {
    return nullptr;
}
CScrollBar* scrollBarFromHandle(HWND h) {
    return reinterpret_cast<CScrollBar*>(wndFromHandle(h));
}
} // namespace ionwright
