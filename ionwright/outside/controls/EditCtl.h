#pragma once
// A numeric edit box for an instrument setting, optionally with the instrument's readback
// beside it, or a display-only readback box (readback state 3).
#include <ionwright/outside/controls/InputEdit.h>
#include <ionwright/outside/controls/ReadbackState.h>

#include <memory>

class CToolTipCtrl;

class CEditCtl : public CInputEdit {
    DECLARE_DYNAMIC(CEditCtl)
public:
    // Readback formats.
    enum { READBACK_DECIMAL = 0, READBACK_EXPONENTIAL = 1, READBACK_HEXADECIMAL = 2 };

    CEditCtl();
    ~CEditCtl() override;

    void SetReadbackState(ReadbackState state);
    ReadbackState GetReadbackState() const { return m_ReadbackState; }
    // The same, under the name tune pages use for edit controls.
    void SetEditReadbackState(ReadbackState state) { SetReadbackState(state); }
    void SetReadbackValue(double value);
    double GetReadbackValue() const { return m_dReadbackValue; }
    // The readback as shown: with the decimal places, exponential or hexadecimal.
    CString GetReadbackText() const;
    void SetReadbackFormat(int format);
    int GetReadbackFormat() const { return m_nReadbackFormat; }
    // The readback field's width in characters (0: as wide as the text needs).
    void SetReadbackWidth(int characters);
    int GetReadbackWidth() const { return m_nReadbackWidth; }
    // The text shown when the mouse rests on the box (once the box has its window).
    void SetToolTip(const char* text);
    CString GetToolTip() const { return m_strToolTip; }
    CToolTipCtrl* GetToolTipCtrl() const { return m_pToolTip.get(); }
    // A readback has arrived since it was set.
    bool HasReadback() const { return m_bHasReadback; }

    CRect GetValueRect(const CRect& client) const override;
    CRect GetReadbackRect(const CRect& client) const;

protected:
    void DrawExtra(CDC& dc, const CRect& client) override;

    ReadbackState m_ReadbackState = READBACK_STATE_NONE;
    double m_dReadbackValue = 0.0;
    bool m_bHasReadback = false;
    int m_nReadbackFormat = READBACK_DECIMAL;
    int m_nReadbackWidth = 0;
    CString m_strToolTip;
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
};
