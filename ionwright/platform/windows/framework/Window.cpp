// CWnd: the object side of a window, its message routing and its wrappers of the window API.
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/platform/windows/framework/detail/WindowObject.h>

#include <vector>

using namespace ionwright::detail;

// Ties CWnd objects to native windows and routes window messages through them. CreateEx and
// SubclassWindow bind an object to a window, and FromHandle makes a plain object on demand.
// WindowProc passes a message to OnWndMsg, which tries reflection to the child control and then
// the message map; what is left goes to the window procedure saved in m_pfnSuper. The link from
// window to object lives in the window record and is changed under windowLock. RunModalLoop and
// EndModalLoop cooperate through bits in m_nFlags, and many other methods just forward m_hWnd to
// the window API.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(HWND_TOP);
// These objects wrap the special insert-after values of SetWindowPos, not real windows, so they
// are only useful as its first argument.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace ionwright {
CWnd* wndFromHandle(HWND hwnd) {
    return CWnd::FromHandle(hwnd);
}

bool registerWindowClass(const std::string& name, WindowFactory factory, UINT classStyle,
                         HBRUSH background) {
    if (name.empty() || !factory)
        return false;
    // The factory is moved into the closure, so the registration owns it. The wrapper turns the
    // CWnd it makes into the WindowObject form that the window core works with.
    detail::registerSystemClass(
        name.c_str(), ::DefWindowProc,
        [make = std::move(factory)] { return detail::objectOf(make()); }, 0, background,
        classStyle);
    return true;
}
} // namespace ionwright

namespace {
constexpr const char* kDefaultClass = "AfxWnd";

LRESULT plainProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(hwnd, m, w, l);
}
} // namespace

namespace ionwright::detail {

bool preTranslateUpward(MSG* msg) {
    // Goes from the target window up through its parents and stops at the first that handles the
    // message. A window without an object ends the walk.
    for (CWnd* wnd = CWnd::FromHandlePermanent(msg->hwnd); wnd;) {
        if (wnd->PreTranslateMessage(msg))
            return true;
        // Checked after the window had its turn, so a top-level window or popup is still asked,
        // but its owner is not.
        if (!(wnd->GetStyle() & WS_CHILD))
            break;
        HWND parent = ::GetParent(wnd->m_hWnd);
        wnd = parent ? CWnd::FromHandlePermanent(parent) : nullptr;
    }
    return false;
}

// What a modal loop offers a message to: the thread, else the windows' objects.
bool preTranslate(MSG* msg) {
    // The thread's answer is final, even when it is FALSE. The base CWinThread version does the
    // upward walk itself, so repeating it here would offer the message twice.
    if (CWinThread* thread = AfxGetThread())
        return thread->PreTranslateMessage(msg);
    return preTranslateUpward(msg);
}

namespace {

// What pumpMessages offers a message to: the thread, else the target and its parents (made
// objects of their own when they have none).
bool pumpPreTranslate(MSG* msg) {
    CWinThread* thread = AfxGetThread();
    if (thread)
        return thread->PreTranslateMessage(msg);
    CWnd* target = msg->hwnd ? CWnd::FromHandlePermanent(msg->hwnd) : nullptr;
    bool handled = false;
    // GetParent goes through FromHandle, so unlike preTranslateUpward this walk does not end at a
    // parent without an object: one is made for it. The target itself must already have one.
    for (CWnd* wnd = target; wnd && !handled; wnd = wnd->GetParent()) {
        handled = wnd->PreTranslateMessage(msg);
        if (!(wnd->GetStyle() & WS_CHILD))
            break;
    }
    return handled;
}

void detachObject(WindowObject* object, bool owned) {
    CWnd* wnd = wndOf(object);
    // Cleared first, so PostNcDestroy or a destructor that runs next no longer sees a window to
    // destroy.
    wnd->m_hWnd = nullptr;
    CWinThread* thread = AfxGetThread();
    // Losing the main window ends the thread's message loop. Only the calling thread's main window
    // is compared.
    if (thread && thread->m_pMainWnd == wnd) {
        thread->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // PostNcDestroy is where a class may delete itself, so it is skipped for an object that the
    // window owns, which would otherwise be deleted twice.
    if (!owned)
        wnd->PostNcDestroy();
}

bool endModal(WindowObject* object, int result) {
    CWnd* wnd = wndOf(object);
    wnd->EndModalLoop(result);
    // EndModalLoop clears only WF_CONTINUEMODAL. WF_MODALLOOP stays set until RunModalLoop leaves,
    // so the result tells whether a loop is there to be ended.
    return (wnd->m_nFlags & WF_MODALLOOP) != 0;
}

// The window core reaches CWnd through this table. The entries are positional and must keep the
// order of the fields in WindowObjectHooks.
constexpr WindowObjectHooks kCWndHooks{
    ensureSystemClasses,
    [](WindowObject* object, HWND hwnd, WNDPROC previous) {
        // Keeping the previous procedure lets DefWindowProc hand on whatever the object does not
        // handle, so the window's original behaviour survives.
        wndOf(object)->m_hWnd = hwnd;
        wndOf(object)->m_pfnSuper = previous;
    },
    detachObject,
    [](WindowObject* object) { delete wndOf(object); },
    [](WindowObject* object, UINT message, WPARAM wParam, LPARAM lParam) {
        return wndOf(object)->WindowProc(message, wParam, lParam);
    },
    pumpPreTranslate,
    endModal,
};

// Installed while the library loads, before any window can be made.
const bool g_hooksInstalled = (setWindowObjectHooks(&kCWndHooks), true);

} // namespace

void registerPlainClasses() {
    // A class background may be a system colour index plus one cast to a brush; the added one
    // keeps index 0 from looking like no brush. The control bar class below differs in using the
    // button face colour and in not asking for double clicks.
    registerSystemClass(kDefaultClass, plainProc, nullptr, 0,
                        reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)), CS_DBLCLKS);
    registerSystemClass("AfxFrameOrView", plainProc, nullptr, 0,
                        reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)), CS_DBLCLKS);
    registerSystemClass("AfxControlBar", plainProc, nullptr, 0,
                        reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)), 0);
}
} // namespace ionwright::detail

CWnd::CWnd() = default;

// special_ marks a handle that is no real window, so neither the destructor nor DestroyWindow
// tries to destroy it.
CWnd::CWnd(HWND special) : m_hWnd(special), special_(true) {}

CWnd::~CWnd() {
    // Destroying the object destroys its window. The derived parts are already gone here, so
    // messages sent during the destruction reach only CWnd's own virtual functions; a class that
    // needs its overrides to run must call DestroyWindow earlier.
    if (!special_ && m_hWnd && IsWindow(m_hWnd)) {
        // A copy is needed because detachObject clears m_hWnd while the window is being destroyed.
        HWND h = m_hWnd;
        ::DestroyWindow(h);
        // A window that outlives its object must not call into it.
        if (auto w = findWindow(h)) {
            std::lock_guard lock(windowLock());
            // The link is cut only if the window still points to this object, and the earlier
            // procedure is put back so that the window can go on without one.
            if (w->object == objectOf(this)) {
                w->object = nullptr;
                w->proc = m_pfnSuper ? m_pfnSuper : ::DefWindowProc;
            }
        }
    }
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w)
        return nullptr;
    // The test and the attachment share one lock, so two threads asking for the same window cannot
    // each make an object. A plain object dies with its window, so callers should not keep the
    // pointer beyond that.
    std::lock_guard lock(windowLock());
    if (!w->object) {
        // A window made without an object gets a plain one, deleted with the window.
        attachObject(*w, objectOf(new CWnd), true);
    }
    return wndOf(w->object);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    // Never makes an object. One that FromHandle made earlier does count, so the answer for a
    // window can change from null to a plain object.
    auto w = findWindow(hwnd);
    return w ? wndOf(w->object) : nullptr;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // An object with a live window must let go of it through UnsubclassWindow before it can take
    // another.
    if (m_hWnd && IsWindow(m_hWnd))
        return FALSE;
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    CWnd* old = nullptr;
    {
        std::lock_guard lock(windowLock());
        if (w->object == objectOf(this))
            return TRUE;
        // Only a plain object owned by the window may be replaced; one that belongs to a caller
        // keeps its window.
        if (w->object && !w->ownsObject)
            return FALSE; // already some other object's window
        // objectWindowProc must not become the saved procedure: unhandled messages would come
        // straight back to the object and recurse without end.
        WNDPROC super = w->proc && w->proc != objectWindowProc ? w->proc : ::DefWindowProc;
        if (w->object) {
            old = wndOf(w->object);
            // The plain object already saved the real procedure. If it took over from procedure P,
            // its m_pfnSuper is P, and P becomes this object's m_pfnSuper too.
            super = old->m_pfnSuper ? old->m_pfnSuper : super;
            // Without this, deleting the old object below would destroy the window that is being
            // taken over.
            old->m_hWnd = nullptr;
        }
        w->object = objectOf(this);
        // The caller keeps ownership of this object, so the end of the window leads to
        // PostNcDestroy instead of a delete.
        w->ownsObject = false;
        w->proc = objectWindowProc;
        m_hWnd = hwnd;
        m_pfnSuper = super;
    }
    // Both the delete and PreSubclassWindow run after the lock is released, because overrides may
    // call methods such as FromHandle that take it themselves.
    delete old;
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent)
        return FALSE;
    HWND item = ::GetDlgItem(parent->m_hWnd, int(id));
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    HWND h = m_hWnd;
    auto w = findWindow(h);
    if (w) {
        std::lock_guard lock(windowLock());
        // The window is changed only if it still belongs to this object. The object's own fields
        // are cleared in either case.
        if (w->object == objectOf(this)) {
            w->object = nullptr;
            w->proc = m_pfnSuper ? m_pfnSuper : ::DefWindowProc;
        }
    }
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
    // The window stays alive, and the caller receives the handle that the object no longer holds.
    return h;
}

BOOL CWnd::Attach(HWND hwnd) {
    // Attaching is full subclassing: the object does not just hold the handle, it also starts to
    // receive the window's messages.
    return SubclassWindow(hwnd);
}
HWND CWnd::Detach() {
    return UnsubclassWindow();
}

BOOL CWnd::CreateHandle() {
    if (m_hWnd)
        return FALSE;
    // Makes an empty popup without WS_VISIBLE, for an object that needs a handle but nothing on
    // the screen.
    return CreateEx(0, kDefaultClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, CCreateContext* context) {
    // WS_CHILD is added whatever the caller passes, so popups and top-level windows have to use
    // CreateEx.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param) {
    // The rectangle's edges become a position and a size: left 10, top 20, right 110, bottom 70
    // give a window at 10, 20 that is 100 by 50. The id travels in the menu argument, as is usual
    // for child windows.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    parent ? parent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(uintptr_t(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    if (m_hWnd && IsWindow(m_hWnd))
        return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = LONG(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = param;
    // PreCreateWindow may change any field of cs, and the call below uses the changed values. A
    // refusal ends in PostNcDestroy, so an object that deletes itself there is gone when this
    // returns.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Names this object as the one to bind to the window being created. m_hWnd is filled in by the
    // attach hook and not from the result, so creation handlers can already use it.
    setPendingAttach(this);
    HWND h =
        ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y,
                         cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Cleared on failure too, otherwise a window created later could be bound to this object.
    setPendingAttach(nullptr);
    // Only the local handle is read here, because a failed creation may already have led to the
    // object's deletion.
    return h ? TRUE : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // An override can set its own class first and then call this, which fills in the default only
    // where none was given.
    if (!cs.lpszClass)
        cs.lpszClass = kDefaultClass;
    return TRUE;
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd || special_)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // TRUE from OnWndMsg means handled, even with a result of 0; only FALSE lets the message go on
    // to the default procedure.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed control keeps its own behaviour through the saved procedure. Calling the system
    // default directly would lose it.
    if (m_pfnSuper)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

namespace {
UINT ctlColorIndex(UINT message) {
    // The messages are consecutive, so the distance from the first one is the control kind:
    // WM_CTLCOLOREDIT, 0x133, minus 0x132 gives 1. The message must have passed isCtlColor.
    return message - WM_CTLCOLORMSGBOX;
}
bool isCtlColor(UINT message) {
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}
} // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Commands and notifications leave the function early: they are routed by control id through
    // OnCommand and OnNotify and are not looked up by message number.
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            if (result)
                *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm && OnNotify(wParam, lParam, &r)) {
            if (result)
                *result = r;
            return TRUE;
        }
        return FALSE;
    }
    ionwright::MessageCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    UINT lookup = message;
    // A non-zero lParam is the handle of a scroll bar control, which gets the first chance. Zero
    // means the window's own scroll bar, where there is no child to reflect to.
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam) {
        if (ReflectLastMsg(reinterpret_cast<HWND>(lParam), result))
            return TRUE;
    } else if (message == WM_DRAWITEM && lParam) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (di->hwndItem && ReflectLastMsg(di->hwndItem, result))
            return TRUE;
    } else if (isCtlColor(message)) {
        if (ReflectLastMsg(reinterpret_cast<HWND>(lParam), result))
            return TRUE;
        // The separate colour messages share one map entry, WM_CTLCOLOR. The kind that the message
        // number carried is passed on in call.code.
        lookup = WM_CTLCOLOR;
        call.code = ctlColorIndex(message);
    }
    if (DispatchMapMessage(call, lookup)) {
        // Copied only when a handler ran, so an unhandled message leaves the caller's result
        // untouched.
        if (result)
            *result = call.result;
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // wParam holds the id in its low half and the code in its high half: 0x00010065 without a
    // control is id 101 with code 1, an accelerator, and is looked up as CN_COMMAND.
    UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (control) {
        // The control sees its own notification first; if it handles it, the parent's map is not
        // consulted.
        if (ReflectLastMsg(control))
            return TRUE;
    } else if (code == 1) {
        code = CN_COMMAND; // accelerators arrive as commands
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm)
        return FALSE;
    if (nm->hwndFrom && ReflectLastMsg(nm->hwndFrom, result))
        return TRUE;
    // The handler gets the result pointer along with the header and writes its answer straight
    // through it.
    AFX_NOTIFY notify{result, nm};
    // The high half marks the code as a notification so that it cannot be taken for a command
    // code. NM_CLICK, -2, becomes 0xFFFE in the low half with WM_NOTIFY, 0x4E, above it:
    // 0x004EFFFE.
    return OnCmdMsg(UINT(nm->idFrom), int(MAKELONG(WORD(nm->code), WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    ionwright::MessageCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    UINT code = 0;
    // Runs on the child with the message its parent received. The offset keeps a reflected message
    // apart from the same message sent to the child itself, so both can have map entries.
    UINT map = WM_REFLECT_BASE + message;
    if (message == WM_COMMAND) {
        code = HIWORD(wParam);
    } else if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (!nm)
            return FALSE;
        code = nm->code;
        call.notify = nm;
        // Handlers of reflected notifications write their answer through this pointer, which is
        // why the copy of call.result further down leaves out WM_NOTIFY.
        call.notifyResult = result;
    } else if (isCtlColor(message)) {
        map = WM_REFLECT_BASE + WM_CTLCOLOR;
        call.code = ctlColorIndex(message);
    }
    UINT keepCode = call.code;
    BOOL handled = DispatchMapCommand(map, 0, code, call);
    (void)keepCode;
    if (handled && result && message != WM_NOTIFY)
        *result = call.result;
    return handled;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result) {
    // The parameters come from the message now being handled, not from arguments, so this works
    // only while the parent's handler is still on the stack.
    const CurrentMessage* cur = currentMessage();
    if (!cur)
        return FALSE;
    return OnChildNotify(cur->message, cur->wParam, cur->lParam, result);
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
    // A child without an object has no map to ask, so none is made for it and the parent handles
    // the message.
    CWnd* wnd = FromHandlePermanent(child);
    if (!wnd)
        return FALSE;
    return wnd->SendChildNotifyLastMsg(result);
}

const MSG* CWnd::GetCurrentMessage() {
    // One buffer per thread: the returned pointer stays valid, but the next call on that thread
    // overwrites its contents. Outside any message it holds zeros.
    thread_local MSG m;
    const CurrentMessage* cur = currentMessage();
    m = MSG{};
    if (cur)
        m = MSG{cur->hwnd, cur->message, cur->wParam, cur->lParam, GetMessageTime(), {}};
    return &m;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}
void CWnd::DoDataExchange(CDataExchange*) {}
CScrollBar* CWnd::GetScrollBarCtrl(int) const {
    return nullptr;
}

LRESULT CWnd::Default() {
    const CurrentMessage* cur = currentMessage();
    // Repeats the message being handled with its original parameters. If that message is for
    // another window, for instance when a handler is called directly, nothing is done and 0 is
    // returned.
    if (!cur || cur->hwnd != m_hWnd)
        return 0;
    return DefWindowProc(cur->message, cur->wParam, cur->lParam);
}

int CWnd::RunModalLoop(DWORD flags) {
    // The caller sets WF_CONTINUEMODAL; an EndModalLoop before the loop means no loop.
    m_nFlags |= WF_MODALLOOP;
    // Kept in a local because m_hWnd is cleared when the window is destroyed, which can happen
    // inside any dispatched message.
    HWND self = m_hWnd;
    bool idle = true;
    // With MLF_SHOWONIDLE the window appears only once the queue is empty, so start-up messages
    // are dealt with before it is seen.
    bool shown = !(flags & MLF_SHOWONIDLE);
    while (m_nFlags & WF_CONTINUEMODAL) {
        MSG msg;
        // The idle step runs once each time the queue runs dry, because idle is reset at its end.
        // GetMessage below then blocks instead of spinning.
        while (idle && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!shown && IsWindow(self)) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                shown = true;
            }
            HWND owner = IsWindow(self) ? ::GetWindow(self, GW_OWNER) : nullptr;
            // The owner hears that the dialog is idle unless the loop flags or the dialog's style
            // turn that off. A window without an owner sends nothing.
            if (owner && !(flags & MLF_NOIDLEMSG) && !(GetStyle() & DS_NOIDLEMSG))
                ::SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(self));
            ionwright::detail::runModalIdleHook(self);
            idle = false;
            // The owner's handler or the idle hook may have ended the loop. The jump leaves both
            // loops, where a break would leave only the inner one and then block in GetMessage.
            if (!ContinueModal())
                goto done;
        }
        if (!ContinueModal())
            break;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // WM_QUIT is meant for the outer loop as well. Posting it again with the same code
            // lets that loop end too.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // The message is already out of the queue, so it is still dispatched when the window or
        // the loop ended meanwhile, but without being offered for translation by the thread or
        // windows.
        if (!IsWindow(self) || !ContinueModal()) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (!IsWindow(self))
                break;
            continue;
        }
        if (!ionwright::detail::preTranslate(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (!ContinueModal())
            break;
        // Idle work is allowed again only when nothing is waiting, so a burst of messages is
        // worked off first.
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
            idle = true;
    }
done:
    // Both bits are cleared on every way out, so the caller must set WF_CONTINUEMODAL again before
    // another run.
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    return m_nModalResult;
}

BOOL CWnd::ContinueModal() {
    return (m_nFlags & WF_CONTINUEMODAL) ? TRUE : FALSE;
}

void CWnd::EndModalLoop(int result) {
    // Stored even when no loop is running, which lets a dialog end itself before its loop starts
    // and still return this result.
    m_nModalResult = result;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // The loop may be blocked in GetMessage and would not notice the cleared bit; the empty
        // message wakes it. A second call finds the bit cleared and posts nothing.
        PostMessage(WM_NULL);
    }
}

CWnd* CWnd::GetParent() const {
    // Like the other getters that return a CWnd pointer through FromHandle, this can make a plain
    // object for a window that had none.
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::SetParent(CWnd* p) {
    return FromHandle(::SetParent(m_hWnd, p ? p->m_hWnd : nullptr));
}
CWnd* CWnd::GetOwner() const {
    HWND o = ::GetWindow(m_hWnd, GW_OWNER);
    // A window without an owner, such as a child, reports its parent instead.
    return o ? FromHandle(o) : GetParent();
}
void CWnd::SetOwner(CWnd* owner) {
    ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT,
                       reinterpret_cast<LONG_PTR>(owner ? owner->m_hWnd : nullptr));
}
CWnd* CWnd::GetTopLevelParent() const {
    return FromHandle(topLevelOf(m_hWnd));
}
CWnd* CWnd::GetParentOwner() const {
    HWND h = m_hWnd;
    // Climbs only while the window is a child, so a top-level window returns itself.
    while (h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}
BOOL CWnd::IsChild(const CWnd* wnd) const {
    return wnd ? ::IsChild(m_hWnd, wnd->m_hWnd) : FALSE;
}
CWnd* CWnd::GetWindow(UINT cmd) const {
    return FromHandle(::GetWindow(m_hWnd, cmd));
}
CWnd* CWnd::GetTopWindow() const {
    return FromHandle(::GetTopWindow(m_hWnd));
}
CWnd* CWnd::GetNextWindow(UINT cmd) const {
    return FromHandle(::GetNextWindow(m_hWnd, cmd));
}
CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
void CWnd::GetDlgItem(int id, HWND* item) const {
    // This form returns the bare handle and so makes no object for the control.
    if (item)
        *item = ::GetDlgItem(m_hWnd, id);
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
int CWnd::SetDlgCtrlID(int id) {
    return int(::SetWindowLongPtr(m_hWnd, GWLP_ID, id));
}

CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const {
    // Used as a growing list, not a stack: children are appended behind their parents, so the
    // search goes level by level and a direct child wins over a deeper one with the same id.
    std::vector<HWND> stack;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        stack.push_back(c);
    // An index is used because push_back inside the loop may move the storage and would invalidate
    // iterators.
    for (size_t i = 0; i < stack.size(); ++i) {
        HWND c = stack[i];
        if (::GetDlgCtrlID(c) == id) {
            // With onlyPermanent a matching window that has no object does not end the search, and
            // its children are still added.
            CWnd* w = onlyPermanent ? FromHandlePermanent(c) : FromHandle(c);
            if (w)
                return w;
        }
        for (HWND g = ::GetWindow(c, GW_CHILD); g; g = ::GetWindow(g, GW_HWNDNEXT))
            stack.push_back(g);
    }
    return nullptr;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep,
                                    BOOL onlyPermanent) {
    // The children are collected first because a handler may destroy or reorder them, which would
    // break a walk along the live sibling chain.
    std::vector<HWND> kids;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        kids.push_back(c);
    for (HWND c : kids) {
        // An earlier message in this round may have destroyed this child.
        if (!IsWindow(c))
            continue;
        if (!onlyPermanent || FromHandlePermanent(c))
            ::SendMessage(c, message, wParam, lParam);
        if (deep) {
            // Descending needs an object, so FromHandle makes one where it is missing, after the
            // onlyPermanent test above was made. It gives null if the message just destroyed the
            // window.
            if (CWnd* w = FromHandle(c))
                w->SendMessageToDescendants(message, wParam, lParam, deep, onlyPermanent);
        }
    }
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}
CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

void CWnd::SetWindowText(LPCSTR text) {
    if (m_hWnd)
        ::SetWindowText(m_hWnd, text);
}
int CWnd::GetWindowText(LPSTR text, int maxCount) const {
    return ::GetWindowText(m_hWnd, text, maxCount);
}
void CWnd::GetWindowText(CString& text) const {
    int n = ::GetWindowTextLength(m_hWnd);
    // The extra byte is for the terminator: for "abc" the buffer has 4 bytes, 3 are reported as
    // copied, and the resize drops the terminator again.
    std::string buf(size_t(n) + 1, '\0');
    int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
    buf.resize(size_t(got));
    text = CString(buf);
}
int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLength(m_hWnd);
}
void CWnd::SetDlgItemText(int id, LPCSTR text) {
    ::SetDlgItemText(m_hWnd, id, text);
}
int CWnd::GetDlgItemText(int id, LPSTR text, int maxCount) const {
    return int(::GetDlgItemText(m_hWnd, id, text, maxCount));
}
int CWnd::GetDlgItemText(int id, CString& text) const {
    // Emptied first, so a missing control leaves an empty string and a length of 0 and not the
    // caller's old text.
    text.Empty();
    CWnd* item = GetDlgItem(id);
    if (!item)
        return 0;
    item->GetWindowText(text);
    return text.GetLength();
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}
void CWnd::CheckDlgButton(int id, UINT check) {
    ::CheckDlgButton(m_hWnd, id, check);
}
UINT CWnd::IsDlgButtonChecked(int id) const {
    return ::IsDlgButtonChecked(m_hWnd, id);
}
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    ::CheckRadioButton(m_hWnd, firstId, lastId, checkId);
}
int CWnd::GetCheckedRadioButton(int firstId, int lastId) {
    // The ids must form one unbroken range. The lowest checked id wins, and 0 means that none is
    // checked.
    for (int id = firstId; id <= lastId; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}
LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendDlgItemMessage(m_hWnd, id, message, wParam, lParam);
}

DWORD CWnd::GetStyle() const {
    return DWORD(::GetWindowLong(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
    return DWORD(::GetWindowLong(m_hWnd, GWL_EXSTYLE));
}

namespace {
BOOL modify(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
    // The window core returns a bool; the index chooses between the normal and the extended style
    // for the four callers below.
    return modifyStyle(hwnd, index, remove, add, flags) ? TRUE : FALSE;
}
} // namespace

BOOL CWnd::ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags) {
    return modify(hwnd, GWL_STYLE, remove, add, flags);
}
BOOL CWnd::ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags) {
    return modify(hwnd, GWL_EXSTYLE, remove, add, flags);
}
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    return modify(m_hWnd, GWL_STYLE, remove, add, flags);
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    return modify(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

BOOL CWnd::ShowWindow(int cmdShow) {
    return ::ShowWindow(m_hWnd, cmdShow);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const {
    return ::IsZoomed(m_hWnd);
}
CWnd* CWnd::SetFocus() {
    // Returns the window that had the focus before, or null if there was none.
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}
CWnd* CWnd::SetActiveWindow() {
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}
BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}
CWnd* CWnd::GetForegroundWindow() {
    return FromHandle(::GetForegroundWindow());
}
void CWnd::BringWindowToTop() {
    ::BringWindowToTop(m_hWnd);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL repaint) {
    // The API wants a size, so the edges are subtracted. A null rectangle leaves the window where
    // it is.
    if (r)
        ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // A null insertAfter has the same value as HWND_TOP, so callers that want to keep the stacking
    // order must pass SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}
void CWnd::GetWindowRect(LPRECT rect) const {
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::GetClientRect(LPRECT rect) const {
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT p) const {
    ::ClientToScreen(m_hWnd, p);
}
// Converts the two corners separately. This relies on left, top and right, bottom lying in memory
// in the same order as the x and y of a POINT.
void CWnd::ClientToScreen(LPRECT r) const {
    if (!r)
        return;
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}
void CWnd::ScreenToClient(LPPOINT p) const {
    ::ScreenToClient(m_hWnd, p);
}
void CWnd::ScreenToClient(LPRECT r) const {
    if (!r)
        return;
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}
// The rectangle is passed as an array of two points, hence the count of 2. A null target means
// screen coordinates.
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    CRect area;
    HWND over = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    bool child = GetStyle() & WS_CHILD;
    if (!over)
        over = child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    // A child is positioned in its parent's client coordinates, so that area is used and
    // alternateOwner plays no part.
    if (child) {
        ::GetClientRect(::GetParent(m_hWnd), &area);
    } else if (over && ::IsWindowVisible(over)) {
        ::GetWindowRect(over, &area);
    } else {
        // With no owner, or one that is hidden, the window is centred on the screen.
        area = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    CRect me;
    GetWindowRect(&me);
    // Half of the spare space goes on each side: a 400 wide window in an area from 100 to 1100
    // lands at 100 + 300 = 400.
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    if (!child) {
        // A 2000 wide window on a 1920 wide screen would start at -40; the limit keeps its top
        // left corner visible. Children are exempt, since their coordinates are relative to the
        // parent.
        x = std::max(0, x);
        y = std::max(0, y);
    }
    // SWP_NOSIZE makes the two zero sizes meaningless, so only the position changes.
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CWnd::ChildWindowFromPoint(POINT p) const {
    return FromHandle(::ChildWindowFromPoint(m_hWnd, p));
}
CWnd* CWnd::WindowFromPoint(POINT p) {
    return FromHandle(::WindowFromPoint(p));
}

void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::ValidateRect(LPCRECT rect) {
    ::ValidateRect(m_hWnd, rect);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn*, UINT flags) {
    return ::RedrawWindow(m_hWnd, rect, nullptr, flags);
}
BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL erase) {
    return ::GetUpdateRect(m_hWnd, rect, erase);
}
void CWnd::SetRedraw(BOOL redraw) {
    ::SendMessage(m_hWnd, WM_SETREDRAW, WPARAM(redraw), 0);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendNotifyMessage(m_hWnd, message, wParam, lParam);
}
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    return ::SetTimer(m_hWnd, id, elapseMs, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}
BOOL CWnd::IsDialogMessage(LPMSG msg) {
    return ::IsDialogMessage(m_hWnd, msg);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
    return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}
int CWnd::GetScrollPos(int bar) const {
    return ::GetScrollPos(m_hWnd, bar);
}
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
    ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}
void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const {
    ::GetScrollRange(m_hWnd, bar, minPos, maxPos);
}
BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) {
    return ::SetScrollInfo(m_hWnd, bar, info, redraw) != 0 || info;
}
BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) {
    if (!info)
        return FALSE;
    // Overwrites the caller's mask, so the argument alone decides which fields are asked for.
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}
int CWnd::GetScrollLimit(int bar) {
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, bar, &si))
        return 0;
    // The last position that still shows a full page: a maximum of 99 with a page of 10 gives 99 -
    // 9 = 90. With page 0 the subtraction is held at 0 and the limit is 99.
    return si.nMax - std::max<int>(int(si.nPage) - 1, 0);
}
void CWnd::ShowScrollBar(UINT bar, BOOL show) {
    ::ShowScrollBar(m_hWnd, int(bar), show);
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    // The application's name is the default title; the fixed word is used when there is no
    // application object or it has no name.
    if (!caption) {
        CWinApp* app = AfxGetApp();
        caption = app && app->m_pszAppName ? app->m_pszAppName : "Error";
    }
    return ::MessageBox(m_hWnd, text, caption, type);
}

// Base handlers.
int CWnd::OnCreate(LPCREATESTRUCT) {
    // The base handlers ignore their arguments and let Default repeat the current message. An
    // override that passes changed values to its base therefore does not change the default
    // processing.
    return int(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    // PostNcDestroy is not called from here but from detachObject, so an override that skips the
    // base does not suppress it.
    Default();
}
void CWnd::OnClose() {
    // The default closes the window by destroying it; an override that returns without calling the
    // base keeps it open.
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnPaint() {
    // An override must either call this or paint between BeginPaint and EndPaint, otherwise the
    // area stays invalid and WM_PAINT keeps coming.
    Default();
}
void CWnd::OnNcPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    // Non-zero tells the caller that the background is already erased.
    return BOOL(Default());
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    // The default procedure returns the brush handle as its result, so it is only cast back. The
    // control's background is painted with it.
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseHover(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseLeave() {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return BOOL(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    // Menu keys depend on the default processing, so overrides should pass on the keys they do not
    // use.
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
UINT CWnd::OnGetDlgCode() {
    // The result tells the dialog code which keys the control wants for itself.
    return UINT(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnEnterIdle(UINT, CWnd*) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint) {
    // Returns the hit-test code unchanged; overrides can replace it to make another part of the
    // window act as, say, the caption.
    return Default();
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) {
    Default();
}
void CWnd::OnParentNotify(UINT, LPARAM) {
    Default();
}
