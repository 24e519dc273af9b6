#pragma once
// A slider for an instrument setting: a track with a thumb for the value, an optional marker
// for the instrument's readback, and the value as text. Dragging the thumb, clicking the track
// or pressing the arrow keys changes the value in steps of the fine increment, snapped to the
// quantisation and kept in range; each change is sent to the parent as a WM_COMMAND with
// notification code SLN_VALUECHANGED (12345).
#include <ionwright/outside/controls/Notifications.h>
#include <ionwright/outside/controls/ReadbackState.h>
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/windows/framework/Window.h>

class CDC;

class CSliderCtl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtl)
public:
    CSliderCtl();
    ~CSliderCtl() override;

    // The value as set; a value outside the range is kept and drawn at the range's end.
    void SetValue(double value);
    double GetValue() const { return m_dValue; }
    void SetRange(double minimum, double maximum);
    double GetRangeMin() const { return m_dMin; }
    double GetRangeMax() const { return m_dMax; }
    void SetDecimalPlaces(int places);
    int GetDecimalPlaces() const { return m_nDecimalPlaces; }
    // The step of an arrow key (ten of them for Page Up and Page Down).
    void SetFineIncrement(double increment);
    double GetFineIncrement() const { return m_dFineIncrement; }
    // Values the user makes are multiples of this from the range minimum (0: no snapping).
    void SetQuantisation(double quantisation);
    double GetQuantisation() const { return m_dQuantisation; }
    void SetReadbackState(ReadbackState state);
    ReadbackState GetReadbackState() const { return m_ReadbackState; }
    void SetReadbackValue(double value);
    double GetReadbackValue() const { return m_dReadbackValue; }
    // The optional presentation: the range's ends are labelled under the track.
    void SetOptionalMode(bool on);
    bool GetOptionalMode() const { return m_bOptionalMode; }
    // Shows 10 to the power of the value (and of the readback) instead of the value.
    void SetDisplayPowerOfTen(bool on);
    bool GetDisplayPowerOfTen() const { return m_bPowerOfTen; }
    void SetVertical(bool vertical);
    bool GetVertical() const { return m_bVertical; }

    // The value as the slider shows it, and the readback as it shows it.
    CString GetValueText() const;
    CString GetReadbackText() const;
    CString GetValueTextFor(double value) const;

    // What the user does, as the window's messages deliver it; each returns true when the value
    // changed (and the parent was told). Tests and hosts may call them directly.
    bool StepBy(int fineSteps);
    bool SetValueFromUser(double value);
    // The value at a point of the window's client area (on the track's axis).
    double ValueAtPoint(const CPoint& point) const;
    // Where the thumb and the track are in a client rectangle of the given size.
    CRect GetThumbRect(const CRect& client) const;
    CRect GetTrackRect(const CRect& client) const;

    // Draws the whole control into `rect` of the device context.
    void Draw(CDC& dc, const CRect& rect);

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    UINT OnGetDlgCode();
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnEraseMessage(WPARAM wParam, LPARAM lParam);

protected:
    void NotifyParent();
    void Redraw();
    double Snap(double value) const;

    double m_dValue = 0.0;
    double m_dMin = 0.0;
    double m_dMax = 100.0;
    int m_nDecimalPlaces = 0;
    double m_dFineIncrement = 1.0;
    double m_dQuantisation = 0.0;
    ReadbackState m_ReadbackState = READBACK_STATE_NONE;
    double m_dReadbackValue = 0.0;
    bool m_bOptionalMode = false;
    bool m_bPowerOfTen = false;
    bool m_bVertical = false;
    bool m_bDragging = false;
    bool m_bFocused = false;

    DECLARE_MESSAGE_MAP()
};
