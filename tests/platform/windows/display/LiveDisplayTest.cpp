// A dialog shown live on a real X server of the test's own (Xvfb): its picture on the screen
// matches the headless one, and a click sent through the server (XTest) arrives as the
// button's command.
#include "common/WindowsTestSupport.h"

#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <gtest/gtest.h>

#ifdef IW_TEST_HAVE_XTST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* kScript = R"(
200 DIALOGEX 20, 20, 160, 70
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Live"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Shown on the X server", 10, 8, 8, 140, 8
    EDITTEXT        11, 8, 22, 80, 12
    DEFPUSHBUTTON   "OK", 1, 50, 48, 50, 14
    PUSHBUTTON      "Cancel", 2, 104, 48, 50, 14
END
)";

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int keepFd = -1) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (auto& o : env)
            if (s.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0)
                replaced = true;
        if (!replaced)
            envs.push_back(s);
    }
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> a, e;
    for (auto& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (auto& s : envs)
        e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    int pipeFd[2];
    Child c;
    if (pipe(pipeFd) != 0)
        return c;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
    if (keepFd < 0)
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&c.pid, a[0], &fa, nullptr, a.data(), e.data()) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFd[1]);
    c.out = pipeFd[0];
    return c;
}

std::string readSome(int fd, int timeoutMs) {
    std::string s;
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (poll(&p, 1, std::max(left, 0)) <= 0)
            break;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        s.append(buf, size_t(n));
        if (s.find('\n') != std::string::npos)
            break;
    }
    return s;
}

bool waitExit(pid_t pid, int timeoutMs, int& status) {
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

::Window findTopLevel(Display* dpy, const char* title) {
    ::Window root = DefaultRootWindow(dpy), parent, *kids = nullptr;
    unsigned n = 0;
    ::Window found = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &kids, &n))
        return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(dpy, kids[i], &name) && name && std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable)
            found = kids[i];
        if (name)
            XFree(name);
    }
    if (kids)
        XFree(kids);
    return found;
}

class XServer {
public:
    bool start(std::string& why) {
        int fds[2];
        if (pipe(fds) != 0) {
            why = "no pipe";
            return false;
        }
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", fd,   "-screen", "0",
                                      "1024x768x24",   "-nolisten",  "tcp"};
        std::vector<char*> a;
        for (auto& s : argv)
            a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, a[0], &fa, nullptr, a.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            why = "Xvfb cannot be run (" + std::string(std::strerror(rc)) + ")";
            pid_ = -1;
            return false;
        }
        std::string number = readSome(fds[0], 10000);
        close(fds[0]);
        if (number.empty()) {
            why = "Xvfb did not report a display number";
            return false;
        }
        display_ = ":" + std::to_string(std::stoi(number));
        return true;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            if (!waitExit(pid_, 3000, status)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(LiveDisplay, DialogOnXvfbMatchesTheHeadlessPictureAndTakesARealClick) {
    XServer server;
    std::string why;
    if (!server.start(why))
        GTEST_SKIP() << "no X server for the live test: " << why;
    std::string rc = iwtest::writeFile("live.rc", kScript);
    std::string png = (iwtest::tempDir() / "live-headless.png").string();
    const std::string cli = IW_TEST_CLI;

    // The headless picture, from the same command.
    Child headless =
        spawn({cli, "dialog", "show", rc, "200", "--png", png}, {"IONWRIGHT_WINDOWS=headless"});
    ASSERT_GT(headless.pid, 0);
    int status = 0;
    ASSERT_TRUE(waitExit(headless.pid, 10000, status));
    close(headless.out);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto picture = ionwright::ImageDC::FromPng(png);
    ASSERT_TRUE(picture);

    Child live = spawn({cli, "dialog", "show", rc, "200"},
                       {"DISPLAY=" + server.display(), "IONWRIGHT_WINDOWS=live"});
    ASSERT_GT(live.pid, 0);
    Display* dpy = XOpenDisplay(server.display().c_str());
    ASSERT_NE(dpy, nullptr);
    ::Window win = 0;
    for (auto until = Clock::now() + std::chrono::seconds(10); !win && Clock::now() < until;)
        if (!(win = findTopLevel(dpy, "Live")))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(win, 0u) << "the dialog did not appear on " << server.display();
    XWindowAttributes attrs;
    ASSERT_TRUE(XGetWindowAttributes(dpy, win, &attrs));

    // The X window shows the client area; the picture has the frame around it.
    int left = (picture->width() - attrs.width) / 2;
    int top = picture->height() - attrs.height - left;
    ASSERT_GT(left, 0);
    ASSERT_GT(top, left);
    double matching = 0;
    for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
        XImage* shot = XGetImage(dpy, win, 0, 0, unsigned(attrs.width), unsigned(attrs.height),
                                 AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        long same = 0;
        for (int y = 0; y < attrs.height; ++y)
            for (int x = 0; x < attrs.width; ++x) {
                unsigned long p = XGetPixel(shot, x, y);
                COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                if (c == picture->GetPixel(left + x, top + y))
                    ++same;
            }
        XDestroyImage(shot);
        matching = double(same) / (double(attrs.width) * attrs.height);
        if (matching > 0.999)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_GT(matching, 0.999) << "the screen and the headless picture differ";

    // Click OK through the X server, where the template puts it.
    ASSERT_TRUE(ionwright::loadResourceScript(rc));
    const ionwright::DialogTemplate* t = ionwright::findDialogTemplate(200);
    ASSERT_NE(t, nullptr);
    RECT ok{50, 48, 100, 62};
    ionwright::dialogUnitsToPixels(*t, ok);
    int rx, ry;
    ::Window child;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), (ok.left + ok.right) / 2,
                          (ok.top + ok.bottom) / 2, &rx, &ry, &child);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx, ry, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
    std::string out = readSome(live.out, 10000);
    bool ended = waitExit(live.pid, 10000, status);
    if (!ended)
        kill(live.pid, SIGKILL), waitpid(live.pid, &status, 0);
    close(live.out);
    XCloseDisplay(dpy);
    ASSERT_TRUE(ended) << "the dialog did not end on the click";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(out, "1\n"); // IDOK: the click arrived as the OK button's command
}

} // namespace
#endif
