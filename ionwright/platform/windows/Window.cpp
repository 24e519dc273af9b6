/*
 * Keeps one process-wide table that maps live handles to their CWnd objects and remembers the
 * foreground and focus handles. CreateHandle enters a window, DestroyWindow takes it out, and the
 * free functions and FromHandle consult the table, each holding its mutex. The host's application
 * pointer lives apart from it, in an atomic.
 */
#include <ionwright/platform/windows/Window.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {
struct HandleTable {
    std::mutex mutex;
    std::map<HWND, CWnd*> live;
    uintptr_t next = 0x1000;
    HWND foreground = nullptr;
    HWND focus = nullptr;
};
HandleTable& table() {
    static HandleTable t;
    return t;
}
std::atomic<CWinApp*> g_app{nullptr};
} // namespace

IMPLEMENT_DYNAMIC(CWnd, CObject)
IMPLEMENT_DYNAMIC(CWinApp, CObject)

BOOL IsWindow(HWND hwnd) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return hwnd && t.live.count(hwnd) ? TRUE : FALSE;
}

HWND GetForegroundWindow() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.foreground && t.live.count(t.foreground) ? t.foreground : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (!hwnd || !t.live.count(hwnd)) return FALSE;
    t.foreground = hwnd;
    return TRUE;
}

HWND GetFocus() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.focus && t.live.count(t.focus) ? t.focus : nullptr;
}

HWND SetFocus(HWND hwnd) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    HWND before = t.focus && t.live.count(t.focus) ? t.focus : nullptr;
    // A dead handle leaves the focus where it was, while null passes this test and clears it.
    if (hwnd && !t.live.count(hwnd)) return nullptr;
    t.focus = hwnd;
    return before;
}

CWnd::CWnd() = default;

// The qualified call needs no derived part, which is gone by now; after an earlier DestroyWindow
// it returns at once.
CWnd::~CWnd() { CWnd::DestroyWindow(); }

BOOL CWnd::CreateHandle() {
    if (m_hWnd) return FALSE;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Handles are never reused, so a stale handle stays dead.
    m_hWnd = reinterpret_cast<HWND>(t.next);
    t.next += 0x10;
    t.live[m_hWnd] = this;
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.live.erase(m_hWnd);
    if (t.foreground == m_hWnd) t.foreground = nullptr;
    if (t.focus == m_hWnd) t.focus = nullptr;
    m_hWnd = nullptr;
    return TRUE;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.live.find(hwnd);
    return it == t.live.end() ? nullptr : it->second;
}

CWnd* CWnd::SetFocus() {
    // The mutex is not recursive, so ::SetFocus must have released it before FromHandle locks it
    // again.
    HWND before = ::SetFocus(m_hWnd);
    return FromHandle(before);
}

CWinApp::CWinApp(const char* appName) : CWinApp(appName, true) {}

CWinApp::CWinApp(const char* appName, bool isHostApplication)
    : m_pszAppName(appName), host_(isHostApplication) {
    CWinApp* none = nullptr;
    // The exchange succeeds only while g_app is null, so the first host application stays
    // registered.
    if (host_) g_app.compare_exchange_strong(none, this);
}

CWinApp::~CWinApp() {
    // Clears g_app only when it points to this object; destroying a library's own application
    // leaves the host's in place.
    CWinApp* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() { return g_app.load(); }
