// Lines, shapes and fills. A one-pixel line covers the pixels from its start up to, not
// including, its end, as the GDI draws it; fills cover a rectangle's pixels from left/top up to
// right/bottom.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/detail/DcState.h>

#include <algorithm>
#include <cmath>
#include <utility>

using ionwright::DcState;
namespace gdi = ionwright::gdi;

namespace ionwright {

namespace {
void sourceRgb(cairo_t* c, COLORREF col) {
    cairo_set_source_rgb(c, GetRValue(col) / 255.0, GetGValue(col) / 255.0, GetBValue(col) / 255.0);
}

// On/off runs of the cosmetic pen styles, in pixels.
std::vector<double> dashes(int style) {
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE:
        return {1, 1};
    default:
        return {};
    }
}
} // namespace

// Sets the source colour and operator that stand in for the raster operation. A false result means
// nothing is to be painted, and the source is then left unset, so the caller must drop its path
// instead of filling it. Raster operations without a case here are drawn as a plain copy.
bool DcState::setColour(cairo_t* c, COLORREF col, bool honourRop2) const {
    // Reset first, because an earlier call on the same context may have left the difference
    // operator in place.
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    if (honourRop2) {
        switch (a.rop2) {
        case R2_NOP:
            return false;
        case R2_BLACK:
            col = 0;
            break;
        case R2_WHITE:
            col = 0xFFFFFF;
            break;
        case R2_NOTCOPYPEN:
            // The mask clears the top byte of the COLORREF, which the complement would otherwise
            // set.
            col = ~col & 0xFFFFFF;
            break;
        case R2_NOT:
            // Difference with white gives 255 - d per channel, whatever the pen colour. A channel
            // of 200 becomes 55, and a second pass brings it back to 200.
            col = 0xFFFFFF;
            cairo_set_operator(c, CAIRO_OPERATOR_DIFFERENCE);
            break;
        case R2_XORPEN:
            // Difference yields |s - d| per channel, which equals the exclusive or wherever one of
            // the two is 0 or 255. The case below uses the complemented colour because NOT (s XOR
            // d) is the same as (NOT s) XOR d.
            cairo_set_operator(c, CAIRO_OPERATOR_DIFFERENCE);
            break;
        case R2_NOTXORPEN:
            col = ~col & 0xFFFFFF;
            cairo_set_operator(c, CAIRO_OPERATOR_DIFFERENCE);
            break;
        default:
            break;
        }
    }
    sourceRgb(c, col);
    return true;
}

void DcState::setLineAntialias(cairo_t* c) const {
    cairo_set_antialias(c, quality.antialiasLines ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
}

void DcState::setTextAntialias(cairo_t* c, const gdi::FontInstance& f) const {
    // A font's own setting wins when it is zero or more; a negative value falls back to the
    // quality setting of the context.
    const bool smooth = f.antialias >= 0 ? f.antialias != 0 : quality.antialiasText;
    cairo_set_antialias(c, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
}

// Makes the brush the source for the next fill. False means there is nothing to fill with: no
// brush, a null brush, or a raster operation that leaves the destination alone. Solid brushes go
// through setColour and its raster operations, while hatches are painted with the over operator.
bool DcState::setBrush(cairo_t* c, const gdi::ObjectData* brush) const {
    if (!brush || brush->brush.lbStyle == BS_NULL)
        return false;
    if (brush->brush.lbStyle != BS_HATCHED)
        return setColour(c, brush->brush.lbColor);
    // An 8 x 8 hatch anchored at the device origin, its gaps in the background colour when
    // the mode is opaque.
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* t = cairo_create(tile);
    cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
    // A new ARGB surface starts fully transparent, so without this paint the gaps between hatch
    // lines let the destination show through.
    if (a.bkMode == OPAQUE) {
        sourceRgb(t, a.bk);
        cairo_paint(t);
    }
    sourceRgb(t, brush->brush.lbColor);
    const int h = int(brush->brush.lbHatch);
    // Each pass adds one pixel per line direction, so eight passes run a line right across the
    // tile. Horizontal and vertical lines lie on row and column 7, and the diagonals run corner to
    // corner so that they join up when the tile repeats.
    for (int i = 0; i < 8; ++i) {
        if (h == HS_HORIZONTAL || h == HS_CROSS)
            cairo_rectangle(t, i, 7, 1, 1);
        if (h == HS_VERTICAL || h == HS_CROSS)
            cairo_rectangle(t, 7, i, 1, 1);
        if (h == HS_FDIAGONAL || h == HS_DIAGCROSS)
            cairo_rectangle(t, i, i, 1, 1);
        if (h == HS_BDIAGONAL || h == HS_DIAGCROSS)
            cairo_rectangle(t, 7 - i, i, 1, 1);
    }
    cairo_fill(t);
    cairo_destroy(t);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference to the surface, and the context later holds one to the
    // pattern, so both local references can be dropped here and below.
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    // Nearest sampling keeps hatch pixels whole instead of blending them with their neighbours.
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    cairo_set_source(c, p);
    cairo_pattern_destroy(p);
    return true;
}

// A missing pen counts as a null pen. Code that reads a.pen after this has returned false relies
// on that to dereference it.
bool DcState::penNull() const {
    return !a.pen || (a.pen->pen.lopnStyle & PS_STYLE_MASK) == PS_NULL;
}

// Width in device pixels, at least 1. A cosmetic pen of width 0 or 1 stays one pixel at any scale;
// other widths go through devWidth, and the lower bound keeps them visible when scaled down.
int DcState::penWidth() const {
    if (!a.pen)
        return 1;
    const int w = a.pen->pen.lopnWidth.x;
    if (w <= 1 && (a.pen->pen.lopnStyle & PS_TYPE_MASK) == PS_COSMETIC)
        return 1;
    return std::max(1, devWidth(w));
}

// Sets width, caps and joins but not colour or dashes. One-pixel lines get butt caps, since a
// square or round cap would add half a pixel at both ends and so cover the excluded end pixel. For
// wider pens, round is the result when neither flat nor square, or neither bevel nor miter, is
// asked for, which matches the GDI's zero flag values.
void DcState::setPenStroke(cairo_t* c, int width) const {
    cairo_set_line_width(c, width);
    const UINT style = a.pen ? a.pen->pen.lopnStyle : 0;
    if (width <= 1) {
        cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
    } else {
        const UINT cap = style & PS_ENDCAP_MASK;
        cairo_set_line_cap(c, cap == UINT(PS_ENDCAP_FLAT)     ? CAIRO_LINE_CAP_BUTT
                              : cap == UINT(PS_ENDCAP_SQUARE) ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_ROUND);
        const UINT join = style & PS_JOIN_MASK;
        cairo_set_line_join(c, join == UINT(PS_JOIN_BEVEL)   ? CAIRO_LINE_JOIN_BEVEL
                               : join == UINT(PS_JOIN_MITER) ? CAIRO_LINE_JOIN_MITER
                                                             : CAIRO_LINE_JOIN_ROUND);
    }
}

// Strokes the current path with the selected pen and uses the path up in every case, also when the
// pen is null or the raster operation paints nothing. Callers can therefore start a new path
// straight afterwards.
void DcState::strokePen(cairo_t* c) const {
    if (penNull()) {
        cairo_new_path(c);
        return;
    }
    const int width = penWidth();
    const int style = int(a.pen->pen.lopnStyle & PS_STYLE_MASK);
    // Styles dash only one-pixel pens, as on the GDI.
    const std::vector<double> d = width == 1 ? dashes(style) : std::vector<double>{};
    setLineAntialias(c);
    // In opaque mode the gaps of a dashed line show the background colour. A solid stroke in that
    // colour goes down first, with the path preserved, and the dashes are then drawn over it. Save
    // and restore undo the colour and operator, but the path is not part of the saved state and
    // survives.
    if (!d.empty() && a.bkMode == OPAQUE) {
        cairo_save(c);
        setPenStroke(c, width);
        setColour(c, a.bk);
        cairo_stroke_preserve(c);
        cairo_restore(c);
    }
    setPenStroke(c, width);
    if (!d.empty())
        cairo_set_dash(c, d.data(), int(d.size()), 0);
    if (setColour(c, a.pen->pen.lopnColor))
        cairo_stroke(c);
    else
        cairo_new_path(c);
    // The dash pattern belongs to the context and would otherwise carry over to the next stroke.
    cairo_set_dash(c, nullptr, 0, 0);
}

// Fills a rectangle already in device pixels. Empty or inverted rectangles are dropped, so corners
// must arrive in order.
void fillDeviceRect(DcState& s, const RECT& r, COLORREF colour, bool honourRop2) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    cairo_t* c = s.begin();
    if (!c)
        return;
    // Without antialiasing, pixels are either covered or not, which keeps the edges hard.
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(c, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (s.setColour(c, colour, honourRop2))
        cairo_fill(c);
    s.end();
}

} // namespace ionwright

namespace {

// Appends a one-pixel segment ending before p1; diagonal ones are stepped pixel by pixel when
// lines are crisp, so that they look like the GDI's and not like a thin smeared stroke.
void addThinSegment(cairo_t* c, POINT p0, POINT p1, bool crisp, std::vector<RECT>& pixels) {
    // A segment without length covers no pixels, because its end is excluded.
    if (p0.x == p1.x && p0.y == p1.y)
        return;
    if (p0.y == p1.y) {
        double x0 = p0.x, x1 = p1.x;
        // Running leftwards, the start pixel must be included and the end left out, so both ends
        // move right by one. From x = 5 to x = 2 the path goes from 6 to 3 and covers pixels 5, 4
        // and 3. Upward lines below do the same in y.
        if (x1 < x0) {
            x0 += 1;
            x1 += 1;
        }
        // The half puts the path on the pixel row's centre, so that a stroke of width 1 covers
        // exactly that row and not half of two.
        cairo_move_to(c, x0, p0.y + 0.5);
        cairo_line_to(c, x1, p0.y + 0.5);
    } else if (p0.x == p1.x) {
        double y0 = p0.y, y1 = p1.y;
        if (y1 < y0) {
            y0 += 1;
            y1 += 1;
        }
        cairo_move_to(c, p0.x + 0.5, y0);
        cairo_line_to(c, p0.x + 0.5, y1);
    } else if (!crisp) {
        cairo_move_to(c, p0.x + 0.5, p0.y + 0.5);
        cairo_line_to(c, p1.x + 0.5, p1.y + 0.5);
    } else {
        // Bresenham's algorithm, with dy held negative so that err serves both axes. From (0,0) to
        // (4,2) err starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1); the loop stops
        // on reaching (4,2) without adding it.
        long dx = std::labs(long(p1.x) - p0.x), dy = -std::labs(long(p1.y) - p0.y);
        const long sx = p0.x < p1.x ? 1 : -1, sy = p0.y < p1.y ? 1 : -1;
        long err = dx + dy, x = p0.x, y = p0.y;
        while (!(x == p1.x && y == p1.y)) {
            pixels.push_back(RECT{LONG(x), LONG(y), LONG(x + 1), LONG(y + 1)});
            // Both tests must use the same doubled error, taken before either changes err; a step
            // that passes both moves diagonally.
            const long e2 = 2 * err;
            // Ties stay on the start's row or column, the same for either major axis.
            if (e2 > dy) {
                err += dy;
                x += sx;
            }
            if (e2 < dx) {
                err += dx;
                y += sy;
            }
        }
    }
}

// Draws an open or closed line through device points with the pen.
void drawLines(DcState& s, const std::vector<POINT>& pts, bool closed) {
    if (pts.size() < 2 || s.penNull())
        return;
    cairo_t* c = s.begin();
    if (!c)
        return;
    const int width = s.penWidth();
    const bool crisp = !s.quality.antialiasLines;
    const size_t n = pts.size();
    const size_t segments = closed ? n : n - 1;
    if (width == 1) {
        std::vector<RECT> pixels;
        // The modulo brings the last segment of a closed line back to point 0. An open line has
        // one segment fewer and does not reach it.
        for (size_t i = 0; i < segments; ++i)
            addThinSegment(c, pts[i], pts[(i + 1) % n], crisp, pixels);
        // This must come before the pixel fill, as it uses up the path of the straight segments.
        s.strokePen(c);
        if (!pixels.empty()) {
            // Stepped pixels follow the pen's pattern along the run.
            const int style = int(s.a.pen->pen.lopnStyle & PS_STYLE_MASK);
            const bool styled = style >= PS_DASH && style <= PS_DASHDOTDOT;
            cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
            cairo_new_path(c);
            if (styled && s.a.bkMode == OPAQUE) {
                for (const RECT& r : pixels)
                    cairo_rectangle(c, r.left, r.top, 1, 1);
                if (s.setColour(c, s.a.bk))
                    cairo_fill(c);
                cairo_new_path(c);
            }
            // The rows are indexed by style - 1, which works because PS_DASH to PS_DASHDOTDOT are
            // 1 to 4. They must agree with dashes(), or diagonals and straight lines of one pen
            // would look different.
            static const int runs[][6] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
            static const int lengths[] = {2, 2, 4, 6};
            size_t k = 0;
            for (const RECT& r : pixels) {
                bool on = true;
                if (styled) {
                    const int* run = runs[style - 1];
                    const int len = lengths[style - 1];
                    int period = 0;
                    for (int j = 0; j < len; ++j)
                        period += run[j];
                    // Finds the run that pixel k falls in; even runs are on. For dash-dot the
                    // period is 24, and k = 17 leaves 8 after the run of 9 and 2 after the run of
                    // 6, so it lies in run 2 and is drawn.
                    int pos = int(k % size_t(period)), j = 0;
                    while (pos >= run[j])
                        pos -= run[j++];
                    on = (j % 2) == 0;
                }
                if (on)
                    cairo_rectangle(c, r.left, r.top, 1, 1);
                // Pixels in gaps count too, and the counter is not reset between segments, so the
                // pattern continues round the corners of stepped lines.
                ++k;
            }
            if (s.setColour(c, s.a.pen->pen.lopnColor))
                cairo_fill(c);
            cairo_new_path(c);
        }
    } else {
        // An odd width is centred on the pixel centre and an even one on the pixel edge, so that
        // the sides of straight strokes fall on whole pixels.
        const double o = (width % 2) ? 0.5 : 0.0;
        cairo_move_to(c, pts[0].x + o, pts[0].y + o);
        for (size_t i = 1; i < n; ++i)
            cairo_line_to(c, pts[i].x + o, pts[i].y + o);
        if (closed)
            cairo_close_path(c);
        s.strokePen(c);
    }
    s.end();
}

std::vector<POINT> devPoints(const DcState& s, const POINT* pts, int count) {
    std::vector<POINT> out;
    // A negative count would turn into a huge size_t, so it is held at zero; the loop then adds
    // nothing.
    out.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        out.push_back(s.dev(pts[i].x, pts[i].y));
    return out;
}

// The path a shape's outline follows: through the centres of its edge pixels, or inside the
// frame for PS_INSIDEFRAME pens.
struct Box {
    double l, t, r, b;
};
// For a device rectangle from 0 to 10 the outline runs from 0.5 to 9.5. An inside-frame pen of
// width 3 insets that by 1, to 1.5 and 8.5, so that the stroke covers 0 to 10 and does not spill
// over.
Box outlineBox(const DcState& s, RECT d) {
    Box box{d.left + 0.5, d.top + 0.5, d.right - 0.5, d.bottom - 0.5};
    if (!s.penNull() && (s.a.pen->pen.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME) {
        const double inset = (s.penWidth() - 1) / 2.0;
        box.l += inset;
        box.t += inset;
        box.r -= inset;
        box.b -= inset;
    }
    return box;
}

void ellipsePath(cairo_t* c, const Box& b) {
    const double rx = std::max((b.r - b.l) / 2, 0.0), ry = std::max((b.b - b.t) / 2, 0.0);
    // A box without width or height cannot go through the scaling below, since a zero scale makes
    // the cairo matrix singular and puts the context into an error state. A flat rectangle takes
    // its place.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(c, b.l, b.t, b.r - b.l, b.b - b.t);
        return;
    }
    cairo_save(c);
    cairo_translate(c, (b.l + b.r) / 2, (b.t + b.b) / 2);
    cairo_scale(c, rx, ry);
    cairo_new_sub_path(c);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(c);
    // Restoring before the stroke keeps the pen out of the scaling; the path keeps its shape, but
    // a stroke made under the scale would be stretched with the radii.
    cairo_restore(c);
}

// Fills the current path with the brush (keeping the path) and strokes it with the pen.
void fillAndStroke(DcState& s, cairo_t* c, bool fill = true) {
    s.setLineAntialias(c);
    if (fill && s.a.brush && s.setBrush(c, s.a.brush.get())) {
        cairo_set_fill_rule(c, s.a.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING
                                                       : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill_preserve(c);
    }
    s.strokePen(c);
}

enum class ArcKind { Arc, Pie, Chord };

// Shared body of the arc, pie and chord calls. The first two points give the bounding rectangle;
// the other two merely set directions from the centre and need not lie on the ellipse.
BOOL arcShape(DcState& s, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
              ArcKind kind) {
    cairo_t* c = s.begin();
    if (!c)
        return FALSE;
    const Box b = outlineBox(s, s.devRect(RECT{x1, y1, x2, y2}));
    const double cx = (b.l + b.r) / 2, cy = (b.t + b.b) / 2;
    // The lower bound of half a pixel keeps the divisions below and the scale defined for an empty
    // rectangle.
    const double rx = std::max((b.r - b.l) / 2, 0.5), ry = std::max((b.b - b.t) / 2, 0.5);
    const POINT p3 = s.dev(x3, y3), p4 = s.dev(x4, y4);
    // Dividing by the radii maps the ellipse to the unit circle, so these are angles for the
    // scaled arc below and not true angles on the screen.
    const double a0 = std::atan2((p3.y + 0.5 - cy) / ry, (p3.x + 0.5 - cx) / rx);
    double a1 = std::atan2((p4.y + 0.5 - cy) / ry, (p4.x + 0.5 - cx) / rx);
    // Counter-clockwise on the screen is clockwise in y-down coordinates; equal radials draw
    // the whole ellipse.
    if (a1 >= a0)
        a1 -= 2 * M_PI;
    // Catches an end angle that rounding left a hair below the start, which would otherwise draw
    // next to nothing instead of the whole ellipse.
    if (std::fabs(a1 - a0) < 1e-9)
        a1 = a0 - 2 * M_PI;
    if (kind == ArcKind::Pie)
        cairo_move_to(c, cx, cy);
    cairo_save(c);
    cairo_translate(c, cx, cy);
    cairo_scale(c, rx, ry);
    if (kind == ArcKind::Pie)
        cairo_line_to(c, std::cos(a0), std::sin(a0));
    cairo_arc_negative(c, 0, 0, 1, a0, a1);
    cairo_restore(c);
    // Closing adds the second radius of a pie or the straight side of a chord. An arc stays open
    // and is not filled.
    if (kind != ArcKind::Arc)
        cairo_close_path(c);
    fillAndStroke(s, c, kind != ArcKind::Arc);
    s.end();
    return TRUE;
}

} // namespace

CPoint CDC::MoveTo(int x, int y) {
    CPoint old(state().a.current);
    state().a.current = POINT{x, y};
    return old;
}

// The current position moves even when there is no cairo context to draw on and the call returns
// FALSE. It is kept in logical units and converted when the line is drawn.
BOOL CDC::LineTo(int x, int y) {
    DcState& s = state();
    const POINT from = s.a.current;
    s.a.current = POINT{x, y};
    if (!s.cr)
        return FALSE;
    drawLines(s, {s.dev(from.x, from.y), s.dev(x, y)}, false);
    return TRUE;
}

CPoint CDC::GetCurrentPosition() const {
    return CPoint(state().a.current);
}

BOOL CDC::Polyline(const POINT* points, int count) {
    if (!points || count < 2 || !state().cr)
        return FALSE;
    drawLines(state(), devPoints(state(), points, count), false);
    return TRUE;
}

// Joins the current position to the given points and leaves the position at the last one, again
// also when nothing can be drawn. Polyline neither reads nor moves it.
BOOL CDC::PolylineTo(const POINT* points, int count) {
    if (!points || count < 1)
        return FALSE;
    std::vector<POINT> all{state().a.current};
    all.insert(all.end(), points, points + count);
    state().a.current = points[count - 1];
    if (!state().cr)
        return FALSE;
    drawLines(state(), devPoints(state(), all.data(), int(all.size())), false);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
    return points && count >= 2 ? PolyPolygon(points, &count, 1) : FALSE;
}

BOOL CDC::PolyPolygon(const POINT* points, const int* counts, int polygons) {
    DcState& s = state();
    if (!points || !counts || polygons <= 0)
        return FALSE;
    cairo_t* c = s.begin();
    if (!c)
        return FALSE;
    // The inside is filled between the vertices; the outline then covers the vertex pixels.
    std::vector<std::vector<POINT>> rings;
    const POINT* p = points;
    for (int i = 0; i < polygons; ++i) {
        // Rings are checked and converted before anything is painted, so a bad count leaves the
        // picture untouched. The begin above still needs its matching end on this way out.
        if (counts[i] < 2) {
            s.end();
            return FALSE;
        }
        rings.push_back(devPoints(s, p, counts[i]));
        p += counts[i];
    }
    if (s.a.brush && s.setBrush(c, s.a.brush.get())) {
        s.setLineAntialias(c);
        // The rings share one path, so that the fill rule works across them and an inner ring can
        // cut a hole. Filling them one by one would lose that.
        for (const auto& ring : rings) {
            cairo_move_to(c, ring[0].x, ring[0].y);
            for (size_t k = 1; k < ring.size(); ++k)
                cairo_line_to(c, ring[k].x, ring[k].y);
            cairo_close_path(c);
        }
        cairo_set_fill_rule(c, s.a.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING
                                                       : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(c);
    }
    s.end();
    // Outlines follow once the fill's begin and end pair is closed, because drawLines opens its
    // own. A null pen makes it return at once.
    for (const auto& ring : rings)
        drawLines(s, ring, true);
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    DcState& s = state();
    cairo_t* c = s.begin();
    if (!c)
        return FALSE;
    const RECT d = s.devRect(RECT{left, top, right, bottom});
    s.setLineAntialias(c);
    if (s.a.brush && s.setBrush(c, s.a.brush.get())) {
        // Without a pen the GDI leaves the last column and row unfilled.
        const int shrink = s.penNull() ? 1 : 0;
        cairo_rectangle(c, d.left, d.top, d.right - d.left - shrink, d.bottom - d.top - shrink);
        cairo_fill(c);
    }
    if (!s.penNull() && d.right > d.left && d.bottom > d.top) {
        const int w = s.penWidth();
        const bool inside = (s.a.pen->pen.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME;
        // The outline runs through the edge pixels, hence the - 1. A rectangle from 0 to 10 with a
        // one-pixel pen gives a path from 0.5 to 9.5, which covers columns 0 and 9.
        double l = d.left, t = d.top, r = d.right - 1, b = d.bottom - 1;
        double o = (w % 2) ? 0.5 : 0.0;
        if (inside) {
            l += (w - 1) / 2.0;
            t += (w - 1) / 2.0;
            r -= (w - 1) / 2.0;
            b -= (w - 1) / 2.0;
        }
        if (w == 1 && (r - l < 1 || b - t < 1)) {
            // A one-pixel-thin frame is a filled line.
            cairo_rectangle(c, d.left, d.top, d.right - d.left, d.bottom - d.top);
            if (s.setColour(c, s.a.pen->pen.lopnColor))
                cairo_fill(c);
        } else {
            cairo_rectangle(c, l + o, t + o, r - l, b - t);
            s.strokePen(c);
        }
    }
    // Clears the thin-frame rectangle that is left in the path when setColour reports nothing to
    // paint.
    cairo_new_path(c);
    s.end();
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT r) {
    return r ? Rectangle(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height) {
    DcState& s = state();
    cairo_t* c = s.begin();
    if (!c)
        return FALSE;
    const Box b = outlineBox(s, s.devRect(RECT{left, top, right, bottom}));
    // The width and height given are those of the whole corner ellipse, hence the halving. The cap
    // at half the box stops opposite corners from overlapping, and fabs allows for a negative
    // scale.
    const double rx = std::min(std::fabs(width * s.scaleX()) / 2, (b.r - b.l) / 2);
    const double ry = std::min(std::fabs(height * s.scaleY()) / 2, (b.b - b.t) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(c, b.l, b.t, b.r - b.l, b.b - b.t);
    } else {
        auto corner = [&](double x, double y, double from) {
            cairo_save(c);
            cairo_translate(c, x, y);
            cairo_scale(c, rx, ry);
            cairo_arc(c, 0, 0, 1, from, from + M_PI / 2);
            cairo_restore(c);
        };
        // The corners run clockwise from the top right. cairo_arc draws a line from the current
        // point to its own start, which makes the straight sides, so the order matters; closing
        // the path adds the top side.
        cairo_new_sub_path(c);
        corner(b.r - rx, b.t + ry, -M_PI / 2);
        corner(b.r - rx, b.b - ry, 0);
        corner(b.l + rx, b.b - ry, M_PI / 2);
        corner(b.l + rx, b.t + ry, M_PI);
        cairo_close_path(c);
    }
    fillAndStroke(s, c);
    s.end();
    return TRUE;
}

BOOL CDC::RoundRect(LPCRECT r, POINT corner) {
    return r ? RoundRect(r->left, r->top, r->right, r->bottom, corner.x, corner.y) : FALSE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    DcState& s = state();
    cairo_t* c = s.begin();
    if (!c)
        return FALSE;
    ellipsePath(c, outlineBox(s, s.devRect(RECT{left, top, right, bottom})));
    fillAndStroke(s, c);
    s.end();
    return TRUE;
}

BOOL CDC::Ellipse(LPCRECT r) {
    return r ? Ellipse(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return arcShape(state(), x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Arc);
}
BOOL CDC::Arc(LPCRECT r, POINT a, POINT b) {
    return r ? Arc(r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y) : FALSE;
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return arcShape(state(), x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Pie);
}
BOOL CDC::Pie(LPCRECT r, POINT a, POINT b) {
    return r ? Pie(r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y) : FALSE;
}
BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return arcShape(state(), x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Chord);
}
BOOL CDC::Chord(LPCRECT r, POINT a, POINT b) {
    return r ? Chord(r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y) : FALSE;
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    DcState& s = state();
    if (!rect || !brush)
        return;
    auto data = gdi::lookup(brush->m_hObject, OBJ_BRUSH);
    if (!data)
        return;
    const RECT d = s.devRect(*rect);
    if (d.right <= d.left || d.bottom <= d.top)
        return;
    cairo_t* c = s.begin();
    if (!c)
        return;
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(c, d.left, d.top, d.right - d.left, d.bottom - d.top);
    // FillRect paints the brush as it is, whatever the pen's raster operation.
    const int rop = s.a.rop2;
    // setBrush takes the raster operation from the shared state, so it is swapped for the duration
    // of the call and must be put back on the way out.
    s.a.rop2 = R2_COPYPEN;
    if (s.setBrush(c, data.get()))
        cairo_fill(c);
    s.a.rop2 = rop;
    cairo_new_path(c);
    s.end();
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (!rect || !brush)
        return;
    CRect r(rect);
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return;
    DcState& s = state();
    // The logical size of one device pixel, so that the frame stays thin at other scales; at least
    // 1, as a zero width would give empty edges.
    const int w = std::max(1, s.logWidth(1)), h = std::max(1, s.logHeight(1));
    CRect edges[4] = {{r.left, r.top, r.right, r.top + h},
                      {r.left, r.bottom - h, r.right, r.bottom},
                      {r.left, r.top, r.left + w, r.bottom},
                      {r.right - w, r.top, r.right, r.bottom}};
    for (const CRect& e : edges)
        FillRect(&e, brush);
}

void CDC::InvertRect(LPCRECT rect) {
    DcState& s = state();
    if (!rect)
        return;
    const RECT d = s.devRect(*rect);
    cairo_t* c = s.begin();
    if (!c)
        return;
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(c, d.left, d.top, d.right - d.left, d.bottom - d.top);
    // Difference with white turns a channel d into 255 - d, so inverting the same rectangle twice
    // restores it.
    cairo_set_operator(c, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_fill(c);
    s.end();
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    if (!rect)
        return;
    // The colour stays behind as the background colour after the call. Callers that need the old
    // one must save it, as DrawEdge does.
    SetBkColor(color);
    ionwright::fillDeviceRect(state(), state().devRect(*rect), color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    if (!rect)
        return;
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
               bottomRight);
}

// The top and left lines stop one short, leaving the top-right and bottom-left corners to the
// other colour. The last two calls pass an extent of -1, which puts right before left or bottom
// before top, so they depend on devRect ordering the corners: fillDeviceRect drops inverted
// rectangles.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::DrawFocusRect(LPCRECT rect) {
    DcState& s = state();
    if (!rect)
        return;
    const RECT d = s.devRect(*rect);
    if (d.right - d.left < 1 || d.bottom - d.top < 1)
        return;
    cairo_t* c = s.begin();
    if (!c)
        return;
    // Every other pixel of the frame inverted, so that drawing it again removes it.
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    for (LONG x = d.left; x < d.right; x += 2) {
        cairo_rectangle(c, x, d.top, 1, 1);
        if (d.bottom - 1 > d.top)
            cairo_rectangle(c, x, d.bottom - 1, 1, 1);
    }
    // Starts two below the top and stops before the bottom row, since those rows are done above. A
    // 5 x 5 frame at 0 gets x = 0, 2 and 4 on the top and bottom rows and y = 2 on the two sides.
    for (LONG y = d.top + 2; y < d.bottom - 1; y += 2) {
        cairo_rectangle(c, d.left, y, 1, 1);
        if (d.right - 1 > d.left)
            cairo_rectangle(c, d.right - 1, y, 1, 1);
    }
    cairo_set_operator(c, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(c, 1, 1, 1);
    // One fill for the whole pattern, so that a pixel is inverted once per call.
    cairo_fill(c);
    s.end();
}

BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags) {
    if (!rect)
        return FALSE;
    DcState& s = state();
    CRect r(rect);
    const COLORREF hilight = ionwright::systemColor(20), light = ionwright::systemColor(22),
                   shadow = ionwright::systemColor(16), dark = ionwright::systemColor(21),
                   face = ionwright::systemColor(15), frame = ionwright::systemColor(6);
    const COLORREF bkSaved = s.a.bk;
    // Paints one ring a unit wide on the flagged sides, then shrinks r by those sides so that the
    // next ring or the middle fits inside. Bottom and right are painted last and so take the
    // corners they share with top and left.
    auto ring = [&](COLORREF tl, COLORREF br) {
        if (r.IsRectEmpty())
            return;
        if (flags & BF_TOP)
            FillSolidRect(r.left, r.top, r.Width(), 1, tl);
        if (flags & BF_LEFT)
            FillSolidRect(r.left, r.top, 1, r.Height(), tl);
        if (flags & BF_BOTTOM)
            FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, br);
        if (flags & BF_RIGHT)
            FillSolidRect(r.right - 1, r.top, 1, r.Height(), br);
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_BOTTOM)
            --r.bottom;
        if (flags & BF_RIGHT)
            --r.right;
    };
    const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (flags & BF_MONO) {
        if (outer)
            ring(frame, frame);
        if (inner)
            ring(ionwright::systemColor(5), ionwright::systemColor(5));
    } else if (flags & BF_FLAT) {
        if (outer)
            ring(shadow, shadow);
        if (inner)
            ring(face, face);
    } else {
        // Outer ring, then inner ring, in the classic scheme's four shades.
        if (outer & BDR_RAISEDOUTER)
            ring(light, dark);
        else if (outer & BDR_SUNKENOUTER)
            ring(shadow, hilight);
        if (inner & BDR_RAISEDINNER)
            ring(hilight, shadow);
        else if (inner & BDR_SUNKENINNER)
            ring(dark, light);
    }
    // r is by now what the rings left over. With a raised outer and inner edge on four sides, 0 to
    // 10 has become 2 to 8, and BF_ADJUST hands that same rectangle back to the caller.
    if ((flags & BF_MIDDLE) && !r.IsRectEmpty())
        FillSolidRect(&r, face);
    // The rings and the middle are painted by FillSolidRect, which sets the background colour as
    // it goes.
    s.a.bk = bkSaved;
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}
