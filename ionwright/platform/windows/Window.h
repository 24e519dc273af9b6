#pragma once
// Window handles and the least of the window classes the library's signatures need.
// A window owns a live handle from Create until it is destroyed; the handle table answers
// IsWindow for any handle, live or dead.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Object.h>

BOOL IsWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetFocus();
HWND SetFocus(HWND hwnd);

class CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Gives the window a live handle (once); returns FALSE when it already has one.
    BOOL CreateHandle();
    virtual BOOL DestroyWindow();
    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hwnd);
    CWnd* SetFocus();
    void SetWindowText(const char* text) { text_ = text ? text : ""; }
    void GetWindowText(CString& text) const { text = text_; }

    HWND m_hWnd = nullptr;

private:
    CString text_;
};

class CWinApp : public CObject {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    const char* m_pszAppName = nullptr;
    CWnd* m_pMainWnd = nullptr;

protected:
    // A library's own application object: it is not the host's, so AfxGetApp does not see it.
    CWinApp(const char* appName, bool isHostApplication);

private:
    bool host_ = true;
};

// The host's application object, or null when the process has none.
CWinApp* AfxGetApp();
