#pragma once
// CButton: push buttons (plain and default), check boxes (plain, automatic, three-state), radio
// buttons (plain and automatic, which uncheck the others of their group) and group boxes.
// A click sends BN_CLICKED to the parent in WM_COMMAND.
#include <ionwright/platform/windows/framework/Window.h>

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton();
    ~CButton() override;
    virtual BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    // Clicks the button as the user would (BM_CLICK).
    void Click();
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};
