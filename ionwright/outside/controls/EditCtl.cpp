/*
 * Splits one numeric box between a typed value and an instrument readback, as the readback state
 * dictates. The base class's Draw asks GetValueRect for the value's part and paints it, then calls
 * DrawExtra, which paints the field that GetReadbackRect returns. GetValueRect takes its right
 * edge from GetReadbackRect, so the two parts cannot overlap. The display setters store their data
 * and call Redraw, which does nothing without a window, so they may run before creation.
 */
#include <ionwright/outside/controls/ControlValue.h>
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/framework/ToolTipCtrl.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CEditCtl, CInputEdit)

CEditCtl::CEditCtl() = default;
CEditCtl::~CEditCtl() = default;

// Read-only follows the state here, so a flag set earlier through SetReadOnly is replaced.
void CEditCtl::SetReadbackState(ReadbackState state) {
    m_ReadbackState = state;
    // A display-only box takes no typing.
    SetReadOnly(state == READBACK_STATE_DISPLAY);
    Redraw();
}

void CEditCtl::SetReadbackValue(double value) {
    // The first readback redraws even when it is 0.0, the initial value, because the field was
    // blank until then.
    bool changed = !m_bHasReadback || value != m_dReadbackValue;
    m_dReadbackValue = value;
    m_bHasReadback = true;
    if (changed && m_ReadbackState != READBACK_STATE_NONE)
        Redraw();
}

CString CEditCtl::GetReadbackText() const {
    switch (m_nReadbackFormat) {
    case READBACK_EXPONENTIAL:
        return ionwright::formatExponential(m_dReadbackValue, m_nDecimalPlaces).c_str();
    case READBACK_HEXADECIMAL:
        return ionwright::formatHexadecimal(m_dReadbackValue).c_str();
    default:
        return ionwright::formatDecimal(m_dReadbackValue, m_nDecimalPlaces).c_str();
    }
}

void CEditCtl::SetReadbackFormat(int format) {
    m_nReadbackFormat = (format == READBACK_EXPONENTIAL || format == READBACK_HEXADECIMAL)
                            ? format
                            : READBACK_DECIMAL;
    Redraw();
}

void CEditCtl::SetReadbackWidth(int characters) {
    m_nReadbackWidth = std::clamp(characters, 0, 64);
    Redraw();
}

void CEditCtl::SetToolTip(const char* text) {
    m_strToolTip = text ? text : "";
    // Without a window only the text is kept; the tip is made by a call that comes after creation.
    if (!GetSafeHwnd())
        return;
    if (!m_pToolTip) {
        auto tip = std::make_unique<CToolTipCtrl>();
        // The tip stays local until both steps succeed, so after a failure m_pToolTip is still
        // null and the next call tries again.
        if (!tip->Create(this) || !tip->AddTool(this, m_strToolTip))
            return;
        tip->Activate(TRUE);
        m_pToolTip = std::move(tip);
    } else {
        m_pToolTip->UpdateTipText(m_strToolTip, this);
    }
}

CRect CEditCtl::GetValueRect(const CRect& client) const {
    if (m_ReadbackState == READBACK_STATE_DISPLAY)
        return CRect(); // the readback fills the box
    if (m_ReadbackState == READBACK_STATE_SHOWN) {
        CRect r = client;
        r.right = GetReadbackRect(client).left - 3;
        return r;
    }
    return client;
}

CRect CEditCtl::GetReadbackRect(const CRect& client) const {
    if (m_ReadbackState == READBACK_STATE_NONE)
        return CRect();
    if (m_ReadbackState == READBACK_STATE_DISPLAY)
        return client;
    int w = client.Width() / 2;
    // In a box 120 pixels wide, width 0 gives half, 60, and 10 characters give min(100, 78) = 78.
    // The 20 pixels held back stay with the value.
    if (m_nReadbackWidth > 0)
        w = std::min(client.Width() - 20, m_nReadbackWidth * 7 + 8);
    // A box under 20 pixels wide can make w negative; zero gives an empty rectangle, which
    // DrawExtra skips.
    return CRect(client.right - std::max(w, 0), client.top, client.right, client.bottom);
}

void CEditCtl::DrawExtra(CDC& dc, const CRect& client) {
    using namespace ionwright::paint;
    CRect local(0, 0, client.Width(), client.Height());
    CRect r = GetReadbackRect(local);
    if (r.IsRectEmpty())
        return;
    r.OffsetRect(client.left, client.top);
    bool enabled = !GetSafeHwnd() || IsWindowEnabled();
    box(dc, r, kReadbackFill, kBoxBorder);
    r.DeflateRect(4, 1);
    int h = std::clamp(r.Height() - 6, 9, 15);
    text(dc, m_bHasReadback ? GetReadbackText() : CString(""), r,
         DT_RIGHT | DT_VCENTER | DT_SINGLELINE, enabled ? kReadbackText : kDisabledText, font(h));
}
