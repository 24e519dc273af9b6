// Window records: the handle table, classes, creation and destruction, relations, text, styles,
// placement and window data.
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/DisplayDriver.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/core/detail/WindowTrace.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <unordered_map>

namespace ionwright::detail {
namespace {

// Keeps every window record by handle, plus the top-level z-order and the classes, all guarded by
// windowLock(). CreateWindowEx enters a record and then runs the creation messages through
// callWindowProc; destroyTree runs the closing messages, marks the record Dead and erases it. The
// functions below edit the table under the lock but release their hold before a window procedure
// runs. Records are shared pointers, so a holder can still read one after its handle stops
// resolving.
struct Table {
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;
    std::vector<HWND> topOrder; // top-level windows, topmost first
    // Grows by 0x10 per window (0x10000, then 0x10010), so a stale handle does not come to name a
    // newer window.
    uintptr_t next = 0x10000;
    std::map<std::string, std::shared_ptr<const WindowClassInfo>> classes; // lower-case names
};
Table& table() {
    static Table* t = new Table; // outlives static objects that destroy windows at exit
    return *t;
}

std::string lower(const std::string& s) {
    std::string r = s;
    // The cast matters: tolower is undefined for a negative char, which bytes above 0x7F can be.
    for (auto& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The object the next CreateWindowEx on this thread adopts, set through setPendingObject.
thread_local WindowObject* t_pendingAttach = nullptr;
// How many callWindowProc calls are nested on this thread; at zero no owned object can be running
// under one.
thread_local int t_dispatchDepth = 0;
// Allocated by the first postponed deletion and freed once drained, so null means nothing is
// waiting.
thread_local std::vector<WindowObject*>* t_deferredDeletes = nullptr;

// Without the framework no window has an object; these answer for it.
constexpr WindowObjectHooks kNoObjects{
    [] {},
    [](WindowObject*, HWND, WNDPROC) {},
    [](WindowObject*, bool) {},
    [](WindowObject*) {},
    [](WindowObject*, UINT, WPARAM, LPARAM) -> LRESULT { return 0; },
    [](MSG*) { return false; },
    [](WindowObject*, int) { return false; },
};
// Never null, since setWindowObjectHooks turns null into kNoObjects; windowObjectHooks() can
// dereference it unchecked.
std::atomic<const WindowObjectHooks*> g_hooks{&kNoObjects};

// An object deleted while one of its procedures runs would pull the stack from under it.
void deleteOwned(WindowObject* object) {
    if (t_dispatchDepth > 0) {
        if (!t_deferredDeletes)
            t_deferredDeletes = new std::vector<WindowObject*>;
        // The outermost callWindowProc on this thread destroys these once its procedure has
        // returned.
        t_deferredDeletes->push_back(object);
    } else {
        windowObjectHooks().destroy(object);
    }
}

// Depth first, each window ahead of its children, siblings in stored order. The caller holds the
// lock. EnumChildWindows relies on w itself being out[0].
void collect(const std::shared_ptr<Window>& w, std::vector<std::shared_ptr<Window>>& out) {
    out.push_back(w);
    for (HWND c : w->children)
        if (auto cw = findWindowLocked(c))
            collect(cw, out);
}

} // namespace

// The size test comes first because std::equal takes b's length on trust and would read past a
// shorter b.
bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Recursive because locked code calls functions that lock again, as CreateWindowEx does with
// topLevelOf. Allocated and never freed, so it is still usable during static destruction.
std::recursive_mutex& windowLock() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

// The caller must hold windowLock(). A window in Life::Destroying is still found, which lets
// WM_DESTROY and WM_NCDESTROY reach it.
std::shared_ptr<Window> findWindowLocked(HWND hwnd) {
    auto& t = table();
    auto it = t.windows.find(hwnd);
    if (it == t.windows.end() || it->second->life == Life::Dead)
        return nullptr;
    return it->second;
}

// The result keeps the record alive, not the window: once the lock is released another call may
// destroy it, so recheck after anything that runs a procedure.
std::shared_ptr<Window> findWindow(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    std::lock_guard lock(windowLock());
    return findWindowLocked(hwnd);
}

// A snapshot in z-order, so a caller can loop over it while windows are created or destroyed.
std::vector<std::shared_ptr<Window>> topLevelWindows() {
    std::lock_guard lock(windowLock());
    std::vector<std::shared_ptr<Window>> out;
    for (HWND h : table().topOrder)
        if (auto w = findWindowLocked(h))
            out.push_back(w);
    return out;
}

std::vector<std::shared_ptr<Window>> allWindows() {
    std::lock_guard lock(windowLock());
    std::vector<std::shared_ptr<Window>> out;
    for (HWND h : table().topOrder)
        if (auto w = findWindowLocked(h))
            collect(w, out);
    return out;
}

std::shared_ptr<const WindowClassInfo> findClass(const char* name) {
    if (!name)
        return nullptr;
    std::string key;
    // Must come before any read of the name: an integer name is a small number in a pointer's
    // place, not text. Only 0x8002, the value of WC_DIALOG, maps to a class.
    if (IS_INTRESOURCE(name)) {
        if (reinterpret_cast<uintptr_t>(name) == 0x8002)
            key = "#32770";
        else
            return nullptr;
    } else {
        key = lower(name);
    }
    std::lock_guard lock(windowLock());
    auto& c = table().classes;
    auto it = c.find(key);
    return it == c.end() ? nullptr : it->second;
}

// An entry of the same name is replaced. Windows made from the former one keep it through their
// own shared pointer.
void registerClassInfo(std::shared_ptr<WindowClassInfo> info) {
    std::lock_guard lock(windowLock());
    table().classes[lower(info->name)] = std::move(info);
}

// Climbs parent links only while WS_CHILD is set, and never owner links, so an owned dialog is its
// own top level. Returns null for an unknown handle.
HWND topLevelOf(HWND hwnd) {
    std::lock_guard lock(windowLock());
    auto w = findWindowLocked(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        auto p = findWindowLocked(w->parent);
        if (!p)
            break;
        w = p;
    }
    return w ? w->hwnd : nullptr;
}

// Returns a thickness for each edge, not a rectangle. WS_THICKFRAME with WS_CAPTION gives left 4,
// top 4 + 18 = 22, right 4, bottom 4. The frame styles exclude one another, the thickest being
// tested first, while the edge styles add to them.
RECT nonClientInsets(DWORD style, DWORD exStyle) {
    RECT r{0, 0, 0, 0};
    auto add = [&](int n) {
        r.left += n;
        r.top += n;
        r.right += n;
        r.bottom += n;
    };
    bool child = style & WS_CHILD;
    if (style & WS_THICKFRAME)
        add(4);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        add(3);
    else if (style & WS_BORDER)
        add(1);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the full comparison is needed;
    // a plain border would otherwise gain a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? 15 : 18;
    if (exStyle & WS_EX_CLIENTEDGE)
        add(2);
    else if (exStyle & WS_EX_STATICEDGE)
        add(1);
    if ((exStyle & WS_EX_WINDOWEDGE) && !child && !(style & (WS_THICKFRAME | WS_DLGFRAME)))
        add(1);
    // The scroll bars take 16 from the client area, the same figure GetSystemMetrics reports;
    // change both together.
    if (style & WS_VSCROLL)
        r.right += 16;
    if (style & WS_HSCROLL)
        r.bottom += 16;
    return r;
}

// Client coordinates start at 0,0. With insets 4, 22, 4, 4 a 100 by 60 window has a client area of
// 92 by 34; at a height of 20 the result would be -6 and is clamped to 0.
RECT clientRectOf(const Window& w) {
    RECT in = nonClientInsets(w.style, w.exStyle);
    LONG cx = std::max<LONG>(0, (w.rect.right - w.rect.left) - in.left - in.right);
    LONG cy = std::max<LONG>(0, (w.rect.bottom - w.rect.top) - in.top - in.bottom);
    return RECT{0, 0, cx, cy};
}

// Starts from the window's own insets, then adds at each level its position in the parent and the
// parent's insets. A borderless child at 10,20 in a top-level window with insets 4 and 22 yields
// 14,42, measured from that window's outer corner.
POINT clientOriginInTopLevel(const Window& w) {
    std::lock_guard lock(windowLock());
    RECT in = nonClientInsets(w.style, w.exStyle);
    POINT p{in.left, in.top};
    const Window* cur = &w;
    while ((cur->style & WS_CHILD) && cur->parent) {
        auto parent = findWindowLocked(cur->parent);
        if (!parent)
            break;
        RECT pin = nonClientInsets(parent->style, parent->exStyle);
        p.x += cur->rect.left + pin.left;
        p.y += cur->rect.top + pin.top;
        // A raw pointer is enough here: the table still owns the parent, and the lock held by this
        // function keeps it there after the local shared pointer goes.
        cur = parent.get();
    }
    return p;
}

// Climbs again to the top-level window and adds its screen position: the offset 14,42 in a window
// at 100,50 becomes 114,92.
POINT clientOriginOnScreen(const Window& w) {
    std::lock_guard lock(windowLock());
    POINT p = clientOriginInTopLevel(w);
    const Window* cur = &w;
    while ((cur->style & WS_CHILD) && cur->parent) {
        auto parent = findWindowLocked(cur->parent);
        if (!parent)
            break;
        cur = parent.get();
    }
    p.x += cur->rect.left;
    p.y += cur->rect.top;
    return p;
}

// Only the pointer is kept, so the hooks must stay alive for as long as they are installed.
void setWindowObjectHooks(const WindowObjectHooks* hooks) {
    g_hooks.store(hooks ? hooks : &kNoObjects);
}

const WindowObjectHooks& windowObjectHooks() {
    return *g_hooks.load(std::memory_order_acquire);
}

void setPendingObject(WindowObject* object) {
    t_pendingAttach = object;
}

// The current procedure goes to the hook before w.proc is overwritten, so the object can learn
// what it replaces; DefWindowProc stands in when there is none or it is already objectWindowProc.
// owns decides whether destroyTree also deletes the object.
void attachObject(Window& w, WindowObject* object, bool owns) {
    w.object = object;
    w.ownsObject = owns;
    windowObjectHooks().attach(object, w.hwnd,
                               w.proc && w.proc != objectWindowProc ? w.proc : ::DefWindowProc);
    w.proc = objectWindowProc;
}

constexpr UINT kDestroyRequest = 0x03FE; // DestroyWindow asked from another thread

// Runs a window's current procedure, returning 0 for an unknown handle. The local shared pointer
// keeps the record valid even if the procedure destroys its own window.
LRESULT callWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    // The wParam marker tells a forwarded DestroyWindow from another use of the same message
    // number. It is handled here, ahead of the window's procedure, which never sees it.
    if (message == kDestroyRequest && wParam == 0x1E57)
        return ::DestroyWindow(hwnd);
    WNDPROC proc = w->proc ? w->proc : ::DefWindowProc;
    ++t_dispatchDepth;
    LRESULT r = proc(hwnd, message, wParam, lParam);
    // Only the outermost call drains the list. It is moved out and reset first, because destroying
    // an object may run procedures that postpone further deletions into a new list.
    if (--t_dispatchDepth == 0 && t_deferredDeletes) {
        auto pending = std::move(*t_deferredDeletes);
        delete t_deferredDeletes;
        t_deferredDeletes = nullptr;
        for (WindowObject* p : pending)
            windowObjectHooks().destroy(p);
    }
    return r;
}

namespace {

// Tells a child's parent of its creation or destruction, with the event in the low word of wParam
// and the child's id in the high word. WS_EX_NOPARENTNOTIFY opts out.
void notifyParent(const Window& w, UINT event) {
    if (!(w.style & WS_CHILD) || !w.parent || (w.exStyle & WS_EX_NOPARENTNOTIFY))
        return;
    ::SendMessage(w.parent, WM_PARENTNOTIFY, MAKEWPARAM(WORD(event), WORD(w.id)),
                  reinterpret_cast<LPARAM>(w.hwnd));
}

// Declared ahead for the failure path of CreateWindowEx. The default for sendDestroy belongs here,
// as the definition may not repeat it.
void destroyTree(const std::shared_ptr<Window>& w, bool top, bool sendDestroy = true);

} // namespace
} // namespace ionwright::detail

using namespace ionwright::detail;

// Returns 0 for a null, empty or integer name. The name is copied into the record, so the caller's
// text need not outlive the call.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName)
        return 0;
    if (findClass(wc->lpszClassName))
        return 0; // Windows refuses a second registration
    auto info = std::make_shared<WindowClassInfo>();
    info->name = wc->lpszClassName;
    info->style = wc->style;
    info->proc = wc->lpfnWndProc ? wc->lpfnWndProc : ::DefWindowProc;
    info->background = wc->hbrBackground;
    info->cursor = wc->hCursor;
    info->wndExtra = wc->cbWndExtra;
    registerClassInfo(info);
    static std::atomic<int> atom{0xC000};
    return ATOM(atom++ & 0xFFFF);
}

// Affects later creations only: existing windows hold their class record and go on working.
// Returns FALSE if the name was not registered.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    if (!className || IS_INTRESOURCE(className))
        return FALSE;
    std::lock_guard lock(windowLock());
    return table().classes.erase(lower(className)) ? TRUE : FALSE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
    auto info = findClass(className);
    if (!info || !wc)
        return FALSE;
    *wc = WNDCLASS{};
    wc->style = info->style;
    wc->lpfnWndProc = info->proc;
    wc->cbWndExtra = info->wndExtra;
    wc->hbrBackground = info->background;
    wc->hCursor = info->cursor;
    // Points into the class record, so the caller must copy the name if it needs it after the
    // class is unregistered.
    wc->lpszClassName = info->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR name, int maxCount) {
    auto w = findWindow(hwnd);
    if (!w || !name || maxCount <= 0)
        return 0;
    std::string n = w->cls ? w->cls->name : std::string();
    // Leaves room for the terminator, which the result does not count: "Button" with maxCount 4
    // gives "But" and returns 3.
    int len = std::min<int>(int(n.size()), maxCount - 1);
    std::memcpy(name, n.data(), size_t(len));
    name[len] = 0;
    return len;
}

namespace ionwright {
bool isWindowClassRegistered(const std::string& name) {
    return detail::findClass(name.c_str()) != nullptr;
}
namespace detail {
// Standard classes register their procedures here (buttons, edits, dialogs ...).
void registerSystemClass(const char* name, WNDPROC proc, ObjectFactory factory, int wndExtra,
                         HBRUSH background, UINT style) {
    auto info = std::make_shared<WindowClassInfo>();
    info->name = name;
    info->proc = proc;
    info->factory = std::move(factory);
    info->wndExtra = wndExtra;
    info->background = background;
    info->style = style;
    // No check for an existing name, unlike RegisterClass: a later registration replaces the
    // earlier one.
    registerClassInfo(info);
}
} // namespace detail
} // namespace ionwright

// Enters the record first, attaches an object if there is one, then sends the creation messages in
// order. Any of those may destroy the window, hence the repeated handle checks between them.
// Returns null for an unknown class or parent, a child without a parent, a refusal by the
// procedure, or a window that did not survive.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    LPVOID param) {
    // Must precede findClass, so that classes the hook registers can be found by the very first
    // creation.
    windowObjectHooks().registerClasses();
    // Taken and cleared before any early return, so a failed creation cannot leave the object to
    // be adopted by the next window, nor can a window created from a handler below pick it up.
    WindowObject* attach = t_pendingAttach;
    t_pendingAttach = nullptr;
    auto cls = findClass(className);
    if (!cls)
        return nullptr;
    bool child = style & WS_CHILD;
    std::shared_ptr<Window> parentWin;
    // HWND_MESSAGE counts as no parent, so a window with WS_CHILD is refused with it.
    if (parent && parent != HWND_MESSAGE) {
        parentWin = findWindow(parent);
        if (!parentWin)
            return nullptr;
    } else if (child) {
        return nullptr; // a child needs a parent
    }
    auto queue = currentQueue();
    auto w = std::make_shared<Window>();
    {
        std::lock_guard lock(windowLock());
        auto& t = table();
        w->hwnd = reinterpret_cast<HWND>(t.next);
        t.next += 0x10;
        w->cls = cls;
        w->proc = cls->proc;
        w->style = style;
        w->exStyle = exStyle;
        w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
        // Ties the window to the creating thread; DestroyWindow compares this queue to decide
        // where destruction runs.
        w->queue = queue;
        w->threadId = queue->threadId;
        // Rounds the byte count up to whole zeroed LONG_PTR slots: with 8-byte slots, 12 bytes
        // give 19 / 8 = 2 and 0 bytes give none. A negative count is taken as 0.
        w->extra.assign(
            size_t(std::max(0, cls->wndExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
        // For a child the menu argument carries the control id. Otherwise the given parent only
        // becomes the owner, and if it is itself a child, its top-level window is used instead.
        if (child) {
            w->parent = parent;
            w->id = UINT(reinterpret_cast<uintptr_t>(menuOrId));
        } else if (parentWin) {
            w->owner = topLevelOf(parent);
        }
        if (!child) {
            int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
            // Cascades by the number of top-level windows: with two present, x and y become 40 +
            // 48 = 88, and with eight the steps start again at 40. CW_USEDEFAULT in x also
            // replaces y, and in width also replaces height.
            if (x == CW_USEDEFAULT) {
                int n = int(t.topOrder.size() % 8);
                x = 40 + 24 * n;
                y = 40 + 24 * n;
            }
            if (width == CW_USEDEFAULT) {
                width = std::min(640, sw);
                height = std::min(480, sh);
            }
        } else {
            if (x == CW_USEDEFAULT)
                x = y = 0;
            if (width == CW_USEDEFAULT)
                width = height = 0;
        }
        // Negative sizes become 0, so right is never left of left nor bottom above top.
        w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
        // From here the handle resolves, which the messages sent below depend on.
        t.windows[w->hwnd] = w;
        if (child) {
            // New children go to the bottom of their siblings, so the first created is the
            // first in tab order.
            parentWin->children.push_back(w->hwnd);
        } else {
            // A new top-level window starts as the topmost.
            t.topOrder.insert(t.topOrder.begin(), w->hwnd);
        }
    }
    HWND hwnd = w->hwnd;
    if (windowTraceOn(kTraceWindowEvents))
        traceWindow("create", hwnd, parent ? (child ? "parent" : "owner") : nullptr, parent);
    // An object supplied by the caller stays the caller's to delete, while one made by the class
    // factory belongs to the window and is deleted with it. A supplied object takes precedence,
    // and the factory is then not called.
    if (attach)
        attachObject(*w, attach, false);
    else if (cls->factory) {
        WindowObject* made = cls->factory();
        if (made)
            attachObject(*w, made, true);
    }

    // Carries the position and size after defaults were resolved, so handlers of WM_NCCREATE and
    // WM_CREATE do not see CW_USEDEFAULT there.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // Undoes a refused creation through destroyTree, with top false so the parent gets no destroy
    // notice for a window it was never told about. WM_DESTROY is left out when WM_NCCREATE
    // refused, since WM_CREATE had not been sent.
    auto fail = [&](bool sendDestroy) -> HWND {
        if (windowTraceOn(kTraceWindowEvents))
            traceWindow("creation refused", hwnd);
        w->life = Life::Destroying;
        destroyTree(w, false, sendDestroy);
        return nullptr;
    };

    if (!child) {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        mmi.ptMaxTrackSize = mmi.ptMaxSize;
        callWindowProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    if (!callWindowProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
        return fail(false);
    // The procedure may have destroyed the window while returning success; w is then only a
    // leftover record.
    if (!findWindow(hwnd))
        return nullptr;
    RECT calc = w->rect;
    callWindowProc(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    w->life = Life::Alive;
    if (callWindowProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
        return fail(true);
    if (!IsWindow(hwnd))
        return nullptr;
    RECT client = clientRectOf(*w);
    callWindowProc(hwnd, WM_SIZE, SIZE_RESTORED,
                   MAKELPARAM(WORD(client.right), WORD(client.bottom)));
    // WM_MOVE carries the client origin, on the screen for a top-level window and in the parent's
    // client area for a child. A child at 10,20 with a one-pixel border reports 11,21.
    POINT origin = clientOriginOnScreen(*w);
    if (child) {
        POINT po{0, 0};
        if (auto pw = findWindow(parent))
            po = clientOriginOnScreen(*pw);
        origin.x -= po.x;
        origin.y -= po.y;
    }
    callWindowProc(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(origin.x), WORD(origin.y)));
    if (!IsWindow(hwnd))
        return nullptr;
    notifyParent(*w, WM_CREATE);
    if (!child)
        chooseDisplay().windowCreated(*w);
    // The bit is cleared first so that ShowWindow starts from a hidden window and performs the
    // change to visible itself.
    if (style & WS_VISIBLE) {
        {
            std::lock_guard lock(windowLock());
            w->style &= ~WS_VISIBLE;
        }
        ShowWindow(hwnd, SW_SHOW);
    }
    // Showing the window can run its procedure too, so the handle is checked once more.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

namespace ionwright::detail {
namespace {

// top marks the root of a destruction: only it notifies the parent and has the uncovered area
// repainted, as the parents of the windows below it are going too. The caller's shared pointer
// keeps the record usable after it leaves the table.
void destroyTree(const std::shared_ptr<Window>& w, bool top, bool sendDestroy) {
    HWND hwnd = w->hwnd;
    if (windowTraceOn(kTraceWindowEvents))
        traceWindow("destroy", hwnd);
    // Set before any message goes out, so a DestroyWindow call from a handler returns FALSE
    // instead of starting over.
    w->life = Life::Destroying;
    // Owned windows (popups, dialogs) go first.
    for (auto& other : topLevelWindows())
        if (other->owner == hwnd && other->life != Life::Destroying)
            destroyTree(other, true);
    if (top)
        notifyParent(*w, WM_DESTROY);
    bool wasVisible = w->style & WS_VISIBLE;
    // The visible bit goes first, so the window already counts as hidden when the parent area is
    // invalidated or the display is told. w->rect fits the parent directly because child
    // rectangles are in its client coordinates.
    if (wasVisible) {
        {
            std::lock_guard lock(windowLock());
            w->style &= ~WS_VISIBLE;
        }
        if (top && (w->style & WS_CHILD) && w->parent) {
            if (auto p = findWindow(w->parent))
                invalidateWindow(*p, &w->rect, true, true, false);
        }
        if (!(w->style & WS_CHILD))
            display().windowChanged(*w);
    }
    clearFocusWithin(hwnd);
    if (sendDestroy)
        callWindowProc(hwnd, WM_DESTROY, 0, 0);
    // Works on a copy because each child removes its own handle from w->children. Each one is
    // looked up again, since destroying a sibling may already have removed it.
    std::vector<HWND> kids;
    {
        std::lock_guard lock(windowLock());
        kids = w->children;
    }
    for (HWND k : kids)
        if (auto kw = findWindow(k); kw && kw->life != Life::Destroying)
            destroyTree(kw, false);
    removeTimersOf(hwnd);
    callWindowProc(hwnd, WM_NCDESTROY, 0, 0);
    if (!(w->style & WS_CHILD))
        display().windowDestroyed(*w);
    WindowObject* object = nullptr;
    bool owns = false;
    {
        // WM_NCDESTROY has been handled, so the handle can stop resolving. The object pointer is
        // taken out under the lock, but the hooks run after its release.
        std::lock_guard lock(windowLock());
        auto& t = table();
        w->life = Life::Dead;
        t.windows.erase(hwnd);
        t.topOrder.erase(std::remove(t.topOrder.begin(), t.topOrder.end(), hwnd), t.topOrder.end());
        if (w->parent) {
            auto pit = t.windows.find(w->parent);
            if (pit != t.windows.end()) {
                auto& c = pit->second->children;
                c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
            }
        }
        object = w->object;
        owns = w->ownsObject;
        w->object = nullptr;
        w->surface.reset();
    }
    if (object) {
        // Detach comes before deletion, and deleteOwned postpones the latter if a procedure is
        // still running on this thread.
        windowObjectHooks().detach(object, owns);
        if (owns)
            deleteOwned(object);
    }
}

} // namespace

void destroyWindowTree(const std::shared_ptr<Window>& w) {
    destroyTree(w, true);
}

} // namespace ionwright::detail

// Returns FALSE for an unknown handle or a window already being destroyed.
BOOL DestroyWindow(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w || w->life == Life::Destroying)
        return FALSE;
    // Destruction runs on the owning thread. SendMessage waits for callWindowProc there to repeat
    // this call, and hands back its result.
    if (w->queue != currentQueue())
        return BOOL(SendMessage(hwnd, kDestroyRequest, 0x1E57, 0));
    destroyWindowTree(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return findWindow(hwnd) ? TRUE : FALSE;
}

// A popup reports its owner; a window with neither WS_CHILD nor WS_POPUP gets null even if it has
// one.
HWND GetParent(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// Returns the former parent, so null can mean failure or a window that was top-level. The style is
// left alone: the functions that climb to a parent also test WS_CHILD, so the caller must set or
// clear it to match.
HWND SetParent(HWND child, HWND newParent) {
    auto w = findWindow(child);
    if (!w)
        return nullptr;
    std::shared_ptr<Window> np;
    if (newParent) {
        np = findWindow(newParent);
        if (!np || np == w)
            return nullptr;
    }
    std::lock_guard lock(windowLock());
    auto& t = table();
    HWND old = w->parent;
    if (old) {
        if (auto op = findWindowLocked(old)) {
            auto& c = op->children;
            c.erase(std::remove(c.begin(), c.end(), child), c.end());
        }
    } else {
        t.topOrder.erase(std::remove(t.topOrder.begin(), t.topOrder.end(), child),
                         t.topOrder.end());
    }
    if (np) {
        w->parent = newParent;
        // A moved child goes to the front of its new siblings, whereas CreateWindowEx appends at
        // the back.
        np->children.insert(np->children.begin(), child);
    } else {
        w->parent = nullptr;
        t.topOrder.insert(t.topOrder.begin(), child);
    }
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    auto w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (flags == GA_PARENT)
        return (w->style & WS_CHILD) ? w->parent : nullptr;
    HWND root = topLevelOf(hwnd);
    if (flags == GA_ROOTOWNER) {
        // Follows owners from the top-level window upwards: for a dialog owned by a frame the
        // result is the frame.
        for (auto r = findWindow(root); r && r->owner; r = findWindow(r->owner))
            root = r->owner;
    }
    return root;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    std::lock_guard lock(windowLock());
    auto w = findWindowLocked(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    // Siblings are the parent's children for a child and the z-order list for any other window.
    // Moving past either end gives null, without wrapping round.
    const std::vector<HWND>* list = &table().topOrder;
    if ((w->style & WS_CHILD) && w->parent) {
        auto p = findWindowLocked(w->parent);
        if (!p)
            return nullptr;
        list = &p->children;
    }
    if (list->empty())
        return nullptr;
    // The handle may be absent from the chosen list, as after a style change without SetParent, so
    // the next and previous cases test for end() first.
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (cmd) {
    case GW_HWNDFIRST:
        return list->front();
    case GW_HWNDLAST:
        return list->back();
    case GW_HWNDNEXT:
        return it == list->end() || it + 1 == list->end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == list->end() || it == list->begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

// With a null handle the topmost top-level window is returned instead of a first child.
HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) {
        std::lock_guard lock(windowLock());
        auto& o = table().topOrder;
        return o.empty() ? nullptr : o.front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd) {
    return GetWindow(hwnd, cmd);
}

// True at any depth, but a window is not its own child, and ownership does not count.
BOOL IsChild(HWND parent, HWND hwnd) {
    std::lock_guard lock(windowLock());
    auto w = findWindowLocked(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == parent)
            return TRUE;
        w = findWindowLocked(w->parent);
    }
    return FALSE;
}

// Looks at direct children only; if ids repeat, the first in sibling order wins.
HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard lock(windowLock());
    auto w = findWindowLocked(dialog);
    if (!w)
        return nullptr;
    for (HWND c : w->children)
        if (auto cw = findWindowLocked(c); cw && cw->id == UINT(id))
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    auto w = findWindow(hwnd);
    return w && (w->style & WS_CHILD) ? int(w->id) : 0;
}

// Visits all descendants from a snapshot with the lock released, so the callback may create or
// destroy windows.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<std::shared_ptr<Window>> all;
    {
        std::lock_guard lock(windowLock());
        auto w = findWindowLocked(parent);
        if (!w || !proc)
            return FALSE;
        collect(w, all);
    }
    // Index 0 is the parent itself and is skipped, as are windows destroyed by an earlier
    // callback. A callback returning zero ends the walk, and the result is still TRUE.
    for (size_t i = 1; i < all.size(); ++i)
        if (IsWindow(all[i]->hwnd) && !proc(all[i]->hwnd, lParam))
            break;
    return TRUE;
}

HWND GetDesktopWindow() {
    return nullptr;
}

// Returns the topmost match. Class names compare without case, titles exactly, and a null argument
// leaves that test out.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (auto& w : topLevelWindows()) {
        if (className && !IS_INTRESOURCE(className) && !equalNoCase(w->cls->name, className))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return w->hwnd;
    }
    return nullptr;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd))
        return FALSE;
    // Goes through a message so the window's own procedure can handle the text; null is sent as an
    // empty string.
    return BOOL(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowText(HWND hwnd, LPSTR text, int maxCount) {
    if (!text || maxCount <= 0)
        return 0;
    // Emptied first, so the buffer holds a valid string even when the window does not exist.
    text[0] = 0;
    if (!IsWindow(hwnd))
        return 0;
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!IsWindow(hwnd))
        return 0;
    return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    std::lock_guard lock(windowLock());
    auto w = findWindowLocked(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return 0;
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
        return LONG_PTR(w->id);
    case GWL_STYLE:
        // The step through LONG keeps the sign: WS_POPUP alone, 0x80000000, comes back negative
        // where LONG_PTR is wider.
        return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE:
        return LONG_PTR(LONG(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        // Other indices are byte offsets into the extra data and must fall on a slot boundary:
        // with 8-byte slots, 8 reads slot 1, while 4 or an offset past the end gives 0.
        if (index >= 0 && size_t(index) % sizeof(LONG_PTR) == 0 &&
            size_t(index) / sizeof(LONG_PTR) < w->extra.size())
            return w->extra[size_t(index) / sizeof(LONG_PTR)];
        return 0;
    }
}

// Returns the former value, or 0 for an unknown window or index, so 0 alone does not prove
// failure.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        DWORD old = index == GWL_STYLE ? w->style : w->exStyle;
        struct {
            DWORD styleOld, styleNew;
        } ss{old, DWORD(value)};
        // Sent before the change with a pointer to ss, so a handler can alter styleNew; the value
        // stored below is read from there afterwards. Both messages go out without the lock.
        SendMessage(hwnd, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        {
            std::lock_guard lock(windowLock());
            if (index == GWL_STYLE) {
                // Visibility changes only through ShowWindow.
                w->style = (ss.styleNew & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
            } else {
                w->exStyle = ss.styleNew;
            }
        }
        SendMessage(hwnd, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        return LONG_PTR(LONG(old));
    }
    std::lock_guard lock(windowLock());
    LONG_PTR old = 0;
    switch (index) {
    // The former procedure is returned so that a replacement can pass messages on to it through
    // CallWindowProc.
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    // Changes the owner only; moving a window to another parent is the work of SetParent.
    case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->owner);
        w->owner = reinterpret_cast<HWND>(value);
        break;
    case GWLP_ID:
        old = LONG_PTR(w->id);
        w->id = UINT(value);
        break;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
    default:
        if (index >= 0 && size_t(index) % sizeof(LONG_PTR) == 0 &&
            size_t(index) / sizeof(LONG_PTR) < w->extra.size()) {
            old = w->extra[size_t(index) / sizeof(LONG_PTR)];
            w->extra[size_t(index) / sizeof(LONG_PTR)] = value;
        }
    }
    return old;
}

namespace ionwright::detail {
// Returns true only if the style changed. Removal comes before addition, so a bit in both masks
// ends up set: 0x5 with remove 0x5 and add 0x4 gives 0x4.
bool modifyStyle(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
    if (!IsWindow(hwnd))
        return false;
    DWORD style = DWORD(::GetWindowLong(hwnd, index));
    DWORD next = (style & ~remove) | add;
    if (style == next)
        return false;
    ::SetWindowLong(hwnd, index, LONG(next));
    // SetWindowLongPtr keeps the old WS_VISIBLE bit, so a change of visibility has to go through
    // ShowWindow.
    if (index == GWL_STYLE && ((style ^ next) & WS_VISIBLE))
        ::ShowWindow(hwnd, (next & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    // The fixed flags make SetWindowPos ignore the zero position and size, leaving only what
    // swpFlags asks for.
    if (swpFlags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return true;
}
} // namespace ionwright::detail

// Narrows to LONG, so pointer values need the Ptr form wherever LONG_PTR is wider.
LONG GetWindowLong(HWND hwnd, int index) {
    return LONG(GetWindowLongPtr(hwnd, index));
}
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    return LONG(SetWindowLongPtr(hwnd, index, value));
}

// The frame, edge, caption and scroll-bar sizes repeat the numbers in nonClientInsets and must
// stay equal to them, or layouts computed from metrics will not fit the client area. Unlisted
// indices give 0.
int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return display().screenWidth();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
        return display().screenHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
        return 18;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CYMENU:
        return 19;
    default:
        return 0;
    }
}

// The reverse of clientRectOf: it grows a wanted client area to the outer window. With
// WS_THICKFRAME and WS_CAPTION, 0,0,200,100 becomes -4,-22,204,104, a window of 208 by 126.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
    if (!rect)
        return FALSE;
    RECT in = nonClientInsets(style, exStyle);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}
