/*
 * Holds a number in a range and lets the user change it by mouse or keyboard. Mouse positions
 * become values in ValueAtPoint and go through SetValueFromUser, as do Home and End, while the
 * other keys go through StepBy; both store the value, repaint and then tell the parent. The
 * program's own SetValue neither snaps nor notifies. Drawing and hit testing share GetTrackRect
 * and GetThumbRect, so what is drawn and what can be grabbed stay in line.
 */
#include <ionwright/outside/controls/ControlValue.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/framework/PaintDC.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CSliderCtl, CWnd)

BEGIN_MESSAGE_MAP(CSliderCtl, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_ERASEBKGND, &CSliderCtl::OnEraseMessage)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSliderCtl::CSliderCtl() = default;
CSliderCtl::~CSliderCtl() = default;

// Stores the value as given and sends no message, so a parent that sets the value from its own
// handler does not trigger itself again.
void CSliderCtl::SetValue(double value) {
    if (value == m_dValue)
        return;
    m_dValue = value;
    Redraw();
}

// The ends may come in either order. The value is not moved into the new range; that waits until
// the user changes it.
void CSliderCtl::SetRange(double minimum, double maximum) {
    m_dMin = std::min(minimum, maximum);
    m_dMax = std::max(minimum, maximum);
    Redraw();
}

void CSliderCtl::SetDecimalPlaces(int places) {
    m_nDecimalPlaces = std::clamp(places, 0, 15);
    Redraw();
}

// A negative step counts by its size, and an infinite or NaN one becomes 0, which makes StepBy
// fall back to the quantisation.
void CSliderCtl::SetFineIncrement(double increment) {
    m_dFineIncrement = std::isfinite(increment) ? std::fabs(increment) : 0.0;
}

void CSliderCtl::SetQuantisation(double quantisation) {
    m_dQuantisation = std::isfinite(quantisation) ? std::fabs(quantisation) : 0.0;
}

void CSliderCtl::SetReadbackState(ReadbackState state) {
    m_ReadbackState = state;
    Redraw();
}

void CSliderCtl::SetReadbackValue(double value) {
    if (value == m_dReadbackValue)
        return;
    m_dReadbackValue = value;
    // The value is kept even while no readback is shown, so it is there when the state is switched
    // on.
    if (m_ReadbackState != READBACK_STATE_NONE)
        Redraw();
}

void CSliderCtl::SetOptionalMode(bool on) {
    m_bOptionalMode = on;
    Redraw();
}

void CSliderCtl::SetDisplayPowerOfTen(bool on) {
    m_bPowerOfTen = on;
    Redraw();
}

void CSliderCtl::SetVertical(bool vertical) {
    m_bVertical = vertical;
    Redraw();
}

namespace {
// With powerOfTen the value is an exponent: 3 is shown as 1000 in exponential form.
CString shown(double value, int decimals, bool powerOfTen) {
    if (powerOfTen)
        return ionwright::formatExponential(std::pow(10.0, value), decimals).c_str();
    return ionwright::formatDecimal(value, decimals).c_str();
}
} // namespace

CString CSliderCtl::GetValueText() const {
    return GetValueTextFor(m_dValue);
}

CString CSliderCtl::GetReadbackText() const {
    return shown(m_dReadbackValue, m_nDecimalPlaces, m_bPowerOfTen);
}

// Without a quantisation the fine increment serves as the grid. Clamping comes after snapping,
// because a grid that does not divide the range evenly can have a point beyond its end; the end
// itself is then a possible value off the grid.
double CSliderCtl::Snap(double value) const {
    double q = m_dQuantisation > 0 ? m_dQuantisation : m_dFineIncrement;
    double v = ionwright::snapToStep(value, q, m_dMin);
    v = ionwright::clampToRange(v, m_dMin, m_dMax);
    return v;
}

// Snaps before comparing, so a drag that stays within one step neither repaints nor notifies. The
// value is stored before NotifyParent, so a parent that calls GetValue while handling the message
// reads the new one.
bool CSliderCtl::SetValueFromUser(double value) {
    if (!std::isfinite(value))
        return false;
    double v = Snap(value);
    if (v == m_dValue)
        return false;
    m_dValue = v;
    Redraw();
    NotifyParent();
    return true;
}

// Moves by whole fine steps and then settles on the grid that starts at m_dMin. Returns false
// without notifying when there is no usable step or the value ends where it was.
bool CSliderCtl::StepBy(int fineSteps) {
    double step = m_dFineIncrement > 0 ? m_dFineIncrement : m_dQuantisation;
    // Written as a negation so that a NaN step would be refused as well.
    if (!(step > 0) || fineSteps == 0)
        return false;
    // Start from the value as the slider can hold it, so a value outside the range steps back
    // into it.
    double from = ionwright::clampToRange(m_dValue, m_dMin, m_dMax);
    double target = from + fineSteps * step;
    double q = m_dQuantisation > 0 ? m_dQuantisation : step;
    // The grid point nearest the target; halfway between two (a value off the grid), the one
    // nearer where the value was, so one key never jumps further than asked.
    double index = (target - m_dMin) / q;
    // The small allowance stops an index such as 2.9999999999, a rounding error below 3, from
    // being floored to 2.
    double lower = std::floor(index + 1e-9);
    double nearest;
    if (std::fabs(index - lower - 0.5) < 1e-6)
        nearest = fineSteps > 0 ? lower : lower + 1;
    else
        nearest = std::round(index);
    // With minimum 0, increment 1 and quantisation 5, a step up from 10 aims at 11, index 2.2,
    // which rounds back to 10; the fallback below then goes to 15.
    double v = ionwright::clampToRange(ionwright::snapToStep(m_dMin + nearest * q, q, m_dMin),
                                       m_dMin, m_dMax);
    // A quantisation coarser than the increment could snap back to where it started; go on
    // to the next step of the quantisation in the direction asked.
    if (v == from)
        v = Snap(from + (fineSteps > 0 ? 1 : -1) * q);
    // Compares with the stored value, not with from. In a range of 0 to 100 a stored 120 stepped
    // up ends at 100, which counts as a change and is reported.
    if (v == m_dValue)
        return false;
    m_dValue = v;
    Redraw();
    NotifyParent();
    return true;
}

namespace {
constexpr int kThumbLong = 11;   // along the track
constexpr int kThumbAcross = 22; // at most, across it
constexpr int kLabelRoom = 12;   // under the track for the range labels (optional mode)

// Returns the space set aside for the value text, or 0 when the control is too small, in which
// case no text is drawn and the track takes the room. A horizontal slider 200 wide gives min(72,
// 66) = 66.
int textRoom(const CRect& client, bool vertical) {
    if (vertical)
        return client.Height() >= 80 ? 18 : 0;
    return client.Width() >= 90 ? std::min(72, client.Width() / 3) : 0;
}
} // namespace

// The track is inset by half a thumb plus one pixel at both ends, so the thumb stays inside when
// centred on an end. A plain horizontal client of 200 by 40 loses 66 + 4 pixels to the text,
// leaving a track from x = 6 to 124 and y = 18 to 22. The std::max calls keep it at least one
// pixel long.
CRect CSliderCtl::GetTrackRect(const CRect& client) const {
    CRect body = client;
    if (m_bVertical) {
        body.bottom -= textRoom(client, true);
        int cx = body.left + body.Width() / 2;
        // The range labels stand to the right of a vertical track, so the track shifts left to
        // make room.
        if (m_bOptionalMode)
            cx = body.left + std::max(0, body.Width() - kLabelRoom * 3) / 2;
        return CRect(cx - 2, body.top + kThumbLong / 2 + 1, cx + 2,
                     std::max(body.top + kThumbLong / 2 + 2, body.bottom - kThumbLong / 2 - 1));
    }
    int room = textRoom(client, false);
    body.right -= room ? room + 4 : 0;
    int cy = body.top + body.Height() / 2;
    // A low control keeps its track centred, since moving it up for the labels would leave too
    // little height.
    if (m_bOptionalMode && body.Height() > kLabelRoom + 8)
        cy = body.top + (body.Height() - kLabelRoom) / 2;
    return CRect(body.left + kThumbLong / 2 + 1, cy - 2,
                 std::max(body.left + kThumbLong / 2 + 2, body.right - kThumbLong / 2 - 1), cy + 2);
}

namespace {
// Where a value sits along the track, 0 at the minimum and 1 at the maximum.
double fractionOf(double v, double lo, double hi) {
    // An empty range would divide by zero, and a value that is not finite has no place on the
    // track; both go to the minimum end.
    if (!(hi > lo) || !std::isfinite(v))
        return 0.0;
    return std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
}
} // namespace

// Centres the thumb on the value's place along the track. On a track from 6 to 124 with a range of
// 0 to 100, the value 25 gives 0.25 * 118 = 29.5, rounded to 30, so cx = 36 and the thumb spans 31
// to 42.
CRect CSliderCtl::GetThumbRect(const CRect& client) const {
    CRect track = GetTrackRect(client);
    double f = fractionOf(m_dValue, m_dMin, m_dMax);
    if (m_bVertical) {
        int across = std::min(kThumbAcross, std::max(6, client.Width() - 2));
        // Screen y grows downwards, so a vertical slider measures from the bottom to have its
        // maximum at the top.
        int cy = track.bottom - int(std::lround(f * track.Height()));
        int cx = (track.left + track.right) / 2;
        // The far edge is the near edge plus the full size, since halving an odd size twice would
        // lose a pixel.
        return CRect(cx - across / 2, cy - kThumbLong / 2, cx - across / 2 + across,
                     cy - kThumbLong / 2 + kThumbLong);
    }
    int across = std::min(kThumbAcross, std::max(6, client.Height() - 2));
    if (m_bOptionalMode)
        across = std::min(across, std::max(6, client.Height() - kLabelRoom - 2));
    int cx = track.left + int(std::lround(f * track.Width()));
    int cy = (track.top + track.bottom) / 2;
    return CRect(cx - kThumbLong / 2, cy - across / 2, cx - kThumbLong / 2 + kThumbLong,
                 cy - across / 2 + across);
}

// The reverse of GetThumbRect: on a track from 6 to 124, x = 65 gives 0.5, the middle of the
// range. Points beyond the track give its ends, so dragging outside the window is harmless. The
// result is not snapped; SetValueFromUser does that.
double CSliderCtl::ValueAtPoint(const CPoint& point) const {
    CRect client;
    GetClientRect(&client);
    CRect track = GetTrackRect(client);
    double f;
    if (m_bVertical)
        f = track.Height() > 0 ? double(track.bottom - point.y) / track.Height() : 0.0;
    else
        f = track.Width() > 0 ? double(point.x - track.left) / track.Width() : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    return m_dMin + f * (m_dMax - m_dMin);
}

void CSliderCtl::Redraw() {
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// SendMessage returns only after the parent has handled the notification. The low word of wParam
// is the control's id and the high word the code, as for any WM_COMMAND from a control. Without a
// window nothing is sent, though the value has still changed.
void CSliderCtl::NotifyParent() {
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), WORD(SLN_VALUECHANGED)),
                            LPARAM(GetSafeHwnd()));
}

void CSliderCtl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw(dc, client);
}

LRESULT CSliderCtl::OnEraseMessage(WPARAM, LPARAM) {
    return OnEraseBkgnd(nullptr);
}

BOOL CSliderCtl::OnEraseBkgnd(CDC*) {
    return TRUE; // Draw paints every pixel
}

void CSliderCtl::OnLButtonDown(UINT, CPoint point) {
    // Focus makes the keys work after a click, and capture keeps moves and the button release
    // coming here when the pointer leaves the window.
    SetFocus();
    SetCapture();
    m_bDragging = true;
    CRect client;
    GetClientRect(&client);
    // A press on the thumb takes hold of it where it is; one on the track moves it there.
    if (!GetThumbRect(client).PtInRect(point))
        SetValueFromUser(ValueAtPoint(point));
}

void CSliderCtl::OnMouseMove(UINT nFlags, CPoint point) {
    // The button is checked as well as the flag, so a move with the button up never changes the
    // value.
    if (m_bDragging && (nFlags & MK_LBUTTON))
        SetValueFromUser(ValueAtPoint(point));
}

void CSliderCtl::OnLButtonUp(UINT, CPoint point) {
    if (!m_bDragging)
        return;
    m_bDragging = false;
    // Releases the capture only if this window still holds it, so another window's capture is left
    // alone.
    if (GetCapture() == this)
        ReleaseCapture();
}

void CSliderCtl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The low 16 bits hold how often a held key repeated. Passing the count to StepBy as one move
    // gives one repaint and one notification for the batch.
    int repeat = int(std::max(1u, nRepCnt & 0xFFFF));
    switch (nChar) {
    case VK_RIGHT:
    case VK_UP:
        StepBy(repeat);
        break;
    case VK_LEFT:
    case VK_DOWN:
        StepBy(-repeat);
        break;
    case VK_PRIOR:
        StepBy(10 * repeat);
        break;
    case VK_NEXT:
        StepBy(-10 * repeat);
        break;
    case VK_HOME:
        SetValueFromUser(m_dMin);
        break;
    case VK_END:
        SetValueFromUser(m_dMax);
        break;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

UINT CSliderCtl::OnGetDlgCode() {
    // In a dialog the arrow keys would otherwise move the focus between controls and never reach
    // OnKeyDown.
    return DLGC_WANTARROWS;
}

void CSliderCtl::OnSetFocus(CWnd*) {
    m_bFocused = true;
    Redraw();
}

void CSliderCtl::OnKillFocus(CWnd*) {
    m_bFocused = false;
    m_bDragging = false;
    Redraw();
}

// Also works without a window, in which case the slider is drawn as enabled. The geometry is
// worked out for a rectangle at the origin and then shifted to rect, so the slider can be drawn
// anywhere on a device context.
void CSliderCtl::Draw(CDC& dc, const CRect& rect) {
    using namespace ionwright::paint;
    bool enabled = !GetSafeHwnd() || IsWindowEnabled();
    dc.FillSolidRect(&rect, face());
    CRect client(0, 0, rect.Width(), rect.Height());
    CPoint at = rect.TopLeft();
    auto moved = [&](CRect r) {
        r.OffsetRect(at.x, at.y);
        return r;
    };
    CRect track = moved(GetTrackRect(client));
    CRect thumb = moved(GetThumbRect(client));
    bool readback = m_ReadbackState != READBACK_STATE_NONE;
    {
        // The enclosing block ends this scope, and so restores the cairo state, before the labels
        // and boxes are drawn.
        SmoothScope s(dc);
        cairo_t* cr = s.cr();
        if (cr) {
            // The groove, then the part from the minimum to the value in the accent colour.
            setColour(cr, kGroove);
            roundedRect(cr, track.left, track.top, track.Width(), track.Height(), 2);
            cairo_fill(cr);
            // The coloured part ends under the middle of the thumb, which is drawn later and hides
            // the join.
            CPoint c = thumb.CenterPoint();
            setColour(cr, enabled ? kAccent : kDisabledText);
            if (m_bVertical)
                roundedRect(cr, track.left, c.y, track.Width(), track.bottom - c.y, 2);
            else
                roundedRect(cr, track.left, track.top, c.x - track.left, track.Height(), 2);
            cairo_fill(cr);
            if (readback) {
                // The readback marker: a small triangle against the track, pointing at it.
                double f = fractionOf(m_dReadbackValue, m_dMin, m_dMax);
                setColour(cr, kMarker);
                if (m_bVertical) {
                    double y = track.bottom - f * track.Height();
                    double x = track.right + 3;
                    cairo_move_to(cr, x, y);
                    cairo_line_to(cr, x + 7, y - 5);
                    cairo_line_to(cr, x + 7, y + 5);
                } else {
                    double x = track.left + f * track.Width();
                    double y = track.bottom + 3;
                    cairo_move_to(cr, x, y);
                    cairo_line_to(cr, x - 5, y + 7);
                    cairo_line_to(cr, x + 5, y + 7);
                }
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            // The thumb: a raised, rounded block.
            roundedRect(cr, thumb.left + 0.5, thumb.top + 0.5, thumb.Width() - 1,
                        thumb.Height() - 1, 3);
            cairo_pattern_t* g = m_bVertical
                                     ? cairo_pattern_create_linear(thumb.left, 0, thumb.right, 0)
                                     : cairo_pattern_create_linear(0, thumb.top, 0, thumb.bottom);
            cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.86, 0.88);
            cairo_set_source(cr, g);
            // Keeps the path so that the outline below can stroke the same shape.
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            setColour(cr, m_bFocused ? kAccent : RGB(120, 120, 120));
            cairo_set_line_width(cr, m_bFocused ? 1.5 : 1.0);
            cairo_stroke(cr);
        } else {
            dc.FillSolidRect(&track, kGroove);
            dc.FillSolidRect(&thumb, kBoxFill);
        }
    }
    if (m_bOptionalMode) {
        CFont* small = font(9);
        CString lo = GetValueTextFor(m_dMin);
        CString hi = GetValueTextFor(m_dMax);
        if (m_bVertical) {
            CRect r(track.right + 10, track.top - 6, rect.right, track.top + 6);
            text(dc, hi, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kDimText, small);
            r = CRect(track.right + 10, track.bottom - 6, rect.right, track.bottom + 6);
            text(dc, lo, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kDimText, small);
        } else {
            CRect r(rect.left, track.bottom + 2, track.right, rect.bottom);
            text(dc, lo, r, DT_LEFT | DT_TOP | DT_SINGLELINE, kDimText, small);
            text(dc, hi, r, DT_RIGHT | DT_TOP | DT_SINGLELINE, kDimText, small);
        }
    }
    int room = textRoom(client, m_bVertical);
    if (room > 0) {
        CRect t = m_bVertical ? CRect(rect.left, rect.bottom - room, rect.right, rect.bottom)
                              : CRect(rect.right - room, rect.top, rect.right, rect.bottom);
        // Text height is the box height less 4, held between 9 and 14. With a readback, a height
        // of 30 is split in two: 30 / 2 - 4 = 11.
        int lineH = std::clamp(t.Height() / (readback && t.Height() >= 30 ? 2 : 1) - 4, 9, 14);
        CRect valueBox = t;
        // Value and readback are stacked only where two lines fit. Elsewhere the readback has only
        // its marker on the track.
        if (readback && t.Height() >= 30 && !m_bVertical) {
            valueBox.bottom = t.top + t.Height() / 2;
            CRect rb(t.left, valueBox.bottom, t.right, t.bottom);
            rb.DeflateRect(0, 1);
            box(dc, rb, kReadbackFill, kBoxBorder);
            rb.DeflateRect(4, 0);
            text(dc, GetReadbackText(), rb, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, kReadbackText,
                 font(lineH));
        }
        valueBox.DeflateRect(0, 1);
        // Shrinks a tall box around its text: 38 pixels with a text height of 14 loses 8 at top
        // and bottom, leaving 22. A box that is already tight is not changed.
        if (!m_bVertical)
            valueBox.DeflateRect(0, std::max(0, (valueBox.Height() - lineH - 8) / 2));
        box(dc, valueBox, kBoxFill, kBoxBorder);
        valueBox.DeflateRect(4, 0);
        text(dc, GetValueText(), valueBox, DT_RIGHT | DT_VCENTER | DT_SINGLELINE,
             enabled ? kText : kDisabledText, font(lineH));
    }
}

CString CSliderCtl::GetValueTextFor(double value) const {
    return shown(value, m_nDecimalPlaces, m_bPowerOfTen);
}
