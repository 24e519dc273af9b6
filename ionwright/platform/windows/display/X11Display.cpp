// The live display: top-level windows as X windows. Each shows its top-level picture through
// cairo's Xlib surface (the picture is the back buffer, so damage is copied, never drawn twice);
// X input becomes window messages in the queues of the windows' threads. The core knows it as
// its display driver, handed over when the first top-level window is made while a display is
// wanted.
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/DisplayDriver.h>
#include <ionwright/platform/windows/core/detail/Surface.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/display/detail/Display.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#ifdef IONWRIGHT_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#endif

namespace ionwright::detail {

// Defined in MessageBoxWindow.cpp; open() calls it once the connection stands.
void installLiveMessageBox();

// "headless" wins over DISPLAY, and an empty DISPLAY counts as none.
bool liveDisplayWanted() {
    const char* mode = std::getenv("IONWRIGHT_WINDOWS");
    if (mode && std::strcmp(mode, "headless") == 0)
        return false;
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

#ifdef IONWRIGHT_HAVE_X11

namespace {

// The X side of one top-level window. The surface is a plain pointer that the record in byHwnd
// owns: copying the struct takes no reference, and windowDestroyed releases it once.
struct XWin {
    ::Window xid = 0;
    cairo_surface_t* surface = nullptr;
    // Follows the map requests sent, so windowChanged maps or unmaps only on a change and copyToX
    // skips hidden windows.
    bool mapped = false;
    bool ownFrame = false; // the X window shows the whole window rectangle (no manager frame)
    RECT shown{};          // what the X window shows, in top-level window coordinates
    std::string title;
};

// The one connection and its windows, guarded by the mutex. byHwnd and byX are the two directions
// of the same mapping, so an entry must enter and leave both together.
struct X {
    std::recursive_mutex mutex;
    Display* dpy = nullptr;
    int screen = 0;
    Visual* visual = nullptr;
    ::Window root = 0;
    Atom wmDelete = 0, wmProtocols = 0;
    // The thread that opened the display; fd() and poll() serve no other.
    DWORD thread = 0;
    // Set at the first real attempt, so a display that cannot be opened is reported once and not
    // tried for each new window.
    bool tried = false;
    std::map<HWND, XWin> byHwnd;
    std::map<::Window, HWND> byX;
};

X& x() {
    // Never freed, so that windows destroyed during exit still find it.
    static X* s = new X;
    return *s;
}

// Xlib's default handler ends the process on a protocol error, for instance a request for a window
// that is already gone. This one lets the program go on.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

bool open() {
    X& s = x();
    std::lock_guard lock(s.mutex);
    if (s.dpy)
        return true;
    // Not being wanted leaves `tried` alone, so a later call can still open the display if the
    // environment changes.
    if (s.tried || !liveDisplayWanted())
        return false;
    s.tried = true;
    // Has to be the first Xlib call for locking to work; windows of other threads use the same
    // connection.
    XInitThreads();
    s.dpy = XOpenDisplay(nullptr);
    if (!s.dpy) {
        std::fprintf(stderr, "ionwright: cannot open display %s; windows stay headless\n",
                     std::getenv("DISPLAY"));
        return false;
    }
    XSetErrorHandler(ignoreErrors);
    s.screen = DefaultScreen(s.dpy);
    s.visual = DefaultVisual(s.dpy, s.screen);
    s.root = RootWindow(s.dpy, s.screen);
    s.wmDelete = XInternAtom(s.dpy, "WM_DELETE_WINDOW", False);
    s.wmProtocols = XInternAtom(s.dpy, "WM_PROTOCOLS", False);
    s.thread = GetCurrentThreadId();
    installLiveMessageBox();
    return true;
}

// What the X window covers: the client area of a window the window manager frames, the whole
// window rectangle of popups (lists, tips) that draw their own frame.
RECT shownRect(const Window& w, bool ownFrame) {
    if (ownFrame)
        return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
    // The client rectangle starts at 0, so its right and bottom are its size. Insets of 3 and 22
    // around a 200 x 100 client area give {3, 22, 203, 122}.
    RECT in = nonClientInsets(w.style, w.exStyle);
    RECT c = clientRectOf(w);
    return RECT{in.left, in.top, in.left + c.right, in.top + c.bottom};
}

// Copies the damaged part `r`, in top-level window coordinates, from the picture to the X window.
// The caller holds the display mutex, which keeps `xw` in the map.
void copyToX(HWND top, XWin& xw, const RECT& r) {
    auto w = findWindow(top);
    if (!w || !xw.mapped || !xw.surface)
        return;
    std::shared_ptr<Surface> pic;
    {
        // The shared pointer keeps this picture alive through the copy even if the window gets a
        // new one meanwhile.
        std::lock_guard lock(windowLock());
        pic = w->surface;
    }
    if (!pic)
        return;
    // Cuts the damage to what the X window shows; damage to a frame the window manager draws
    // instead is dropped.
    RECT a{std::max(r.left, xw.shown.left), std::max(r.top, xw.shown.top),
           std::min(r.right, xw.shown.right), std::min(r.bottom, xw.shown.bottom)};
    if (a.right <= a.left || a.bottom <= a.top)
        return;
    cairo_t* cr = cairo_create(xw.surface);
    // Shifts the picture so that the shown corner lands on the X window's origin: with shown at
    // (3, 22), picture point (10, 30) goes to (7, 8).
    cairo_set_source_surface(cr, pic->image, -xw.shown.left, -xw.shown.top);
    cairo_rectangle(cr, a.left - xw.shown.left, a.top - xw.shown.top, a.right - a.left,
                    a.bottom - a.top);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(xw.surface);
}

UINT vkOf(KeySym k) {
    // Virtual keys know no case: both 'a' and 'A' become 'A'. The typed character travels
    // separately through inputKey.
    if (k >= XK_a && k <= XK_z)
        return UINT('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z)
        return UINT('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9)
        return UINT('0' + (k - XK_0));
    // The keypad gives digits only while Num Lock applies; otherwise it sends XK_KP_Home and the
    // like, handled below.
    if (k >= XK_KP_0 && k <= XK_KP_9)
        return VK_NUMPAD0 + UINT(k - XK_KP_0);
    if (k >= XK_F1 && k <= XK_F12)
        return VK_F1 + UINT(k - XK_F1);
    switch (k) {
    case XK_BackSpace:
        return VK_BACK;
    case XK_Tab:
    // What X commonly reports for Shift+Tab; the shift itself is a key event of its own.
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
        return VK_SPACE;
    case XK_Delete:
    case XK_KP_Delete:
        return VK_DELETE;
    case XK_Insert:
        return VK_INSERT;
    case XK_Home:
    case XK_KP_Home:
        return VK_HOME;
    case XK_End:
    case XK_KP_End:
        return VK_END;
    case XK_Left:
    case XK_KP_Left:
        return VK_LEFT;
    case XK_Right:
    case XK_KP_Right:
        return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up:
        return VK_UP;
    case XK_Down:
    case XK_KP_Down:
        return VK_DOWN;
    case XK_Prior:
        return VK_PRIOR;
    case XK_Next:
        return VK_NEXT;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_MENU;
    case XK_period:
    case XK_KP_Decimal:
        return VK_OEM_PERIOD;
    case XK_comma:
        return VK_OEM_COMMA;
    case XK_minus:
    case XK_KP_Subtract:
        return VK_OEM_MINUS;
    case XK_plus:
    case XK_equal:
    case XK_KP_Add:
        return VK_OEM_PLUS;
    default:
        return VK_OEM_1;
    }
}

// Turns one X event into window messages. The mutex is held only to copy the handle and shown
// rectangle, because the calls below can run window procedures that come back into the display.
void handle(XEvent& e) {
    X& s = x();
    HWND top = nullptr;
    RECT shown{};
    {
        std::lock_guard lock(s.mutex);
        auto it = s.byX.find(e.xany.window);
        if (it == s.byX.end())
            return;
        top = it->second;
        shown = s.byHwnd[top].shown;
    }
    // An earlier event of the same batch may have destroyed the window.
    auto w = findWindow(top);
    if (!w)
        return;
    switch (e.type) {
    case Expose: {
        RECT r{shown.left + e.xexpose.x, shown.top + e.xexpose.y,
               shown.left + e.xexpose.x + e.xexpose.width,
               shown.top + e.xexpose.y + e.xexpose.height};
        // The exposed part paints again (WM_PAINT), then reaches the X window as damage.
        RECT in = nonClientInsets(w->style, w->exStyle);
        // From top-level to client coordinates. A popup with its own frame is shown from 0, so its
        // exposed frame gets negative client coordinates here.
        RECT client{r.left - in.left, r.top - in.top, r.right - in.left, r.bottom - in.top};
        RedrawWindow(top, &client, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        POINT p{shown.left + e.xbutton.x, shown.top + e.xbutton.y};
        bool down = e.type == ButtonPress;
        UINT b = e.xbutton.button;
        // X reports the wheel as buttons 4 (up) and 5 (down), with a press and a release for each
        // notch. Only the press counts, as one notch of 120.
        if (b == Button4 || b == Button5) {
            if (!down)
                break;
            HWND target = GetFocus() ? GetFocus() : top;
            // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages.
            POINT sp{w->rect.left + p.x, w->rect.top + p.y};
            PostMessage(target, WM_MOUSEWHEEL,
                        MAKEWPARAM(WORD(keyModifiers()), WORD(short(b == Button4 ? 120 : -120))),
                        MAKELPARAM(WORD(sp.x), WORD(sp.y)));
            break;
        }
        UINT m = b == Button1 ? WM_LBUTTONDOWN : b == Button3 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        // Each button's up message is its down message plus one: WM_LBUTTONDOWN is 0x201 and
        // WM_LBUTTONUP 0x202.
        inputMouse(top, p, down ? m : m + 1, 0);
        break;
    }
    case MotionNotify: {
        XEvent next;
        // Skips to the newest motion still in Xlib's queue, so a slow window does not trail behind
        // the pointer.
        while (XCheckTypedWindowEvent(s.dpy, e.xany.window, MotionNotify, &next))
            e = next;
        inputMouse(top, POINT{shown.left + e.xmotion.x, shown.top + e.xmotion.y}, WM_MOUSEMOVE, 0);
        break;
    }
    case KeyPress:
    case KeyRelease: {
        char buf[8] = {};
        KeySym sym = 0;
        int n = XLookupString(&e.xkey, buf, sizeof buf, &sym, nullptr);
        // Only a key that yields exactly one byte has a character; arrows and function keys give
        // 0.
        char ch = n == 1 ? buf[0] : 0;
        if (sym == XK_Tab || sym == XK_ISO_Left_Tab)
            ch = '\t';
        inputKey(e.type == KeyPress ? WM_KEYDOWN : WM_KEYUP, vkOf(sym),
                 e.type == KeyPress ? ch : 0);
        break;
    }
    case ClientMessage:
        // This only asks: the window procedure decides what WM_CLOSE does. A disabled window, such
        // as the owner of a modal dialog, ignores it.
        if (Atom(e.xclient.data.l[0]) == s.wmDelete && IsWindowEnabled(top))
            PostMessage(top, WM_CLOSE, 0, 0);
        break;
    case ConfigureNotify: {
        // The window manager moved or sized the window.
        int cx = e.xconfigure.width, cy = e.xconfigure.height;
        ::Window child;
        int rx = 0, ry = 0;
        // The event's position can be relative to the window manager's frame, so the origin is
        // translated to the root window.
        XTranslateCoordinates(s.dpy, e.xany.window, s.root, 0, 0, &rx, &ry, &child);
        RECT cur = w->rect;
        int wx = rx - shown.left, wy = ry - shown.top;
        // Adds back the frame that the X window does not show. A 206 x 125 window showing 200 x
        // 100 and sized by the manager to 300 x 150 becomes 306 x 175.
        int ww = cx + (cur.right - cur.left) - (shown.right - shown.left);
        int wh = cy + (cur.bottom - cur.top) - (shown.bottom - shown.top);
        // The echo of a move the program made itself matches the current rectangle and ends here,
        // instead of setting the position again.
        if (wx != cur.left || wy != cur.top || ww != cur.right - cur.left ||
            wh != cur.bottom - cur.top) {
            {
                // Stored first, so that anything painted during SetWindowPos is clipped to the new
                // size. The lock is released before that call because it can send messages.
                std::lock_guard lock(s.mutex);
                s.byHwnd[top].shown.right = s.byHwnd[top].shown.left + cx;
                s.byHwnd[top].shown.bottom = s.byHwnd[top].shown.top + cy;
            }
            SetWindowPos(top, nullptr, wx, wy, ww, wh, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    }
    case FocusIn:
        // Windows that are disabled or tool windows do not become active, and one already active
        // is not activated twice.
        if (GetActiveWindow() != top && IsWindowEnabled(top) && !(w->exStyle & WS_EX_TOOLWINDOW))
            SetActiveWindow(top);
        break;
    default:
        break;
    }
}

// Holds no data of its own: all its state is in x(), which open() must have filled before a driver
// is handed out.
class X11Display final : public DisplayDriver {
public:
    bool live() const override { return true; }
    int fd() override;
    bool poll() override;
    void windowCreated(Window& w) override;
    void windowDestroyed(Window& w) override;
    void windowChanged(Window& w) override;
    void surfaceDamaged(HWND topLevel, const RECT& rect) override;
    int screenWidth() override;
    int screenHeight() override;
};

int X11Display::fd() {
    X& s = x();
    std::lock_guard lock(s.mutex);
    // A negative result tells other threads that they have no connection to wait on;
    // liveMessageBox relies on it too.
    if (!s.dpy || s.thread != GetCurrentThreadId())
        return -1;
    return ConnectionNumber(s.dpy);
}

bool X11Display::poll() {
    X& s = x();
    std::vector<XEvent> events;
    {
        std::lock_guard lock(s.mutex);
        if (!s.dpy || s.thread != GetCurrentThreadId())
            return false;
        // Sends out buffered requests first, since their answers may be among the events read
        // next.
        XFlush(s.dpy);
        // XNextEvent blocks on an empty queue, so XPending is asked before each call.
        while (XPending(s.dpy)) {
            XEvent e;
            XNextEvent(s.dpy, &e);
            events.push_back(e);
        }
    }
    // Handled after the lock is released: a handler may run a modal loop that polls again.
    for (auto& e : events)
        handle(e);
    return !events.empty();
}

int X11Display::screenWidth() {
    X& s = x();
    std::lock_guard lock(s.mutex);
    // Without a connection a fixed 1280 x 1024 screen is reported.
    return s.dpy ? DisplayWidth(s.dpy, s.screen) : 1280;
}

int X11Display::screenHeight() {
    X& s = x();
    std::lock_guard lock(s.mutex);
    return s.dpy ? DisplayHeight(s.dpy, s.screen) : 1024;
}

// Makes the X window unmapped; windowChanged maps it once the style has WS_VISIBLE.
void X11Display::windowCreated(Window& w) {
    X& s = x();
    std::lock_guard lock(s.mutex);
    XWin xw;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask keeps a
    // window with only a border from counting as captioned.
    xw.ownFrame = (w.style & WS_CAPTION) != WS_CAPTION;
    xw.shown = shownRect(w, xw.ownFrame);
    XSetWindowAttributes a{};
    // With no background the server does not clear exposed parts before the picture is copied,
    // which would flicker.
    a.background_pixmap = None;
    // Keeps the window manager from framing or placing popups such as lists and tips.
    a.override_redirect = xw.ownFrame && (w.style & WS_POPUP) ? True : False;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    // X refuses a window of zero width or height.
    int width = std::max<int>(1, xw.shown.right - xw.shown.left);
    int height = std::max<int>(1, xw.shown.bottom - xw.shown.top);
    xw.xid = XCreateWindow(s.dpy, s.root, w.rect.left + xw.shown.left, w.rect.top + xw.shown.top,
                           unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixmap | CWOverrideRedirect | CWEventMask, &a);
    // Makes the window manager send a ClientMessage on close instead of cutting the connection.
    XSetWMProtocols(s.dpy, xw.xid, &s.wmDelete, 1);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize;
    hints.x = w.rect.left + xw.shown.left;
    hints.y = w.rect.top + xw.shown.top;
    hints.width = width;
    hints.height = height;
    // Equal minimum and maximum sizes tell the window manager that the window cannot be resized.
    if (!(w.style & WS_THICKFRAME)) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = width;
        hints.min_height = hints.max_height = height;
    }
    XSetWMNormalHints(s.dpy, xw.xid, &hints);
    XWMHints wm{};
    wm.flags = InputHint;
    wm.input = True;
    XSetWMHints(s.dpy, xw.xid, &wm);
    // Ties a dialog to its owner for the window manager; an owner without an X window is passed
    // over.
    if (w.owner) {
        auto it = s.byHwnd.find(w.owner);
        if (it != s.byHwnd.end())
            XSetTransientForHint(s.dpy, xw.xid, it->second.xid);
    }
    xw.title = w.text;
    XStoreName(s.dpy, xw.xid, w.text.c_str());
    xw.surface = cairo_xlib_surface_create(s.dpy, xw.xid, s.visual, width, height);
    s.byX[xw.xid] = w.hwnd;
    s.byHwnd[w.hwnd] = xw;
    XFlush(s.dpy);
}

void X11Display::windowDestroyed(Window& w) {
    X& s = x();
    std::lock_guard lock(s.mutex);
    auto it = s.byHwnd.find(w.hwnd);
    if (it == s.byHwnd.end())
        return;
    // The cairo surface draws on the X window, so it goes first.
    if (it->second.surface)
        cairo_surface_destroy(it->second.surface);
    XDestroyWindow(s.dpy, it->second.xid);
    s.byX.erase(it->second.xid);
    s.byHwnd.erase(it);
    XFlush(s.dpy);
}

// Brings position, size, title and visibility of the X window in line with the record. Child
// windows have no X window and are skipped.
void X11Display::windowChanged(Window& w) {
    X& s = x();
    std::lock_guard lock(s.mutex);
    if (!s.dpy || (w.style & WS_CHILD))
        return;
    auto it = s.byHwnd.find(w.hwnd);
    if (it == s.byHwnd.end())
        return;
    XWin& xw = it->second;
    RECT shown = shownRect(w, xw.ownFrame);
    int width = std::max<int>(1, shown.right - shown.left);
    int height = std::max<int>(1, shown.bottom - shown.top);
    if (shown.left != xw.shown.left || shown.top != xw.shown.top ||
        shown.right - shown.left != xw.shown.right - xw.shown.left ||
        shown.bottom - shown.top != xw.shown.bottom - xw.shown.top || true) {
        XMoveResizeWindow(s.dpy, xw.xid, w.rect.left + shown.left, w.rect.top + shown.top,
                          unsigned(width), unsigned(height));
        // Cairo does not notice that an X window was resized and would go on clipping to the old
        // size.
        cairo_xlib_surface_set_size(xw.surface, width, height);
        xw.shown = shown;
    }
    if (xw.title != w.text) {
        xw.title = w.text;
        XStoreName(s.dpy, xw.xid, w.text.c_str());
    }
    bool visible = (w.style & WS_VISIBLE) != 0;
    if (visible && !xw.mapped) {
        XMapRaised(s.dpy, xw.xid);
        xw.mapped = true;
    } else if (!visible && xw.mapped) {
        XUnmapWindow(s.dpy, xw.xid);
        xw.mapped = false;
    }
    XFlush(s.dpy);
}

void X11Display::surfaceDamaged(HWND top, const RECT& r) {
    X& s = x();
    std::lock_guard lock(s.mutex);
    if (!s.dpy)
        return;
    auto it = s.byHwnd.find(top);
    if (it == s.byHwnd.end())
        return;
    // The mutex stays held through the copy, so the X window cannot be destroyed under it.
    copyToX(top, it->second, r);
    XFlush(s.dpy);
}

// Opens the display once it is wanted (asked again for every new top-level until then).
DisplayDriver* chooseLive() {
    if (!open())
        return nullptr;
    static auto* driver = new X11Display; // never destroyed: windows die at exit too
    return driver;
}

// Runs during static initialization and only registers the chooser; the display is opened when the
// chooser is called. The comma expression gives the constant its value.
const bool g_chooserInstalled = (setLiveDisplayChooser(chooseLive), true);

} // namespace

#endif

} // namespace ionwright::detail
