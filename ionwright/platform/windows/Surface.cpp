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
} // namespace ionwright::detail

class CDC;
namespace ionwright {
CDC* dcFromHandle(HDC) {
    return nullptr;
}
} // namespace ionwright
