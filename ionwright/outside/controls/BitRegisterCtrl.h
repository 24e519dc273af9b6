#pragma once
// A status register shown as a row of small lamps, one per bit, the highest bit on the left.
// Each bit has a colour and a tooltip for each of its two states; hovering over a bit shows the
// tooltip of its current state.
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

class CDC;
class CToolTipCtrl;

class CBitRegisterCtrl : public CWnd {
    DECLARE_DYNAMIC(CBitRegisterCtrl)
public:
    CBitRegisterCtrl();
    ~CBitRegisterCtrl() override;

    void SetState(int state);
    int GetState() const { return m_nState; }
    // The state of one bit (0 or 1).
    int GetBitState(int bit) const;
    // Bits 0 to 31, states 0 and 1; anything else is ignored (or gives the defaults).
    void SetStateColour(int bit, int state, COLORREF colour);
    COLORREF GetStateColour(int bit, int state) const;
    void SetTooltipText(int bit, int state, const char* text);
    CString GetTooltipText(int bit, int state) const;
    void ShowBorder(bool show);
    bool IsBorderShown() const { return m_bBorder; }
    // The bits shown: eight, or up to the highest bit given a colour or tooltip.
    int GetNumberOfBits() const;
    // The bit under a point of the client area (-1 for none), and its tooltip now.
    int BitAtPoint(const CRect& client, const CPoint& point) const;
    CString GetCurrentTooltip() const;
    // The tooltip control (one tool per bit, id bit + 1), once a tooltip text is given.
    CToolTipCtrl* GetToolTipCtrl() const { return m_pToolTip.get(); }

    void Draw(CDC& dc, const CRect& rect);
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnEraseMessage(WPARAM wParam, LPARAM lParam);

    static constexpr COLORREF kDefaultOff = RGB(162, 162, 162);
    static constexpr COLORREF kDefaultOn = RGB(100, 240, 180);

protected:
    CRect BitRect(const CRect& client, int bit) const;
    // One tool per bit of the window's tooltip control, with the text of the bit's state.
    void UpdateToolTips();

    int m_nState = 0;
    bool m_bBorder = true;
    std::map<std::pair<int, int>, COLORREF> m_Colours;
    std::map<std::pair<int, int>, std::string> m_Tooltips;
    int m_nHoverBit = -1;
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
    int m_nTools = 0;

    DECLARE_MESSAGE_MAP()
};
