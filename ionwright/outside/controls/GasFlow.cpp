/*
 * Paints a horizontal bar filled in proportion to a position within a range, with the window's
 * text centred on top. The scroll-bar message handlers forward to the public methods, so direct
 * calls and messages get the same clamping. The range may run in either direction, and the
 * position is kept inside it whenever either one changes. Draw covers the whole rectangle,
 * background included, so the erase handlers only report the work as done.
 */
#include <ionwright/outside/controls/GasFlow.h>
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/framework/PaintDC.h>

#include <cairo.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CGasFlow, CWnd)

BEGIN_MESSAGE_MAP(CGasFlow, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_ERASEBKGND, &CGasFlow::OnEraseMessage)
ON_MESSAGE(SBM_SETPOS, &CGasFlow::OnSbmSetPos)
ON_MESSAGE(SBM_GETPOS, &CGasFlow::OnSbmGetPos)
ON_MESSAGE(SBM_SETRANGE, &CGasFlow::OnSbmSetRange)
ON_MESSAGE(SBM_GETRANGE, &CGasFlow::OnSbmGetRange)
ON_MESSAGE(WM_SETTEXT, &CGasFlow::OnSetText)
END_MESSAGE_MAP()

CGasFlow::CGasFlow() = default;
CGasFlow::~CGasFlow() = default;

int CGasFlow::SetScrollPos(int pos, BOOL redraw) {
    int old = m_nPos;
    // std::clamp needs its lower bound first, so the ends are sorted; a range of 100 to 0 works
    // like 0 to 100 here.
    m_nPos = std::clamp(pos, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
    if (redraw && old != m_nPos && GetSafeHwnd())
        Invalidate(FALSE);
    return old;
}

void CGasFlow::SetScrollRange(int minimum, int maximum, BOOL redraw) {
    m_nMin = minimum;
    m_nMax = maximum;
    // A position outside the new range moves to its nearest end: 80 becomes 50 when the range
    // turns into 0 to 50.
    m_nPos = std::clamp(m_nPos, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
    if (redraw && GetSafeHwnd())
        Invalidate(FALSE);
}

void CGasFlow::GetScrollRange(int* minimum, int* maximum) const {
    if (minimum)
        *minimum = m_nMin;
    if (maximum)
        *maximum = m_nMax;
}

void CGasFlow::SetFlowText(const char* text) {
    SetWindowText(text);
}

CString CGasFlow::GetFlowText() const {
    CString s;
    GetWindowText(s);
    return s;
}

double CGasFlow::GetFillFraction() const {
    // A range of no length would divide by zero below, so it counts as an empty bar.
    if (m_nMax == m_nMin)
        return 0.0;
    // Both differences carry the range's direction, so it cancels out: position 25 in a range of
    // 100 to 0 gives -75 / -100 = 0.75.
    return std::clamp(double(m_nPos - m_nMin) / double(m_nMax - m_nMin), 0.0, 1.0);
}

LRESULT CGasFlow::OnSbmSetPos(WPARAM wParam, LPARAM lParam) {
    return SetScrollPos(int(wParam), BOOL(lParam));
}

LRESULT CGasFlow::OnSbmGetPos(WPARAM, LPARAM) {
    return m_nPos;
}

LRESULT CGasFlow::OnSbmSetRange(WPARAM wParam, LPARAM lParam) {
    int old = m_nPos;
    // The range changes without a repaint, so the new fill shows at the next one. The result is
    // the position before clamping.
    SetScrollRange(int(wParam), int(lParam), FALSE);
    return old;
}

LRESULT CGasFlow::OnSbmGetRange(WPARAM wParam, LPARAM lParam) {
    GetScrollRange(reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
    return 0;
}

LRESULT CGasFlow::OnSetText(WPARAM wParam, LPARAM lParam) {
    // The default handling stores the text first, so the repaint reads the new one. SetFlowText
    // relies on this for its redraw.
    LRESULT r = Default();
    Invalidate(FALSE);
    return r;
}

void CGasFlow::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw(dc, client);
}

LRESULT CGasFlow::OnEraseMessage(WPARAM, LPARAM) {
    return OnEraseBkgnd(nullptr);
}

BOOL CGasFlow::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CGasFlow::Draw(CDC& dc, const CRect& rect) {
    using namespace ionwright::paint;
    dc.FillSolidRect(&rect, face());
    CRect trough = rect;
    trough.DeflateRect(1, 1);
    box(dc, trough, RGB(250, 250, 250), kBoxBorder, 3);
    CRect fill = trough;
    fill.DeflateRect(2, 2);
    // With 100 pixels inside the border, a fraction of 0.25 fills 25. The product is cut to whole
    // pixels, so a very small flow may draw no fill.
    fill.right = fill.left + int(fill.Width() * GetFillFraction());
    if (fill.Width() > 0) {
        ionwright::paint::SmoothScope s(dc);
        cairo_t* cr = s.cr();
        if (cr) {
            roundedRect(cr, fill.left, fill.top, fill.Width(), fill.Height(), 2);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, fill.top, 0, fill.bottom);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.45, 0.80, 0.85);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.58, 0.66);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            // The context holds its own reference to the pattern, so this releases only the one
            // made here.
            cairo_pattern_destroy(g);
        } else {
            dc.FillSolidRect(&fill, RGB(40, 160, 180));
        }
    }
    int h = std::clamp(rect.Height() - 8, 9, 15);
    text(dc, GetFlowText(), trough, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kText, font(h, true));
}
