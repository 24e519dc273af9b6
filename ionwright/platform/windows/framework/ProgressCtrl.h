/*
 * Declares a thin wrapper over a progress bar window. It adds no data fields, so range and
 * position are held by the window, and the setters and getters need that window to exist.
 */
#pragma once
// CProgressCtrl: a bar showing a position in a range.
#include <ionwright/platform/windows/framework/Window.h>

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl();
    ~CProgressCtrl() override;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int GetPos() const;
    int SetPos(int pos);
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
    COLORREF SetBarColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
};
