#pragma once
// What a device context holds: its target, device space, capabilities and the attributes that
// SaveDC keeps. Drawing converts logical coordinates to whole device pixels and draws in device
// space, so that lines stay crisp under every mapping mode.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/detail/FontEngine.h>
#include <ionwright/platform/gdi/detail/GdiHandles.h>

#include <cairo.h>

#include <cmath>
#include <vector>

namespace ionwright {

struct ClipOp {
    enum Kind { Intersect, Exclude, Region } kind;
    std::vector<RECT> rects; // device pixels
};

struct DcAttributes {
    gdi::ObjectPtr pen, brush, font, bitmap;
    HGDIOBJ penHandle = nullptr, brushHandle = nullptr, fontHandle = nullptr,
            bitmapHandle = nullptr;
    COLORREF text = RGB(0, 0, 0);
    COLORREF bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int rop2 = R2_COPYPEN;
    int charExtra = 0;
    int polyFill = ALTERNATE;
    int mapMode = MM_TEXT;
    POINT vpOrg{0, 0}, winOrg{0, 0};
    SIZE vpExt{1, 1}, winExt{1, 1};
    POINT current{0, 0};
    std::vector<ClipOp> clip;
};

struct DcCaps {
    int technology = DT_RASDISPLAY;
    int dpiX = 96, dpiY = 96;
    int width = 1, height = 1; // HORZRES, VERTRES
    int physicalWidth = 0, physicalHeight = 0, offsetX = 0, offsetY = 0;
    int bitsPixel = 32;
};

struct DcState {
    explicit DcState(CDC* owner);
    ~DcState();

    CDC* owner;
    cairo_t* cr = nullptr; // referenced
    cairo_matrix_t base;   // device space of cr
    bool attached = false; // cr came from AttachCairo
    bool memory = false;
    cairo_surface_t* scratch = nullptr; // memory contexts' own 1 x 1 bitmap
    DcCaps caps;
    RenderQuality quality;
    DcAttributes a;
    std::vector<DcAttributes> saved;
    bool clipDirty = true;
    int depth = 0; // begin() nesting
    mutable std::shared_ptr<const gdi::FontInstance> fontCache;
    mutable bool fontDirty = true;

    // Replaces the target; null leaves the context without one.
    void setTarget(cairo_t* target, const cairo_matrix_t* deviceSpace);
    void selectDefaults();
    // The context for one drawing operation in device space, clip applied; null: nothing
    // to draw on. Each begin() that returns a context is followed by end().
    cairo_t* begin();
    void end();
    void applyClip();

    double scaleX() const { return double(a.vpExt.cx) / double(a.winExt.cx ? a.winExt.cx : 1); }
    double scaleY() const { return double(a.vpExt.cy) / double(a.winExt.cy ? a.winExt.cy : 1); }
    double devX(double x) const { return (x - a.winOrg.x) * scaleX() + a.vpOrg.x; }
    double devY(double y) const { return (y - a.winOrg.y) * scaleY() + a.vpOrg.y; }
    POINT dev(double x, double y) const {
        return POINT{LONG(std::lround(devX(x))), LONG(std::lround(devY(y)))};
    }
    // A logical rectangle in device pixels, normalised.
    RECT devRect(const RECT& r) const;
    double logX(double x) const { return (x - a.vpOrg.x) / scaleX() + a.winOrg.x; }
    double logY(double y) const { return (y - a.vpOrg.y) / scaleY() + a.winOrg.y; }
    int logWidth(double w) const { return int(std::lround(w / std::fabs(scaleX()))); }
    int logHeight(double h) const { return int(std::lround(h / std::fabs(scaleY()))); }
    int devWidth(double w) const { return int(std::lround(w * std::fabs(scaleX()))); }

    const gdi::FontInstance& font() const;

    // Colour and raster operation for a pen or brush colour; false when nothing is drawn.
    bool setColour(cairo_t* c, COLORREF colour, bool honourRop2 = true) const;
    void setLineAntialias(cairo_t* c) const;
    void setTextAntialias(cairo_t* c, const gdi::FontInstance& f) const;
    // The brush as the source; false for a null brush.
    bool setBrush(cairo_t* c, const gdi::ObjectData* brush) const;
    int penWidth() const;
    bool penNull() const;
    void setPenStroke(cairo_t* c, int width) const;
    // Strokes the current path with the pen (background gaps first for styled pens).
    void strokePen(cairo_t* c) const;
};

// Gives a context its HDC (registered for CDC::FromHandle) or takes it away.
void registerDcHandle(CDC* dc);
void unregisterDcHandle(CDC* dc);

// Draws a filled device rectangle in a colour, clipped; used by text backgrounds and fills.
void fillDeviceRect(DcState& s, const RECT& r, COLORREF colour, bool honourRop2 = false);

} // namespace ionwright
