/*
 * Starts an Xvfb server as a child process, connects to it and drives its windows through Xlib and
 * XTest. start sets x_ only after the server has named its display, taken the connection and shown
 * XTest, so the other methods use x_ as their sign that the session is ready. Input is queued on
 * that connection and pushed through with XSync. Without the libraries a second set of definitions
 * compiles instead, whose start fails with a reason; live is shared by both.
 */
#include "common/XvfbSession.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#ifdef IW_TEST_HAVE_XTST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

namespace iwtest {

#ifdef IW_TEST_HAVE_XTST

namespace {

using Clock = std::chrono::steady_clock;

// A window that goes while it is looked at is an answer, not the end of the test process.
int ignoreErrors(Display*, XErrorEvent*) {
    // Xlib's default handler would end the process; with this one the failed call just returns its
    // failure value.
    return 0;
}

::Window viewableTopLevel(Display* dpy, const std::string& title) {
    ::Window root = DefaultRootWindow(dpy), parent = 0, *kids = nullptr;
    unsigned n = 0;
    ::Window found = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &kids, &n))
        return 0;
    // Looks at direct children of the root only, so a window put inside a window manager's frame
    // would not be found.
    for (unsigned i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(dpy, kids[i], &name) && name && title == name &&
            XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable)
            found = kids[i];
        // XFetchName allocates the name, so it is freed whether or not it matched.
        if (name)
            XFree(name);
    }
    if (kids)
        XFree(kids);
    return found;
}

// The X key name of a character, and whether it needs the shift key.
bool keyOf(char c, std::string& name, bool& shift) {
    static const std::pair<char, const char*> named[] = {
        {' ', "space"}, {'.', "period"}, {',', "comma"},      {'-', "minus"},   {'+', "plus"},
        {'/', "slash"}, {':', "colon"},  {'_', "underscore"}, {'\n', "Return"}, {'\t', "Tab"}};
    // Shift follows a US layout, where '+', ':' and '_' share keys with '=', ';' and '-'. For 'A'
    // the name is "A" and shift is true, since the key alone would type 'a'.
    shift = (c >= 'A' && c <= 'Z') || c == '+' || c == ':' || c == '_';
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        name = std::string(1, c);
        return true;
    }
    for (const auto& [ch, n] : named)
        if (ch == c) {
            name = n;
            return true;
        }
    return false;
}

} // namespace

struct XvfbSession::Connection {
    Display* dpy = nullptr;
    ~Connection() {
        if (dpy)
            XCloseDisplay(dpy);
    }
    // The event waits 15 ms on the server and stays in Xlib's buffer until a caller syncs.
    void press(const std::string& name, bool down) const {
        const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(name.c_str()));
        XTestFakeKeyEvent(dpy, code, down, 15);
    }
};

// Defined here because the unique_ptr needs the whole Connection type, which the header only
// declares.
XvfbSession::XvfbSession() = default;

XvfbSession::~XvfbSession() {
    stop();
}

bool XvfbSession::start(std::string& why) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) {
        why = "Xvfb is not installed";
        return false;
    }
    // The server picks a free display itself and names it once it takes connections.
    RunOptions quiet;
    quiet.dropErr = true;
    // The server writes its display number to descriptor 1, the pipe readLine reads from; a line
    // "99" gives the display ":99".
    if (!server_.start({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                        "-nolisten", "tcp"},
                       quiet)) {
        why = "Xvfb cannot be run";
        return false;
    }
    std::string number;
    if (!server_.readLine("", number, 15000) || number.empty()) {
        why = "Xvfb did not name its display";
        stop();
        return false;
    }
    display_ = ":" + number;
    // The handler holds for the whole process, not just for this connection.
    XSetErrorHandler(ignoreErrors);
    auto x = std::make_unique<Connection>();
    for (auto until = Clock::now() + std::chrono::seconds(5);
         !(x->dpy = XOpenDisplay(display_.c_str())) && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!x->dpy) {
        why = "no connection to Xvfb on " + display_;
        stop();
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x->dpy, &event, &error, &major, &minor)) {
        why = "the X server has no XTest";
        stop();
        return false;
    }
    // Handed over last, so a failed start leaves x_ empty.
    x_ = std::move(x);
    return true;
}

void XvfbSession::stop() {
    // The connection closes before the server ends, because Xlib ends the process when it finds a
    // connection broken.
    x_.reset();
    if (server_.running()) {
        server_.signal(SIGTERM);
        int status = 0;
        if (!server_.wait(5000, status))
            server_.signal(SIGKILL);
    }
}

unsigned long XvfbSession::findWindow(const std::string& title, int timeoutMs) {
    if (!x_)
        return 0;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Looks at least once, even with a timeout of 0.
    for (;;) {
        if (::Window w = viewableTopLevel(x_->dpy, title))
            return w;
        if (Clock::now() >= until)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool XvfbSession::size(unsigned long window, int& width, int& height) {
    XWindowAttributes a;
    if (!x_ || !XGetWindowAttributes(x_->dpy, window, &a))
        return false;
    width = a.width;
    height = a.height;
    return true;
}

bool XvfbSession::toScreen(unsigned long window, int x, int y, int& screenX, int& screenY) {
    ::Window child = 0;
    return x_ && XTranslateCoordinates(x_->dpy, window, DefaultRootWindow(x_->dpy), x, y, &screenX,
                                       &screenY, &child);
}

bool XvfbSession::grab(unsigned long window, Pixels& pixels) {
    int width = 0, height = 0;
    // size also fails without a session, so x_ can be used below.
    if (!size(window, width, height))
        return false;
    // The server refuses a viewable window that is partly off the screen; that gives null, and
    // `pixels` stays as it was.
    XImage* shot =
        XGetImage(x_->dpy, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!shot)
        return false;
    pixels.width = width;
    pixels.height = height;
    pixels.rgb.resize(size_t(width) * size_t(height));
    // Rows follow each other: in a window 100 wide, the point (3, 2) is at 2 * 100 + 3 = 203. The
    // mask keeps the 24 colour bits.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.rgb[size_t(y) * size_t(width) + size_t(x)] =
                uint32_t(XGetPixel(shot, x, y) & 0xFFFFFF);
    XDestroyImage(shot);
    return true;
}

void XvfbSession::click(int x, int y, int button) {
    if (!x_)
        return;
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(x_->dpy, -1, x, y, 0);
    XTestFakeButtonEvent(x_->dpy, unsigned(button), True, 20);
    XTestFakeButtonEvent(x_->dpy, unsigned(button), False, 20);
    // Waits until the server has handled the requests; the program under test may still be working
    // on the events.
    XSync(x_->dpy, False);
}

void XvfbSession::drag(int fromX, int fromY, int toX, int toY, int step) {
    if (!x_)
        return;
    XTestFakeMotionEvent(x_->dpy, -1, fromX, fromY, 0);
    XSync(x_->dpy, False);
    XTestFakeButtonEvent(x_->dpy, 1, True, 20);
    const int dx = toX - fromX, dy = toY - fromY;
    // From (0, 0) to (100, 30) by 12 there are 100 / 12 = 8 moves, the first to (12, 3).
    // Multiplying before dividing makes the last land exactly on the end. A drag of no length
    // still makes one move.
    const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / std::max(step, 1));
    for (int i = 1; i <= steps; ++i)
        XTestFakeMotionEvent(x_->dpy, -1, fromX + dx * i / steps, fromY + dy * i / steps, 15);
    XTestFakeButtonEvent(x_->dpy, 1, False, 20);
    XSync(x_->dpy, False);
}

void XvfbSession::key(const std::string& name) {
    keys({name});
}

void XvfbSession::keys(const std::vector<std::string>& names) {
    if (!x_)
        return;
    for (const std::string& name : names) {
        x_->press(name, true);
        x_->press(name, false);
    }
    XSync(x_->dpy, False);
}

bool XvfbSession::type(const std::string& text) {
    if (!x_)
        return false;
    for (char c : text) {
        std::string name;
        bool shift = false;
        // Characters before an unknown one are already queued, so false does not mean that nothing
        // was typed.
        if (!keyOf(c, name, shift))
            return false;
        if (shift)
            x_->press("Shift_L", true);
        x_->press(name, true);
        x_->press(name, false);
        if (shift)
            x_->press("Shift_L", false);
    }
    XSync(x_->dpy, False);
    return true;
}

#else // built without Xlib and XTest: every live test skips

// Empty, but still needed: the unique_ptr's destructor must see a complete type.
struct XvfbSession::Connection {};
XvfbSession::XvfbSession() = default;
XvfbSession::~XvfbSession() = default;
bool XvfbSession::start(std::string& why) {
    why = "the tests were built without Xlib and XTest";
    return false;
}
void XvfbSession::stop() {}
unsigned long XvfbSession::findWindow(const std::string&, int) {
    return 0;
}
bool XvfbSession::size(unsigned long, int&, int&) {
    return false;
}
bool XvfbSession::toScreen(unsigned long, int, int, int&, int&) {
    return false;
}
bool XvfbSession::grab(unsigned long, Pixels&) {
    return false;
}
void XvfbSession::click(int, int, int) {}
void XvfbSession::drag(int, int, int, int, int) {}
void XvfbSession::key(const std::string&) {}
void XvfbSession::keys(const std::vector<std::string>&) {}
bool XvfbSession::type(const std::string&) {
    return false;
}

#endif

// Call it after start, as display_ is empty before. Both names replace the caller's values, and
// the other options stay.
RunOptions XvfbSession::live(RunOptions options) const {
    options.env["DISPLAY"] = display_;
    options.env["IONWRIGHT_WINDOWS"] = "live";
    return options;
}

} // namespace iwtest
