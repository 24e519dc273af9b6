#pragma once
// A gas-flow bar: a scroll-bar style window whose position (within its scroll range) fills a
// bar, with the window's text (the flow, "OFF" or "MAX") written over it. It takes the
// scroll-bar messages SBM_SETPOS (0xE0), SBM_GETPOS (0xE1), SBM_SETRANGE (0xE2) and
// SBM_GETRANGE (0xE3).
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/windows/framework/Window.h>

class CDC;

class CGasFlow : public CWnd {
    DECLARE_DYNAMIC(CGasFlow)
public:
    CGasFlow();
    ~CGasFlow() override;

    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const { return m_nPos; }
    void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE);
    void GetScrollRange(int* minimum, int* maximum) const;
    // The text shown over the bar.
    void SetFlowText(const char* text);
    CString GetFlowText() const;
    // How much of the bar is filled, 0 to 1.
    double GetFillFraction() const;

    void Draw(CDC& dc, const CRect& rect);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnEraseMessage(WPARAM wParam, LPARAM lParam);

protected:
    int m_nPos = 0;
    int m_nMin = 0;
    int m_nMax = 100;
    LRESULT OnSbmSetPos(WPARAM wParam, LPARAM lParam);
    LRESULT OnSbmGetPos(WPARAM wParam, LPARAM lParam);
    LRESULT OnSbmSetRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSbmGetRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
