/*
 * Paints a round gauge with a logarithmic scale and keeps the values, limits, colours and texts it
 * shows. The setters store their argument and ask for a repaint, some only when something changed.
 * ToScale brings values, limits and scale ends onto one log10 axis, and AngleOfValue maps that
 * axis to the needle's angle. Draw builds the picture from back to front: face, region bands,
 * ticks, labels, reading, needle, message and the label below. Shapes go through cairo, texts
 * through the device context.
 */
#include <ionwright/outside/controls/ControlValue.h>
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/framework/PaintDC.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CDialCtl, CWnd)

BEGIN_MESSAGE_MAP(CDialCtl, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_ERASEBKGND, &CDialCtl::OnEraseMessage)
END_MESSAGE_MAP()

namespace {
// In order: first region, regions between, last region.
constexpr COLORREF kRegionDefaults[] = {RGB(67, 176, 92), RGB(247, 181, 41), RGB(226, 64, 58)};
constexpr double kStart = 225.0; // degrees, the minimum
// Running clockwise from 225 degrees, the scale ends at -45, which leaves the bottom quarter free
// for the reading and message.
constexpr double kSweep = 270.0;
} // namespace

CDialCtl::CDialCtl() = default;
CDialCtl::~CDialCtl() = default;

// Setters may run before the window exists; they then only store, and the first paint shows the
// result.
void CDialCtl::Redraw() {
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CDialCtl::SetMaximum(double maximum) {
    m_dMaximum = maximum;
    Redraw();
}

void CDialCtl::SetMinimum(double minimum) {
    m_dMinimum = minimum;
    Redraw();
}

void CDialCtl::SetNumberOfRegions(int regions) {
    regions = std::clamp(regions, 0, 16);
    // Added regions get the maximum of this moment as their limit, and a later SetMaximum does not
    // change them. Going from 2 to 4 regions with maximum 3.0 sets limits 3 and 4 to 3.0.
    m_Limits.resize(size_t(regions), m_dMaximum);
    Redraw();
}

void CDialCtl::SetRegionLimit(int region, double limit) {
    if (region < 1 || region > int(m_Limits.size()))
        return;
    m_Limits[size_t(region - 1)] = limit;
    Redraw();
}

double CDialCtl::GetRegionLimit(int region) const {
    if (region < 1 || region > int(m_Limits.size()))
        return 0.0;
    return m_Limits[size_t(region - 1)];
}

void CDialCtl::SetRegionColour(int region, COLORREF colour) {
    if (region < 1 || region > 16)
        return;
    // Colours are kept apart from the limits, so they can be set before the number of regions.
    // CLR_INVALID marks the gaps: setting region 3 first leaves 1 and 2 on their defaults.
    if (m_Colours.size() < size_t(region))
        m_Colours.resize(size_t(region), CLR_INVALID);
    m_Colours[size_t(region - 1)] = colour;
    Redraw();
}

COLORREF CDialCtl::GetRegionColour(int region) const {
    if (region >= 1 && size_t(region) <= m_Colours.size() &&
        m_Colours[size_t(region - 1)] != CLR_INVALID)
        return m_Colours[size_t(region - 1)];
    // Green below the first trip level, red above the last, amber between.
    int n = int(m_Limits.size());
    // Region 1 is tested first, so a single region is green; two give green and red, three green,
    // amber and red. A number outside the regions ends at the grey below.
    if (region == 1)
        return kRegionDefaults[0];
    if (region == n && n >= 2)
        return kRegionDefaults[2];
    if (region >= 2 && region < n)
        return kRegionDefaults[1];
    return RGB(150, 150, 150);
}

void CDialCtl::SetLabel(const char* label) {
    m_strLabel = label ? label : "";
    Redraw();
}

void CDialCtl::SetValue(double value) {
    // m_dValue starts at 0.0, so without the flag a first SetValue(0.0) would be taken for no
    // change.
    if (m_bValueSet && value == m_dValue)
        return;
    m_dValue = value;
    m_bValueSet = true;
    Redraw();
}

void CDialCtl::ShowMessage(const char* message) {
    // A null message counts as shown but empty, and Draw paints nothing for it.
    CString m = message ? message : "";
    if (m_bMessageShown && m == m_strMessage)
        return;
    m_strMessage = m;
    m_bMessageShown = true;
    Redraw();
}

void CDialCtl::HideMessage() {
    if (!m_bMessageShown)
        return;
    // The text stays, so GetMessage still returns it after hiding.
    m_bMessageShown = false;
    Redraw();
}

void CDialCtl::SwitchOn() {
    if (m_bOn)
        return;
    m_bOn = true;
    Redraw();
}

void CDialCtl::SwitchOff() {
    if (!m_bOn)
        return;
    m_bOn = false;
    Redraw();
}

void CDialCtl::SetLinearValues(bool linear) {
    // Stored values and limits are not converted, only read differently. In linear mode both scale
    // ends must be positive; with the default minimum of -9.0 no scale or needle is drawn.
    m_bLinear = linear;
    Redraw();
}

void CDialCtl::SetUnits(const char* units) {
    m_strUnits = units ? units : "";
    Redraw();
}

double CDialCtl::ToScale(double value) const {
    if (!m_bLinear)
        return value;
    // Zero, negative and NaN pressures have no logarithm and become minus infinity, which callers
    // test for with isfinite. A pressure of 1e-5 becomes -5.
    return value > 0.0 ? std::log10(value) : -HUGE_VAL;
}

int CDialCtl::GetValueRegion() const {
    if (m_Limits.empty() || !m_bValueSet || !std::isfinite(ToScale(m_dValue)))
        return 0;
    double v = ToScale(m_dValue);
    // A value on a limit belongs to the lower region, and the last limit is not tested, so values
    // above it still fall in the last region. With limits -6, -3 and 3, the value -6 gives 1, -4.5
    // gives 2 and 5 gives 3.
    for (size_t i = 0; i + 1 < m_Limits.size(); ++i)
        if (v <= ToScale(m_Limits[i]))
            return int(i) + 1;
    return int(m_Limits.size());
}

CString CDialCtl::GetReadingText() const {
    if (!m_bValueSet)
        return "";
    // The reading is always a pressure: a log value of -4.7 is written as "2.0e-05" plus the unit.
    // A power too large for a double becomes infinite and gives an empty text.
    double p = m_bLinear ? m_dValue : std::pow(10.0, m_dValue);
    if (!std::isfinite(p))
        return "";
    std::string s = ionwright::formatExponential(p, 1);
    if (!m_strUnits.IsEmpty())
        s += std::string(" ") + (const char*)m_strUnits;
    return s.c_str();
}

double CDialCtl::AngleOfValue(double value) const {
    // On the default scale from -9 to 3, the value -3 gives f = 0.5 and so 90 degrees, straight
    // up. Values beyond the ends are clamped to them; a scale without finite, different ends gives
    // the start angle.
    double lo = ToScale(m_dMinimum), hi = ToScale(m_dMaximum);
    double v = ToScale(value);
    double f = 0.0;
    // A scale may run either way (a gauge whose pressure falls as its reading rises).
    if (std::isfinite(lo) && std::isfinite(hi) && hi != lo) {
        // An infinite value goes to the end that lies in its direction: minus infinity to the
        // start of a rising scale, but to the far end of a falling one.
        if (std::isfinite(v))
            f = std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
        else
            f = (v > 0) == (hi > lo) ? 1.0 : 0.0;
    }
    return kStart - kSweep * f;
}

void CDialCtl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw(dc, client);
}

LRESULT CDialCtl::OnEraseMessage(WPARAM, LPARAM) {
    return OnEraseBkgnd(nullptr);
}

BOOL CDialCtl::OnEraseBkgnd(CDC*) {
    // Claims the erase as done, because Draw covers the whole rectangle.
    return TRUE;
}

namespace {
double rad(double degrees) {
    return degrees * M_PI / 180.0;
}
// Angles go counter-clockwise from three o'clock; y grows downwards.
void polar(double cx, double cy, double r, double degrees, double& x, double& y) {
    // Zero degrees points right and 90 up; the sine is subtracted because y grows downwards.
    x = cx + r * std::cos(rad(degrees));
    y = cy - r * std::sin(rad(degrees));
}
// An arc band between two angles (from > to, clockwise in screen terms).
void band(cairo_t* cr, double cx, double cy, double r, double from, double to) {
    // Starts a fresh sub-path, so no straight line joins the arc to an earlier current point.
    cairo_new_sub_path(cr);
    // Cairo's angles grow clockwise on a y-down surface, hence the minus signs. With from below
    // to, cairo would add a full turn and draw the rest of the circle instead.
    cairo_arc(cr, cx, cy, r, -rad(from), -rad(to));
}
CString decadeText(int k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "1e%d", k);
    return buf;
}
} // namespace

namespace {
int labelHeight(const CRect& rect) {
    return std::clamp(int(rect.Height()) / 9, 10, 18);
}
} // namespace

void CDialCtl::GetFaceGeometry(const CRect& rect, double* cx, double* cy, double* radius) const {
    CRect faceArea = rect;
    // Room for the label is taken off first. In a 200 by 200 rectangle the label height is 18, the
    // face area 178 high, and the radius (178 - 4) / 2 = 87.
    faceArea.bottom -= labelHeight(rect) + 4;
    double size = std::min(faceArea.Width(), faceArea.Height()) - 4;
    *cx = faceArea.left + faceArea.Width() / 2.0;
    *cy = faceArea.top + faceArea.Height() / 2.0;
    *radius = size < 20 ? 0.0 : size / 2;
}

void CDialCtl::Draw(CDC& dc, const CRect& rect) {
    using namespace ionwright::paint;
    dc.FillSolidRect(&rect, face());
    int labelH = labelHeight(rect);
    double cx, cy, r;
    GetFaceGeometry(rect, &cx, &cy, &r);
    // Too small for a face: only the label is drawn, over the whole rectangle.
    if (r <= 0) {
        text(dc, m_strLabel, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kText, font(10));
        return;
    }
    bool on = m_bOn;
    double lo = ToScale(m_dMinimum), hi = ToScale(m_dMaximum);
    // Guards the divisions by hi - lo and the conversions of the scale ends to int below.
    bool scaleOk = std::isfinite(lo) && std::isfinite(hi) && hi != lo;
    // The loops need sorted ends, while the angles use lo and hi so that a falling scale keeps its
    // direction.
    double low = std::min(lo, hi), high = std::max(lo, hi);
    COLORREF faceColour = on ? RGB(36, 41, 51) : RGB(78, 80, 84);
    COLORREF tickColour = on ? RGB(232, 236, 240) : RGB(150, 150, 150);
    int tickFont = std::clamp(int(r / 7), 7, 13);
    {
        SmoothScope s(dc);
        cairo_t* cr = s.cr();
        if (!cr)
            return;
        // Bezel and face.
        cairo_pattern_t* bezel = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
        cairo_pattern_add_color_stop_rgb(bezel, 0, 0.93, 0.94, 0.95);
        cairo_pattern_add_color_stop_rgb(bezel, 1, 0.55, 0.57, 0.60);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_set_source(cr, bezel);
        cairo_fill(cr);
        cairo_pattern_destroy(bezel);
        double fr = r * 0.93;
        // From here to the end of the block this name hides the face() colour function used above.
        cairo_pattern_t* face =
            cairo_pattern_create_radial(cx, cy - fr * 0.4, fr * 0.1, cx, cy, fr);
        COLORREF inner = mix(faceColour, RGB(255, 255, 255), 0.12);
        cairo_pattern_add_color_stop_rgb(face, 0, GetRValue(inner) / 255.0,
                                         GetGValue(inner) / 255.0, GetBValue(inner) / 255.0);
        cairo_pattern_add_color_stop_rgb(face, 1, GetRValue(faceColour) / 255.0,
                                         GetGValue(faceColour) / 255.0,
                                         GetBValue(faceColour) / 255.0);
        cairo_arc(cr, cx, cy, fr, 0, 2 * M_PI);
        cairo_set_source(cr, face);
        cairo_fill(cr);
        cairo_pattern_destroy(face);

        // Regions as a coloured band inside the scale.
        double bandR = fr * 0.80, bandW = std::max(3.0, fr * 0.10);
        cairo_set_line_width(cr, bandW);
        // Butt caps end each band exactly at its angle, so neighbouring bands do not run into each
        // other.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        double from = kStart;
        for (size_t i = 0; i < m_Limits.size() && scaleOk; ++i) {
            // The last region runs to the end of the scale whatever its limit. On -9 to 3 with
            // limits -6, -3 and 3, the bands end at 157.5, 90 and -45 degrees.
            double to = i + 1 == m_Limits.size() ? kStart - kSweep : AngleOfValue(m_Limits[i]);
            // A limit without a place on the scale is passed over, and the next region takes up
            // its stretch.
            if (!std::isfinite(ToScale(m_Limits[i])) && i + 1 != m_Limits.size())
                continue;
            // A repeated or out-of-order limit gives no band and leaves the start where it was;
            // band needs from above to.
            if (to < from) {
                COLORREF c = GetRegionColour(int(i) + 1);
                if (!on)
                    c = mix(c, RGB(120, 120, 120), 0.7);
                setColour(cr, c);
                band(cr, cx, cy, bandR, from, to);
                cairo_stroke(cr);
                from = to;
            }
        }
        // The scale: an arc, a major tick per decade and minor ticks at 2..9 when there is room.
        setColour(cr, tickColour);
        cairo_set_line_width(cr, 1.2);
        band(cr, cx, cy, fr * 0.87, kStart, kStart - kSweep);
        cairo_stroke(cr);
        if (scaleOk) {
            // Minor ticks need at most eight decades and a radius above 45 pixels; otherwise they
            // would crowd.
            bool minor = (high - low) <= 8 && r > 45;
            // Starts a decade early when the scale begins inside one, so its minor ticks appear
            // too. From -4.5, k starts at -5; m = 3 (-4.52) is skipped and m = 4 (-4.40) drawn.
            for (int k = int(std::floor(low)); k <= int(std::ceil(high)); ++k) {
                for (int m = 1; m <= 9; ++m) {
                    if (m > 1 && !minor)
                        break;
                    double v = k + std::log10(double(m));
                    // The small tolerance keeps ticks that lie exactly on an end from being lost
                    // to rounding.
                    if (v < low - 1e-9 || v > high + 1e-9)
                        continue;
                    double a = kStart - kSweep * (v - lo) / (hi - lo);
                    double x1, y1, x2, y2;
                    polar(cx, cy, fr * 0.87, a, x1, y1);
                    polar(cx, cy, fr * (m == 1 ? 0.74 : 0.80), a, x2, y2);
                    cairo_set_line_width(cr, m == 1 ? 2.0 : 1.0);
                    cairo_move_to(cr, x1, y1);
                    cairo_line_to(cr, x2, y2);
                    cairo_stroke(cr);
                }
            }
        }
    }
    // Decade labels (through the context's text, in its fonts).
    if (scaleOk) {
        // Allows one label interval per 14 pixels of radius, but at least three. With radius 87
        // and 12 decades, 12 / 6.2 rounds up to a step of 2.
        int step = std::max(1, int(std::ceil((high - low) / std::max(3.0, r / 14))));
        for (int k = int(std::ceil(low)); k <= int(std::floor(high)); ++k) {
            // The top decade is labelled even when it is off the step: -9 to 2 by twos gives -9,
            // -7 and so on up to 1, then 2.
            if ((k - int(std::ceil(low))) % step != 0 && k != int(std::floor(high)))
                continue;
            double a = kStart - kSweep * (k - lo) / (hi - lo);
            double x, y;
            polar(cx, cy, r * 0.93 * 0.58, a, x, y);
            CRect t(int(x) - 30, int(y) - tickFont, int(x) + 30, int(y) + tickFont);
            text(dc, decadeText(k), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, tickColour,
                 font(tickFont));
        }
    }
    // The reading and the message sit in the gap at the bottom of the scale, where the needle
    // never goes.
    int readH = std::clamp(int(r / 7), 8, 15);
    if (on && m_bValueSet) {
        CRect t(int(cx - r * 0.5), int(cy + r * 0.46), int(cx + r * 0.5),
                int(cy + r * 0.46) + readH + 4);
        text(dc, GetReadingText(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(255, 255, 255),
             font(readH, true));
    }
    {
        // A second cairo pass after the texts, so the needle lies over the decade labels and the
        // reading.
        SmoothScope s(dc);
        cairo_t* cr = s.cr();
        // The needle with its hub, only while on.
        if (cr && on && m_bValueSet && scaleOk) {
            double a = AngleOfValue(m_dValue);
            double tipX, tipY, tailX, tailY;
            polar(cx, cy, r * 0.82, a, tipX, tipY);
            // The tail lies on the far side of the hub, so the needle passes through the centre.
            polar(cx, cy, r * 0.14, a + 180, tailX, tailY);
            // At right angles to the needle in screen coordinates: for 90 degrees it is (-1, 0),
            // so an upright needle gets its width sideways.
            double nx = -std::sin(rad(a)), ny = -std::cos(rad(a)); // across the needle
            double w = std::max(2.0, r * 0.045);
            cairo_move_to(cr, tipX, tipY);
            cairo_line_to(cr, tailX + nx * w, tailY + ny * w);
            cairo_line_to(cr, tailX - nx * w, tailY - ny * w);
            cairo_close_path(cr);
            // A soft shadow first, then the needle.
            cairo_save(cr);
            cairo_translate(cr, 1.5, 2.0);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
            cairo_fill_preserve(cr);
            cairo_restore(cr);
            setColour(cr, RGB(255, 94, 46));
            cairo_fill(cr);
            double hub = std::max(3.0, r * 0.09);
            cairo_arc(cr, cx, cy, hub, 0, 2 * M_PI);
            cairo_pattern_t* g =
                cairo_pattern_create_radial(cx - hub / 3, cy - hub / 3, 0, cx, cy, hub);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.95, 0.95);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.47, 0.5);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
        // The message, in a rounded box over the lower face.
        if (cr && m_bMessageShown && !m_strMessage.IsEmpty()) {
            int mh = std::clamp(int(r / 7.5), 8, 14);
            int tw = textWidth(dc, m_strMessage, font(mh, true));
            // The box fits the text plus 14 pixels, up to 1.15 radii; longer messages are cut with
            // an ellipsis when the text is drawn.
            double bw = std::min(r * 1.15, tw + 14.0), bh = mh + 8.0;
            double bx = cx - bw / 2, by = cy + r * 0.66;
            roundedRect(cr, bx, by, bw, bh, 4);
            cairo_set_source_rgba(cr, 0.05, 0.05, 0.05, 0.78);
            cairo_fill_preserve(cr);
            setColour(cr, RGB(255, 205, 70));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
    }
    if (m_bMessageShown && !m_strMessage.IsEmpty()) {
        // Height and position repeat those of the box above and must change together with them, or
        // the text leaves its box.
        int mh = std::clamp(int(r / 7.5), 8, 14);
        double bw = r * 1.15;
        CRect t(int(cx - bw / 2), int(cy + r * 0.66), int(cx + bw / 2),
                int(cy + r * 0.66 + mh + 8));
        text(dc, m_strMessage, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
             RGB(255, 220, 120), font(mh, true));
    }
    // The label right under the face.
    int labelTop = std::min(int(rect.bottom) - labelH - 4, int(cy + r) + 2);
    // The top follows the face but is capped so that the label still ends inside the rectangle. In
    // 100 by 200 the face ends at 137 and the label starts at 139.
    CRect label(rect.left, labelTop, rect.right, labelTop + labelH + 4);
    text(dc, m_strLabel, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
         on ? kText : kDimText, font(labelH - 2, true));
}
