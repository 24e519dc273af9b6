// Pictures of windows to PNG files.
#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/windows/core/detail/DisplayDriver.h>
#include <ionwright/platform/windows/core/detail/Surface.h>
#include <ionwright/platform/windows/display/Render.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <cairo.h>

using namespace ionwright::detail;

namespace ionwright {

namespace {
// The window's rectangle on its top-level picture.
bool areaOf(HWND hwnd, RECT& r) {
    // Both rectangles are in screen coordinates, and the picture starts at the top-level's window
    // corner. A top-level at (100, 50) with a child at (120, 90) puts the child at (20, 40).
    HWND top = topLevelOf(hwnd);
    RECT wr, tr;
    if (!GetWindowRect(hwnd, &wr) || !GetWindowRect(top, &tr))
        return false;
    r = RECT{wr.left - tr.left, wr.top - tr.top, wr.right - tr.left, wr.bottom - tr.top};
    return true;
}
} // namespace

bool captureWindow(HWND hwnd, int& width, int& height, std::vector<uint32_t>& pixels) {
    if (!IsWindow(hwnd))
        return false;
    // Paints before the picture is fetched, so that the pixels are current even for a hidden
    // window.
    paintForRender(hwnd);
    auto surface = surfaceOf(topLevelOf(hwnd));
    RECT r;
    if (!surface || !areaOf(hwnd, r))
        return false;
    // A child may reach past its top-level, so the result is cut to the picture and can be smaller
    // than the window. With nothing left the size is 0 and the call still succeeds; renderWindow
    // turns that into an error.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, surface->width);
    r.bottom = std::min<LONG>(r.bottom, surface->height);
    width = std::max<int>(0, r.right - r.left);
    height = std::max<int>(0, r.bottom - r.top);
    pixels.assign(size_t(width) * size_t(height), 0);
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(surface->image);
    const unsigned char* data = cairo_image_surface_get_data(surface->image);
    int stride = cairo_image_surface_get_stride(surface->image);
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may be wider than the row, so each row is located by it.
        auto* row = reinterpret_cast<const uint32_t*>(data + size_t(r.top + y) * size_t(stride));
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = row[r.left + x] | 0xFF000000u;
    }
    return true;
}

bool renderWindow(HWND hwnd, const char* pngPath, std::string* error) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!captureWindow(hwnd, w, h, pixels) || w <= 0 || h <= 0) {
        if (error)
            *error = "no such window, or it has no area to draw";
        return false;
    }
    // RGB24 ignores the top byte, so the alpha that captureWindow set does not matter here.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(out);
    int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < h; ++y)
        std::copy(pixels.begin() + ptrdiff_t(y) * w, pixels.begin() + ptrdiff_t(y + 1) * w,
                  reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
    // The pixels were written behind cairo's back; without this it may use stale contents.
    cairo_surface_mark_dirty(out);
    bool ok = writeSurfacePng(out, pngPath ? pngPath : "");
    cairo_surface_destroy(out);
    if (!ok && error)
        *error = std::string("cannot write ") + (pngPath ? pngPath : "");
    return ok;
}

bool renderWindow(CWnd& wnd, const char* pngPath, std::string* error) {
    return renderWindow(wnd.GetSafeHwnd(), pngPath, error);
}

bool windowsAreLive() {
    return detail::displayLive();
}

} // namespace ionwright
