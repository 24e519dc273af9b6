#pragma once
// A one-line numeric entry box. Typing edits the text; Enter, or the focus leaving the box,
// takes it: a number is kept within the limits, shown with the decimal places and sent to the
// parent as a WM_COMMAND with SLN_VALUECHANGED (12345); any other text is refused and the box
// shows the old value again. Escape gives up the typing.
#include <ionwright/outside/controls/Notifications.h>
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <string>

class CDC;

class CInputEdit : public CWnd {
    DECLARE_DYNAMIC(CInputEdit)
public:
    CInputEdit();
    ~CInputEdit() override;

    void SetValue(double value);
    double GetValue() const { return m_dValue; }
    // No limits until set (minimum above maximum means none).
    void SetLimits(double minimum, double maximum);
    double GetLimitMin() const { return m_dLimitMin; }
    double GetLimitMax() const { return m_dLimitMax; }
    void SetDecimalPlaces(int places);
    int GetDecimalPlaces() const { return m_nDecimalPlaces; }
    // A box that only shows its value takes no typing.
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }

    // The text in the box: the value as shown, or what the user is typing.
    CString GetEditText() const;
    bool IsEditing() const { return m_bEditing; }
    // Typing as the window's keys deliver it. CommitText takes the text typed so far and
    // returns true when it became the value (the parent is told).
    void TypeText(const char* text);
    void TypeChar(char c);
    bool CommitText();
    void CancelEdit();

    void Draw(CDC& dc, const CRect& rect);
    // The part of the window holding the value (the whole window here).
    virtual CRect GetValueRect(const CRect& client) const { return client; }

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    UINT OnGetDlgCode();
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnEraseMessage(WPARAM wParam, LPARAM lParam);

protected:
    void NotifyParent();
    void Redraw();
    virtual void DrawExtra(CDC& dc, const CRect& client) {}
    void DrawValueBox(CDC& dc, const CRect& box);

    double m_dValue = 0.0;
    double m_dLimitMin = 1.0;
    double m_dLimitMax = 0.0;
    int m_nDecimalPlaces = 0;
    bool m_bReadOnly = false;
    bool m_bEditing = false;
    bool m_bFocused = false;
    bool m_bRefused = false; // the last text taken was not a number
    std::string m_strTyped;
    size_t m_nCaret = 0;

    DECLARE_MESSAGE_MAP()
};
