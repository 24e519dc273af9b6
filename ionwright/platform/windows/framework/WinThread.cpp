// CWinThread and CWinApp: threads with queues of their own, the application object and the
// framework's application-wide helpers.
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/framework/detail/WindowObject.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <errno.h>
#include <mutex>
#include <set>
#include <thread>

using namespace ionwright::detail;

namespace ionwright::detail {
// Runs framework threads on detached std::threads and lets other threads observe them through a
// shared record. CreateThread starts the body and waits for its queue and id; the body then runs a
// worker procedure or the InitInstance, Run and ExitInstance sequence. Run alternates idle work
// with PumpMessage, which offers a message to PreTranslateMessage before dispatching it. The
// record's mutex guards its flags and one condition variable signals their changes. A thread-local
// pointer and the registered application object let the Afx helpers find the current thread, main
// window and message box owner.
struct ThreadRecord {
    std::mutex mutex;
    std::condition_variable cv;
    bool resumed = false;
    bool ready = false;
    bool finished = false;
    // Valid once finished is true; both are written under the same lock.
    DWORD exitCode = 0;
    DWORD threadId = 0;
};
} // namespace ionwright::detail

namespace {
std::atomic<CWinApp*> g_app{nullptr};
// The thread that constructed the registered application. AfxGetThread returns the application
// only there.
std::atomic<DWORD> g_appThread{0};
thread_local CWinThread* t_thread = nullptr;
} // namespace

IMPLEMENT_DYNCREATE(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() = default;
CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : proc_(proc), param_(param) {}
CWinThread::~CWinThread() {
    // t_thread is per thread, so destruction on another thread leaves that thread's own pointer
    // alone.
    if (t_thread == this)
        t_thread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT, void*) {
    // record_ stays set after the thread ends, so an object can start only one thread.
    if (record_)
        return FALSE;
    auto rec = std::make_shared<ThreadRecord>();
    record_ = rec;
    rec->resumed = !(createFlags & CREATE_SUSPENDED);
    // Just the record's address as a non-null identity; it does not keep the record alive.
    m_hThread = rec.get();
    try {
        // The captured rec keeps the mutex and condition variable alive even after the object
        // deletes itself at the end of the body.
        std::thread([this, rec] {
            t_thread = this;
            currentQueue(); // thread messages can be posted as soon as CreateThread returns
            {
                std::unique_lock lock(rec->mutex);
                rec->threadId = GetCurrentThreadId();
                rec->ready = true;
                rec->cv.notify_all();
                // Waiting releases the mutex, so CreateThread can see ready and ResumeThread can
                // set resumed. A suspended thread thus already has its queue but has run no user
                // code.
                rec->cv.wait(lock, [&] { return rec->resumed; });
            }
            int code;
            // Run returns ExitInstance's value itself, so ExitInstance is called directly only
            // when InitInstance fails.
            if (proc_) {
                code = int(proc_(param_));
            } else if (InitInstance()) {
                code = Run();
            } else {
                code = ExitInstance();
            }
            // Read before finished is published: a caller released by WaitForExit may delete an
            // object that does not delete itself.
            bool autoDelete = m_bAutoDelete;
            {
                std::lock_guard lock(rec->mutex);
                rec->exitCode = DWORD(code);
                rec->finished = true;
                rec->cv.notify_all();
            }
            t_thread = nullptr;
            if (autoDelete)
                Delete();
        }).detach();
    } catch (const std::system_error&) {
        // std::thread throws when no thread can be started; dropping the record lets CreateThread
        // be tried again.
        record_.reset();
        m_hThread = nullptr;
        return FALSE;
    }
    std::unique_lock lock(rec->mutex);
    rec->cv.wait(lock, [&] { return rec->ready; });
    m_nThreadID = rec->threadId;
    return TRUE;
}

DWORD CWinThread::ResumeThread() {
    if (!record_)
        return DWORD(-1);
    std::lock_guard lock(record_->mutex);
    // The result is the former suspend count, limited to 0 or 1: the first call on a suspended
    // thread gives 1, a second gives 0.
    DWORD was = record_->resumed ? 0 : 1;
    record_->resumed = true;
    record_->cv.notify_all();
    return was;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::WaitForExit(DWORD timeoutMs) {
    if (!record_)
        return TRUE;
    // The local copy keeps the record alive if the thread object is deleted during the wait.
    auto rec = record_;
    std::unique_lock lock(rec->mutex);
    if (timeoutMs == INFINITE) {
        rec->cv.wait(lock, [&] { return rec->finished; });
        return TRUE;
    }
    return rec->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return rec->finished; })
               ? TRUE
               : FALSE;
}

DWORD CWinThread::GetExitCode() const {
    if (!record_)
        return 0;
    std::lock_guard lock(record_->mutex);
    return record_->finished ? record_->exitCode : 259; // STILL_ACTIVE
}

BOOL CWinThread::InitInstance() {
    // By default a thread without a procedure skips Run and ends at once; a user-interface thread
    // must override this.
    return FALSE;
}
int CWinThread::ExitInstance() {
    // After Run, m_msgCur holds WM_QUIT, so this is the code given to PostQuitMessage.
    return int(m_msgCur.wParam);
}

int CWinThread::Run() {
    LONG idleCount = 0;
    for (;;) {
        MSG peek;
        // OnIdle gets 0, 1, 2 and so on while the queue is empty and it returns TRUE. After FALSE,
        // PumpMessage blocks for the next message.
        while (!PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // After OnIdle(0) returns FALSE, a timer message leads to OnIdle(1), while a key press
            // restarts at OnIdle(0).
            if (IsIdleMessage(&m_msgCur))
                idleCount = 0;
        } while (PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage() {
    if (!GetMessage(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    if (!msg)
        return FALSE;
    // No window procedure can receive a message without a window, so the thread's own map handles
    // it.
    if (!msg->hwnd)
        return DispatchThreadMessageEx(msg);
    return ionwright::detail::preTranslateUpward(msg) ? TRUE : FALSE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* msg) {
    ionwright::MessageCall call;
    call.message = msg->message;
    call.wParam = msg->wParam;
    call.lParam = msg->lParam;
    return DispatchMapMessage(call, msg->message);
}

BOOL CWinThread::OnIdle(LONG) {
    return FALSE;
}
BOOL CWinThread::IsIdleMessage(MSG* msg) {
    return msg && msg->message != WM_PAINT && msg->message != WM_TIMER &&
           msg->message != WM_MOUSEMOVE;
}
void CWinThread::Delete() {
    if (m_bAutoDelete)
        delete this;
}
CWnd* CWinThread::GetMainWnd() {
    return m_pMainWnd;
}

CWinApp::CWinApp(const char* appName) : CWinApp(appName, true) {}

CWinApp::CWinApp(const char* appName, bool isHostApplication)
    : m_pszAppName(appName), host_(isHostApplication) {
    m_bAutoDelete = FALSE;
    m_nThreadID = GetCurrentThreadId();
    CWinApp* none = nullptr;
    // The first host application wins; a later one, or a library's own object, stays unregistered.
    if (host_ && g_app.compare_exchange_strong(none, this))
        g_appThread = m_nThreadID;
}

CWinApp::~CWinApp() {
    CWinApp* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}

int CWinApp::Run() {
    return CWinThread::Run();
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT) {
    // Without icon bits the button set picks one: MB_YESNO, 0x04, becomes 0x24 with
    // MB_ICONQUESTION. Other button sets get no icon.
    if ((type & 0xF0) == 0) {
        switch (type & 0xF) {
        case MB_OK:
        case MB_OKCANCEL:
            type |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            type |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    HWND owner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : ::GetActiveWindow();
    return ::MessageBox(owner, prompt, m_pszAppName ? m_pszAppName : program_invocation_short_name,
                        type);
}

CWinApp* AfxGetApp() {
    return g_app.load();
}

CWinThread* AfxGetThread() {
    if (t_thread)
        return t_thread;
    CWinApp* app = g_app.load();
    return app && g_appThread.load() == GetCurrentThreadId() ? app : nullptr;
}

CWnd* AfxGetMainWnd() {
    CWinThread* t = AfxGetThread();
    if (t && t->m_pMainWnd)
        return t->m_pMainWnd;
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT stackSize,
                           DWORD createFlags, void* security) {
    auto* t = new CWinThread(proc, param);
    // On failure the object is still ours to free. On success it deletes itself when the thread
    // ends, so a caller that keeps the pointer should start suspended, clear m_bAutoDelete and
    // then resume.
    if (!t->CreateThread(createFlags, stackSize, security)) {
        delete t;
        return nullptr;
    }
    return t;
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int, UINT stackSize, DWORD createFlags,
                           void* security) {
    if (!threadClass || !threadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    auto* t = static_cast<CWinThread*>(threadClass->CreateObject());
    if (!t)
        return nullptr;
    if (!t->CreateThread(createFlags, stackSize, security)) {
        delete t;
        return nullptr;
    }
    return t;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId) {
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return ::MessageBox(::GetActiveWindow(), text, program_invocation_short_name, type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
    CString text;
    text.LoadString(textId);
    // The default helpId of -1 is replaced by the text's own id.
    return AfxMessageBox(text, type, helpId == UINT(-1) ? textId : helpId);
}

HINSTANCE AfxGetInstanceHandle() {
    return reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));
}
HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}

BOOL AfxRegisterClass(WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName)
        return FALSE;
    WNDCLASS existing;
    if (GetClassInfo(wc->hInstance, wc->lpszClassName, &existing))
        return TRUE;
    return RegisterClass(wc) != 0;
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::mutex mutex;
    // Never freed, and set nodes do not move, so the returned name pointers stay valid for the
    // life of the process.
    static std::set<std::string>* names = new std::set<std::string>;
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    // Held through registration so that two threads asking for the same combination do not both
    // register it.
    std::lock_guard lock(mutex);
    auto it = names->insert(name).first;
    WNDCLASS wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = it->c_str();
    AfxRegisterClass(&wc);
    return it->c_str();
}
