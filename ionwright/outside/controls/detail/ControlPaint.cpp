/*
 * Gives the controls one way to draw text and shapes, with GDI for text and cairo for smooth
 * shapes. text, textWidth and SmoothScope put back what they change on the device context, so
 * calls can follow each other in any order. setColour and roundedRect work on a cairo context the
 * caller has already obtained, normally through a SmoothScope, and leave their source and path on
 * it.
 */
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/windows/core/WinConstants.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace ionwright::paint {

COLORREF face() {
    return systemColor(COLOR_3DFACE);
}

CFont* font(int pixelHeight, bool bold) {
    // Fonts live for the process: controls of every window share them, and none is freed
    // while a device context may still have it selected.
    static std::mutex mutex;
    static auto* fonts = new std::map<std::pair<int, bool>, CFont*>;
    // Clamped before the lookup, so sizes 3 and 6 share one entry.
    pixelHeight = std::clamp(pixelHeight, 6, 200);
    std::lock_guard lock(mutex);
    // A new key starts as a null pointer, and the reference lets the font created below go
    // straight into the map.
    CFont*& f = (*fonts)[{pixelHeight, bold}];
    if (!f) {
        f = new CFont;
        // A negative height asks for the character height; a positive one would mean the cell
        // height, with its internal leading.
        f->CreateFont(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, "Arial");
    }
    return f;
}

// A null font keeps the one already selected. DT_NOPREFIX draws an ampersand as itself instead of
// underlining the next letter.
void text(CDC& dc, const CString& s, const CRect& rect, UINT format, COLORREF colour, CFont* f) {
    CFont* old = f ? dc.SelectObject(f) : nullptr;
    COLORREF oldColour = dc.SetTextColor(colour);
    int oldMode = dc.SetBkMode(TRANSPARENT);
    CRect r = rect;
    dc.DrawText(s, &r, format | DT_NOPREFIX);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColour);
    if (old)
        dc.SelectObject(old);
}

int textWidth(CDC& dc, const CString& s, CFont* f) {
    CFont* old = f ? dc.SelectObject(f) : nullptr;
    int w = dc.GetTextExtent(s).cx;
    if (old)
        dc.SelectObject(old);
    return w;
}

void setColour(cairo_t* cr, COLORREF c, double alpha) {
    cairo_set_source_rgba(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0,
                          alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so the corners cannot overlap: 10 by 3 with r = 2
    // uses 1.5.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    // Stops cairo from joining an earlier current point to the first arc with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI_2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI_2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI_2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI_2);
    cairo_close_path(cr);
}

// Blends each channel from a at t = 0 to b at t = 1: 225 towards 0 at 0.55 gives 101. Keep t
// within that range, as a result outside 0 to 255 would wrap in the BYTE cast.
COLORREF mix(COLORREF a, COLORREF b, double t) {
    auto m = [t](int x, int y) { return BYTE(std::lround(x + (y - x) * t)); };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)),
               m(GetBValue(a), GetBValue(b)));
}

void box(CDC& dc, const CRect& rect, COLORREF fill, COLORREF border, double radius) {
    SmoothScope s(dc);
    cairo_t* cr = s.cr();
    if (!cr) {
        dc.FillSolidRect(&rect, fill);
        return;
    }
    // The half-pixel offset centres the border line on pixels, so a width of 1 comes out sharp
    // instead of spread over two.
    roundedRect(cr, rect.left + 0.5, rect.top + 0.5, rect.Width() - 1, rect.Height() - 1, radius);
    setColour(cr, fill);
    cairo_fill_preserve(cr);
    setColour(cr, border);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// cr_ is null when the device context has no cairo surface, so callers must test cr() before
// drawing.
SmoothScope::SmoothScope(CDC& dc) : cr_(dc.GetCairo()) {
    if (cr_) {
        cairo_save(cr_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
        cairo_new_path(cr_);
        // Logical coordinates of the context (its viewport and window origins) on the
        // surface's device space.
        POINT origin{0, 0};
        dc.LPtoDP(&origin, 1);
        cairo_translate(cr_, origin.x, origin.y);
    }
}

SmoothScope::~SmoothScope() {
    if (cr_)
        cairo_restore(cr_);
}

} // namespace ionwright::paint
