/*
 * Shows a state as a coloured disc, with one colour per state in m_Colours and the state number in
 * m_nState. The setters change these and ask for a repaint only when a window exists, so a lamp
 * can be set up before it is created. A repaint runs from OnPaint through Draw to drawLamp, and
 * the colour comes from GetColour, which also copes with a state that has no entry in the vector.
 * drawLamp depends on nothing in the class, so other code can draw a lamp with it.
 */
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/framework/PaintDC.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CLampCtl, CWnd)

BEGIN_MESSAGE_MAP(CLampCtl, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_ERASEBKGND, &CLampCtl::OnEraseMessage)
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kDefaults[] = {RGB(225, 45, 45), RGB(40, 200, 80), RGB(255, 176, 32),
                                  RGB(160, 160, 160)};
// States past the end of the table are grey, so a lamp can have more states than there are default
// colours.
COLORREF defaultColour(size_t state) {
    return state < std::size(kDefaults) ? kDefaults[state] : RGB(160, 160, 160);
}
} // namespace

CLampCtl::CLampCtl() : m_Colours{defaultColour(0), defaultColour(1)} {}
CLampCtl::~CLampCtl() = default;

// Growing keeps the colours already set and fills in only the new entries; shrinking drops the
// tail. m_nState stays as it is, so a lamp in state 3 cut to two states shows kUnknownColour.
void CLampCtl::SetNumberOfStates(int states) {
    states = std::clamp(states, 1, 256);
    size_t old = m_Colours.size();
    m_Colours.resize(size_t(states));
    for (size_t i = old; i < m_Colours.size(); ++i)
        m_Colours[i] = defaultColour(i);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CLampCtl::SetStateColour(int state, COLORREF colour) {
    if (state < 0 || state >= int(m_Colours.size()))
        return;
    m_Colours[size_t(state)] = colour;
    if (state == m_nState && GetSafeHwnd())
        Invalidate(FALSE);
}

COLORREF CLampCtl::GetStateColour(int state) const {
    if (state < 0 || state >= int(m_Colours.size()))
        return kUnknownColour;
    return m_Colours[size_t(state)];
}

// Any number is accepted, including one without a colour. The colours before and after are
// compared, so moving between two states of the same colour causes no repaint.
void CLampCtl::SetState(int state) {
    if (state == m_nState)
        return;
    COLORREF before = GetColour();
    m_nState = state;
    if (GetColour() != before && GetSafeHwnd())
        Invalidate(FALSE);
}

void CLampCtl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw(dc, client);
}

LRESULT CLampCtl::OnEraseMessage(WPARAM, LPARAM) {
    return OnEraseBkgnd(nullptr);
}

// TRUE reports the background as erased. Draw fills the whole rectangle itself, so a separate
// erase would only add flicker.
BOOL CLampCtl::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CLampCtl::Draw(CDC& dc, const CRect& rect) {
    dc.FillSolidRect(&rect, ionwright::paint::face());
    ionwright::drawLamp(dc, rect, GetColour());
}

namespace ionwright {

void drawLamp(CDC& dc, const CRect& rect, COLORREF colour) {
    using namespace paint;
    // Leaves one pixel free on each side of the shorter dimension: 20 by 16 gives d = 14 and r =
    // 7. Below 3 nothing is drawn.
    int d = std::min(rect.Width(), rect.Height()) - 2;
    if (d < 3)
        return;
    double r = d / 2.0;
    double cx = rect.left + rect.Width() / 2.0, cy = rect.top + rect.Height() / 2.0;
    SmoothScope s(dc);
    cairo_t* cr = s.cr();
    // Without a cairo surface the lamp becomes a plain square of the same extent.
    if (!cr) {
        CRect e(int(cx - r), int(cy - r), int(cx + r), int(cy + r));
        dc.FillSolidRect(&e, colour);
        return;
    }
    // A dark rim, the lit glass brighter towards the upper left, and a small highlight.
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    setColour(cr, mix(colour, RGB(0, 0, 0), 0.55));
    cairo_fill(cr);
    // The rim is 12% of the radius but at least one pixel: r = 20 gives g = 17.6, while r = 7
    // gives g = 6.
    double g = r - std::max(1.0, r * 0.12);
    COLORREF light = mix(colour, RGB(255, 255, 255), 0.45);
    COLORREF dark = mix(colour, RGB(0, 0, 0), 0.25);
    cairo_pattern_t* p =
        cairo_pattern_create_radial(cx - g * 0.35, cy - g * 0.35, g * 0.05, cx, cy, g);
    cairo_pattern_add_color_stop_rgb(p, 0, GetRValue(light) / 255.0, GetGValue(light) / 255.0,
                                     GetBValue(light) / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 0.6, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0,
                                     GetBValue(colour) / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, GetRValue(dark) / 255.0, GetGValue(dark) / 255.0,
                                     GetBValue(dark) / 255.0);
    cairo_arc(cr, cx, cy, g, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern while it is the source; this drops the
    // one from its creation.
    cairo_pattern_destroy(p);
    if (r >= 4) {
        cairo_arc(cr, cx - g * 0.32, cy - g * 0.38, g * 0.28, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
        cairo_fill(cr);
    }
}

} // namespace ionwright
