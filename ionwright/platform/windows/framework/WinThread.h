#pragma once
// CWinThread (a thread with a message queue of its own and a map for thread messages) and
// CWinApp, the host's application object.
#include <ionwright/platform/windows/framework/MessageMap.h>

#include <memory>

class CWnd;

typedef UINT (*AFX_THREADPROC)(LPVOID);
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr DWORD INFINITE = 0xFFFFFFFF;

namespace ionwright::detail {
struct ThreadRecord;
}

class CWinThread : public CCmdTarget {
    DECLARE_DYNCREATE(CWinThread)
public:
    CWinThread();
    // A worker: runs proc(param) on the new thread.
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread (suspended until ResumeThread with CREATE_SUSPENDED). A user-interface
    // thread runs InitInstance, then Run while InitInstance succeeded, then ExitInstance.
    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, void* security = nullptr);
    DWORD ResumeThread();
    BOOL SetThreadPriority(int) { return TRUE; }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Waits for the thread to end; FALSE when it is still running after timeoutMs.
    BOOL WaitForExit(DWORD timeoutMs = INFINITE);
    // The thread's exit code once it ended.
    DWORD GetExitCode() const;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual void Delete();
    virtual CWnd* GetMainWnd();

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    MSG m_msgCur{};

protected:
    // Thread messages (no window) go through the thread's map.
    BOOL DispatchThreadMessageEx(MSG* msg);
    DECLARE_MESSAGE_MAP()

private:
    friend struct ionwright::detail::ThreadRecord;
    AFX_THREADPROC proc_ = nullptr;
    LPVOID param_ = nullptr;
    std::shared_ptr<ionwright::detail::ThreadRecord> record_;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override { return 0; }
    // The application's message loop on the calling thread: pumps until WM_QUIT, which the
    // main window's destruction posts; returns the quit code.
    int Run() override;
    virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT helpId);

    const char* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;

protected:
    // A library's own application object: it is not the host's, so AfxGetApp does not see it.
    CWinApp(const char* appName, bool isHostApplication);

private:
    bool host_ = true;
};

// The host's application object, or null when the process has none.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The CWinThread running on the calling thread (the application object on the main thread).
CWinThread* AfxGetThread();
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, void* security = nullptr);
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, void* security = nullptr);
int AfxMessageBox(LPCSTR text, UINT type = 0, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = 0, UINT helpId = UINT(-1));
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
BOOL AfxRegisterClass(WNDCLASS* wc);
// A class name for the given style, cursor, brush and icon (registered once per combination).
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
