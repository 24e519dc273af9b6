#pragma once
// A lamp: a coloured circle whose colour is that of its current state.
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <vector>

class CDC;

class CLampCtl : public CWnd {
    DECLARE_DYNAMIC(CLampCtl)
public:
    CLampCtl();
    ~CLampCtl() override;

    // At least one state; new states take the default colours (red, green, amber, grey...).
    void SetNumberOfStates(int states);
    int GetNumberOfStates() const { return int(m_Colours.size()); }
    void SetStateColour(int state, COLORREF colour);
    // The colour of a state; a state outside the lamp's has the unknown colour (dark grey).
    COLORREF GetStateColour(int state) const;
    void SetState(int state);
    int GetState() const { return m_nState; }
    // The colour the lamp shows now.
    COLORREF GetColour() const { return GetStateColour(m_nState); }

    void Draw(CDC& dc, const CRect& rect);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnEraseMessage(WPARAM wParam, LPARAM lParam);

    static constexpr COLORREF kUnknownColour = RGB(96, 96, 96);

protected:
    std::vector<COLORREF> m_Colours;
    int m_nState = 0;

    DECLARE_MESSAGE_MAP()
};

namespace ionwright {
// Draws one lamp (a lit disc with a rim and a highlight) filling the square in `rect`.
void drawLamp(CDC& dc, const CRect& rect, COLORREF colour);
} // namespace ionwright
