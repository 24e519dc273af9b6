/*
 * Paints a register value as a row of lamps and gives each lamp a tooltip. The two maps, keyed by
 * bit and state, decide the colours and texts and also how many bits are shown; BitRect turns that
 * number into the cells used alike for painting, hit testing and tool rectangles. The tooltip
 * control is made on demand, since it needs an existing window, and is refreshed when a text, the
 * state or the window size changes.
 */
#include <ionwright/outside/controls/BitRegisterCtrl.h>
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/framework/PaintDC.h>
#include <ionwright/platform/windows/framework/ToolTipCtrl.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CBitRegisterCtrl, CWnd)

BEGIN_MESSAGE_MAP(CBitRegisterCtrl, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_ERASEBKGND, &CBitRegisterCtrl::OnEraseMessage)
ON_WM_MOUSEMOVE()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
bool validBit(int bit, int state) {
    return bit >= 0 && bit < 32 && (state == 0 || state == 1);
}
} // namespace

CBitRegisterCtrl::CBitRegisterCtrl() = default;
// Defined here because the header only forward-declares CToolTipCtrl, and unique_ptr needs the
// complete type to delete it.
CBitRegisterCtrl::~CBitRegisterCtrl() = default;

void CBitRegisterCtrl::SetState(int state) {
    if (state == m_nState)
        return;
    m_nState = state;
    if (GetSafeHwnd())
        Invalidate(FALSE);
    // The tools hold the text of the state they were last given, so a new state needs new texts.
    if (!m_Tooltips.empty())
        UpdateToolTips();
}

int CBitRegisterCtrl::GetBitState(int bit) const {
    if (bit < 0 || bit >= 32)
        return 0;
    // The unsigned shift makes bit 31 of a negative state come out as 1. State 5 gives 1 for bits
    // 0 and 2, and 0 for bit 1.
    return (uint32_t(m_nState) >> bit) & 1u;
}

void CBitRegisterCtrl::SetStateColour(int bit, int state, COLORREF colour) {
    if (!validBit(bit, state))
        return;
    m_Colours[{bit, state}] = colour;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

COLORREF CBitRegisterCtrl::GetStateColour(int bit, int state) const {
    auto it = m_Colours.find({bit, state});
    if (it != m_Colours.end())
        return it->second;
    return state == 1 ? kDefaultOn : kDefaultOff;
}

void CBitRegisterCtrl::SetTooltipText(int bit, int state, const char* text) {
    if (!validBit(bit, state))
        return;
    // A null text is stored as an empty one, and the entry still counts towards GetNumberOfBits.
    m_Tooltips[{bit, state}] = text ? text : "";
    UpdateToolTips();
}

void CBitRegisterCtrl::UpdateToolTips() {
    if (!GetSafeHwnd() || m_Tooltips.empty())
        return;
    if (!m_pToolTip) {
        auto tip = std::make_unique<CToolTipCtrl>();
        // On failure m_pToolTip stays null, so the next call tries again.
        if (!tip->Create(this))
            return;
        tip->Activate(TRUE);
        m_pToolTip = std::move(tip);
    }
    CRect client;
    GetClientRect(&client);
    int bits = GetNumberOfBits();
    for (int bit = 0; bit < bits; ++bit) {
        CRect r = BitRect(client, bit);
        CString text = GetTooltipText(bit, GetBitState(bit));
        // Bits from m_nTools on have no tool yet. With 8 tools and a first text for bit 9, tools 0
        // to 7 are updated and 8 and 9 added.
        if (bit >= m_nTools)
            m_pToolTip->AddTool(this, text, &r, UINT_PTR(bit + 1));
        else {
            m_pToolTip->SetToolRect(this, UINT_PTR(bit + 1), &r);
            m_pToolTip->UpdateTipText(text, this, UINT_PTR(bit + 1));
        }
    }
    m_nTools = std::max(m_nTools, bits);
}

void CBitRegisterCtrl::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    UpdateToolTips();
}

CString CBitRegisterCtrl::GetTooltipText(int bit, int state) const {
    auto it = m_Tooltips.find({bit, state});
    return it != m_Tooltips.end() ? CString(it->second.c_str()) : CString("");
}

void CBitRegisterCtrl::ShowBorder(bool show) {
    m_bBorder = show;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

int CBitRegisterCtrl::GetNumberOfBits() const {
    // Starting at 7 gives at least eight bits; the setters' range check keeps the result at 32 or
    // below.
    int highest = 7;
    for (const auto& [key, colour] : m_Colours)
        highest = std::max(highest, key.first);
    for (const auto& [key, text] : m_Tooltips)
        highest = std::max(highest, key.first);
    return highest + 1;
}

CRect CBitRegisterCtrl::BitRect(const CRect& client, int bit) const {
    int n = GetNumberOfBits();
    CRect inner = client;
    if (m_bBorder)
        inner.DeflateRect(3, 3);
    // Square cells, at least one pixel wide. A 200 by 30 client with border leaves 194 by 24, so
    // eight bits get cells of 24 starting at x = 4.
    int cell = std::max(1, std::min(inner.Height(), inner.Width() / std::max(1, n)));
    int used = cell * n;
    int x0 = inner.left + (inner.Width() - used) / 2;
    int y0 = inner.top + (inner.Height() - cell) / 2;
    int slot = n - 1 - bit; // the highest bit on the left
    return CRect(x0 + slot * cell, y0, x0 + (slot + 1) * cell, y0 + cell);
}

int CBitRegisterCtrl::BitAtPoint(const CRect& client, const CPoint& point) const {
    for (int bit = 0; bit < GetNumberOfBits(); ++bit)
        if (BitRect(client, bit).PtInRect(point))
            return bit;
    return -1;
}

CString CBitRegisterCtrl::GetCurrentTooltip() const {
    if (m_nHoverBit < 0)
        return "";
    // The state is read at call time, so the text follows SetState without another mouse move.
    return GetTooltipText(m_nHoverBit, GetBitState(m_nHoverBit));
}

void CBitRegisterCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw(dc, client);
}

LRESULT CBitRegisterCtrl::OnEraseMessage(WPARAM, LPARAM) {
    return OnEraseBkgnd(nullptr);
}

BOOL CBitRegisterCtrl::OnEraseBkgnd(CDC*) {
    // Reports the background as erased; Draw fills the whole rectangle itself, which avoids
    // flicker.
    return TRUE;
}

void CBitRegisterCtrl::OnMouseMove(UINT, CPoint point) {
    CRect client;
    GetClientRect(&client);
    m_nHoverBit = BitAtPoint(client, point);
}

void CBitRegisterCtrl::Draw(CDC& dc, const CRect& rect) {
    using namespace ionwright::paint;
    dc.FillSolidRect(&rect, face());
    CRect client(0, 0, rect.Width(), rect.Height());
    if (m_bBorder) {
        CRect b = rect;
        box(dc, b, mix(face(), RGB(0, 0, 0), 0.06), kBoxBorder, 3);
    }
    for (int bit = 0; bit < GetNumberOfBits(); ++bit) {
        CRect r = BitRect(client, bit);
        r.OffsetRect(rect.left, rect.top);
        r.DeflateRect(1, 1);
        ionwright::drawLamp(dc, r, GetStateColour(bit, GetBitState(bit)));
    }
}
