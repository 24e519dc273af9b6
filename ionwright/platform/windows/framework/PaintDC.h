#pragma once
// Device contexts on windows: CPaintDC (BeginPaint/EndPaint in a WM_PAINT handler), CClientDC
// (the client area) and CWindowDC (the whole window), drawing on the window's top-level picture
// at the window's origin and clipped to it.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/framework/Window.h>

class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
