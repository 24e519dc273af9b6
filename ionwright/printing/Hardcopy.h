#pragma once
// A window that hosts the hard-copy control: Create makes the control (registered under its
// class identifier) as a child of the parent given, and this object is that window. Messages
// the object does not handle go on to the control, so HCM_PRINT and HCM_SAVE sent to it print
// or save the parent as drawn.
#include <ionwright/outside/controls/HardcopyCtrl.h>
#include <ionwright/platform/windows/framework/Window.h>

class CHardcopy : public CWnd {
    DECLARE_DYNCREATE(CHardcopy)
public:
    CHardcopy();
    ~CHardcopy() override;

    // Creates the hard-copy control with the window name, style, rectangle, parent and id;
    // className and context are not used. The result is that of the control's creation.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
};
