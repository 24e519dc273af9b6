#pragma once
// What the controls share for drawing: the palette, fonts by pixel height, and shapes drawn
// smoothly on the device context's cairo surface.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/Win32Types.h>

typedef struct _cairo cairo_t;
class CDC;
class CFont;

namespace ionwright::paint {

constexpr COLORREF kText = RGB(30, 30, 30);
constexpr COLORREF kDimText = RGB(110, 110, 110);
constexpr COLORREF kBoxBorder = RGB(150, 150, 150);
constexpr COLORREF kBoxFill = RGB(255, 255, 255);
constexpr COLORREF kReadbackFill = RGB(232, 240, 250);
constexpr COLORREF kReadbackText = RGB(0, 72, 150);
constexpr COLORREF kAccent = RGB(52, 120, 220);
constexpr COLORREF kGroove = RGB(196, 196, 196);
constexpr COLORREF kMarker = RGB(232, 118, 0);
constexpr COLORREF kRefused = RGB(210, 40, 40);
constexpr COLORREF kDisabledText = RGB(160, 160, 160);

// The face colour of the windows the controls sit on (the dialog face).
COLORREF face();

// A font of the controls' face with a character height in pixels (kept for the process).
CFont* font(int pixelHeight, bool bold = false);

// Text in a rectangle with DT_* format flags, transparent background.
void text(CDC& dc, const CString& s, const CRect& rect, UINT format, COLORREF colour, CFont* f);
// The width of a text in a font.
int textWidth(CDC& dc, const CString& s, CFont* f);

// cairo helpers: the source colour, a rounded rectangle path, a filled disc.
void setColour(cairo_t* cr, COLORREF c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
COLORREF mix(COLORREF a, COLORREF b, double t);
// A framed box (rounded, 1 px border) filled with `fill`.
void box(CDC& dc, const CRect& rect, COLORREF fill, COLORREF border, double radius = 2.0);

// Saves the cairo state with anti-aliasing on, restores it when it goes.
class SmoothScope {
public:
    explicit SmoothScope(CDC& dc);
    ~SmoothScope();
    SmoothScope(const SmoothScope&) = delete;
    SmoothScope& operator=(const SmoothScope&) = delete;
    cairo_t* cr() const { return cr_; }

private:
    cairo_t* cr_;
};

} // namespace ionwright::paint
