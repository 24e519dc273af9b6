#pragma once
// The window system's own records: windows, classes and thread queues. Private to
// platform/windows; the public face is WindowApi.h (and the framework's CWnd above it).
#include <ionwright/platform/windows/core/WinConstants.h>
#include <ionwright/platform/windows/core/WinTypes.h>
#include <ionwright/platform/windows/core/WindowClass.h>
#include <ionwright/platform/windows/core/detail/WindowObject.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ionwright::detail {

struct WindowClassInfo {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
    int wndExtra = 0;
    ObjectFactory factory; // the object of every window made from the name alone
};

// What a standard control keeps of its own (check state, items, selection ...).
struct ControlState {
    virtual ~ControlState() = default;
};

struct ThreadQueue;
struct Surface;

enum class Life { Creating, Alive, Destroying, Dead };

struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<const WindowClassInfo> cls;
    WNDPROC proc = nullptr;
    WindowObject* object = nullptr; // the framework's object answering the window
    bool ownsObject = false;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, top first (creation order)
    UINT id = 0;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{}; // window rectangle in the parent's client coordinates (screen for top-levels)
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;
    HFONT font = nullptr;
    SIZE dialogUnits{6, 13}; // a dialog's base units (its template's font), set when it is made
    std::shared_ptr<ThreadQueue> queue;
    DWORD threadId = 0;
    std::unique_ptr<ControlState> state;
    Life life = Life::Creating;
    bool redraw = true;
    bool maximized = false;
    bool minimized = false;
    // Invalid region in client coordinates; frameInvalid asks for the non-client frame too.
    std::vector<RECT> invalid;
    bool erase = false;
    bool frameInvalid = false;
    bool internalPaint = false;
    SCROLLINFO hscroll{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
    SCROLLINFO vscroll{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
    // Top-level windows: the picture the window system keeps of them (and the X window).
    std::shared_ptr<Surface> surface;
};

// Every record is guarded by this lock; it is never held while a window procedure runs.
std::recursive_mutex& windowLock();
std::shared_ptr<Window> findWindow(HWND hwnd); // live or being destroyed; null when dead
std::shared_ptr<Window> findWindowLocked(HWND hwnd);
// Every window (any life but dead) in depth-first order, parents before children.
std::vector<std::shared_ptr<Window>> allWindows();
std::vector<std::shared_ptr<Window>> topLevelWindows();
std::shared_ptr<const WindowClassInfo> findClass(const char* name);
HWND topLevelOf(HWND hwnd);

// Calls the window's procedure on the calling thread.
LRESULT callWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Non-client metrics: the client rectangle inside a window rectangle of the given styles.
RECT nonClientInsets(DWORD style, DWORD exStyle);
RECT clientRectOf(const Window& w);            // client area, client coordinates
POINT clientOriginInTopLevel(const Window& w); // client origin in top-level's window
POINT clientOriginOnScreen(const Window& w);

// Thread queues.
struct SentCall {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    std::shared_ptr<ThreadQueue> sender;
};

struct TimerEntry {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    ULONGLONG due = 0;
    TIMERPROC proc = nullptr;
};

struct ThreadQueue {
    ThreadQueue();
    ~ThreadQueue();
    DWORD threadId = 0;
    std::thread::id thread;
    std::mutex mutex;
    int wakeFd = -1;
    std::deque<MSG> posted;
    std::deque<MSG> input; // mouse and keys, routed when taken
    std::deque<std::shared_ptr<SentCall>> incoming;
    std::vector<TimerEntry> timers;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    int inSend = 0;
    // Bumped by every invalidation; the paint search skips the windows while it is unchanged.
    std::atomic<unsigned> paintGeneration{1};
    mutable std::atomic<unsigned> paintSearched{0};
    DWORD lastTime = 0;
    POINT lastPos{};
    void wake();
    void drain();
};

std::shared_ptr<ThreadQueue> currentQueue();
std::shared_ptr<ThreadQueue> queueOfThread(DWORD threadId);
void wakeAllQueues();
// Runs the messages other threads sent to this one; true when it ran any.
bool runIncomingSends(ThreadQueue& queue);
void removeTimersOf(HWND hwnd);
// Posts a message at the back (or, for WM_CHAR after TranslateMessage, the front).
bool postToQueue(const std::shared_ptr<ThreadQueue>& queue, const MSG& msg, bool front = false);

// Painting: a window of the calling thread that needs WM_PAINT (matching the filter), or null.
HWND findWindowToPaint(const ThreadQueue& queue, HWND filter);
void invalidateWindow(Window& w, const RECT* clientRect, bool erase, bool children, bool frame);
void validateWindow(Window& w, const RECT* clientRect);

// The message being handled on this thread (for DefWindowProc of objects, GetCurrentMessage).
struct CurrentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
const CurrentMessage* currentMessage();
struct CurrentMessageScope {
    CurrentMessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    ~CurrentMessageScope();
    CurrentMessage entry;
    const CurrentMessage* previous;
};

// Input state shared by the X display and simulated input.
void inputMouse(HWND topLevel, POINT windowPoint, UINT message, UINT keyFlags);
void inputKey(UINT message, UINT virtualKey, char ch);
// Turns raw input into the message for the window it goes to; false when it goes nowhere.
bool resolveInput(const MSG& raw, MSG& out);
UINT keyModifiers();

// Focus, activation and capture leave a window that is being destroyed or hidden.
void clearFocusWithin(HWND hwnd);
void destroyWindowTree(const std::shared_ptr<Window>& w);
// Registers (or replaces) a class; windows made from its name get an object of the factory.
void registerSystemClass(const char* name, WNDPROC proc, ObjectFactory factory, int wndExtra,
                         HBRUSH background, UINT style);
// Sets a style (GWL_STYLE or GWL_EXSTYLE) and applies it with SetWindowPos when `swpFlags`;
// false when nothing changed.
bool modifyStyle(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags);

// Sees every mouse message on its way to its window (tooltips watching their tools).
using InputObserver = void (*)(const MSG& msg);
void setInputObserver(InputObserver observer);

void runModalIdleHook(HWND modal);

// Copies text into a WM_GETTEXT buffer of `size` bytes; returns the length copied.
LRESULT copyText(const std::string& text, WPARAM size, LPARAM buffer);

// Case-insensitive comparison of class and message names.
bool equalNoCase(const std::string& a, const std::string& b);

} // namespace ionwright::detail
