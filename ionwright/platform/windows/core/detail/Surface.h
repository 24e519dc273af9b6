#pragma once
// The pictures of top-level windows: every top-level keeps an image of itself (its whole
// window rectangle) into which its windows paint; the live display copies damaged parts of it
// to the X window.
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class CDC;

namespace ionwright {
// The drawing layer's DC of a handle; null for null (the framework's message maps use it too).
CDC* dcFromHandle(HDC dc);
} // namespace ionwright

namespace ionwright::detail {

struct Surface {
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    cairo_surface_t* image = nullptr;
    int width = 0;
    int height = 0;
};

// The top-level window's picture, made (or remade at a new size) on demand.
std::shared_ptr<Surface> surfaceOf(HWND topLevel);

// A cairo context on the window's top-level picture: origin at the window's client area (or
// its window rectangle with `window`), clipped to the window, its ancestors' client areas and
// `clip` (client rectangles; empty: all of it). `size` gets the area's size, `damage` the
// area touched in top-level coordinates. Null when the window cannot be painted.
cairo_t* windowCairo(Window& w, const std::vector<RECT>& clip, bool window, SIZE* size,
                     RECT* damage);

// A device context on the window's top-level picture (as windowCairo), as an HDC of the
// drawing layer; endSurfacePaint releases it and reports the damage to the display.
HDC beginSurfacePaint(Window& w, const std::vector<RECT>& clip, bool window);
void endSurfacePaint(HDC dc);
// The clip and window of a DC that BeginPaint handed out (for CPaintDC's own context).
bool paintRecord(HDC dc, HWND* hwnd, std::vector<RECT>* clip, bool* window);
// Paints every pending invalid part of the window and its children at once.
void paintWindowTree(HWND hwnd);
// Paints the window and its visible children completely, even when the window is hidden.
void paintForRender(HWND hwnd);
// Selects the window's font (or the dialog font) into a DC.
void selectWindowFont(HWND hwnd, CDC& dc);
// The default font of controls without a font of their own.
HFONT defaultGuiFont();

} // namespace ionwright::detail
