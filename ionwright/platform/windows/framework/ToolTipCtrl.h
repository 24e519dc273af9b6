#pragma once
// CToolTipCtrl: texts for tools (windows or rectangles of a window); a tip shows after the mouse
// rests on a tool when the control is active and mouse messages are relayed to it.
#include <ionwright/platform/windows/framework/Window.h>

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;
    virtual BOOL Create(CWnd* parent, DWORD style = 0);
    void Activate(BOOL activate);
    BOOL AddTool(CWnd* wnd, LPCSTR text = LPSTR_TEXTCALLBACK, LPCRECT toolRect = nullptr,
                 UINT_PTR toolId = 0);
    BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    void GetText(CString& text, CWnd* wnd, UINT_PTR toolId = 0) const;
    void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR toolId = 0);
    void SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect);
    void SetDelayTime(UINT delayMs);
    int SetMaxTipWidth(int width);
    int GetToolCount() const;
    void RelayEvent(LPMSG msg);
    void Pop();
};
