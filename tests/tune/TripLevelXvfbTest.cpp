// The trip-levels dialog live on an X server: the test starts Xvfb and the vacuum monitor tool
// on it, drags a trip-level slider with real XTest mouse events and reads the new level from
// the instrument, which the tool's simulator shares with this process.
#include "common/StoreFixture.h"

#include <ionwright/outside/property/PropertyDirectory.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Xlib and XTest, reached at run time so the tests need neither at link time.
struct XLibs {
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;
    int (*flush)(void*) = nullptr;
    int (*sync)(void*, int) = nullptr;
    // Arguments are display, screen, x, y and a delay in milliseconds; screen -1 means the one the
    // pointer is on.
    int (*motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*button)(void*, unsigned, int, unsigned long) = nullptr;
    // False when a library or any one symbol is missing, which the test turns into a skip rather
    // than a failure.
    bool load() {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst)
            return false;
        openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(x11, "XCloseDisplay"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(x11, "XSync"));
        motion = reinterpret_cast<decltype(motion)>(dlsym(xtst, "XTestFakeMotionEvent"));
        button = reinterpret_cast<decltype(button)>(dlsym(xtst, "XTestFakeButtonEvent"));
        return openDisplay && closeDisplay && flush && sync && motion && button;
    }
};

// Runs argv[0] from PATH in a child. With out, the child's stdout goes to a pipe whose read end
// the caller must close; without it, stdout and stderr go to /dev/null. Returns -1 when the pipe
// or the fork fails, but a failed exec shows up only as exit status 127.
pid_t spawn(const std::vector<std::string>& argv, int* out, const std::vector<std::string>& env) {
    int pipefd[2] = {-1, -1};
    if (out && pipe(pipefd) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        if (out) {
            dup2(pipefd[1], 1);
            close(pipefd[0]);
            close(pipefd[1]);
        } else {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        // putenv keeps the pointer instead of copying; the strings live in the child's own memory
        // until exec replaces it.
        for (const auto& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // _exit skips the exit handlers and stdio buffers that the child inherited from the test
        // process.
        _exit(127);
    }
    if (out) {
        // While the parent held the write end open, read would never report end of file after the
        // tool exits.
        close(pipefd[1]);
        *out = pipefd[0];
    }
    return pid;
}

// Reads lines from fd until one starts with prefix or the time runs out.
bool readLine(int fd, const std::string& prefix, std::string& line, int timeoutMs) {
    // Text read past the returned line stays here for the next call. The buffer is not tied to fd,
    // so it serves one stream per process.
    static std::string buffer;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        size_t nl;
        while ((nl = buffer.find('\n')) != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            if (line.rfind(prefix, 0) == 0)
                return true;
        }
        pollfd p{fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at its deadline even when the child
        // prints nothing.
        if (poll(&p, 1, 100) > 0) {
            char chunk[512];
            ssize_t n = read(fd, chunk, sizeof chunk);
            // End of file or a read error ends the wait early, since no further line can come.
            if (n <= 0)
                return false;
            buffer.append(chunk, size_t(n));
        }
    }
    return false;
}

class TripLevelXvfbTest : public StoreTest {
protected:
    void TearDown() override {
        // The tool is stopped before the X server it draws on. The pid > 0 test matters: kill with
        // -1 would signal every process this user may signal.
        for (pid_t pid : {tool_, xvfb_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        ionwright::PropertyDirectory::instance().clear();
        StoreTest::TearDown();
    }
    // An Xvfb on a free display, or an empty string.
    std::string startXvfb() {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return {};
        // Starting from the pid keeps parallel runs apart: pid 1234 gives 70 + 34 = 104, then 111,
        // 118 and so on below 400.
        for (int n = 70 + getpid() % 200; n < 400; n += 7) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (access(lock.c_str(), F_OK) == 0)
                continue;
            std::string display = ":" + std::to_string(n);
            xvfb_ = spawn({"Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                          nullptr, {});
            // The socket file shows that the server is listening; the loop waits up to 100 times
            // 50 ms, about 5 seconds.
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int i = 0; i < 100; ++i) {
                if (access(socket.c_str(), F_OK) == 0)
                    return display;
                int status = 0;
                // WNOHANG returns 0 while the server runs and its pid once it has exited. That
                // call also reaps it, so xvfb_ is reset to keep TearDown from signalling a stale
                // pid.
                if (waitpid(xvfb_, &status, WNOHANG) == xvfb_) {
                    xvfb_ = -1;
                    break; // that display was taken after all
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // Still running but without a socket after the wait: stop it before trying the next
            // display.
            if (xvfb_ > 0) {
                kill(xvfb_, SIGTERM);
                waitpid(xvfb_, nullptr, 0);
                xvfb_ = -1;
            }
        }
        return {};
    }
    pid_t xvfb_ = -1, tool_ = -1;
};

} // namespace

TEST_F(TripLevelXvfbTest, DraggingASliderSetsTheTripLevel) {
    XLibs x;
    if (!x.load())
        GTEST_SKIP() << "Xlib or XTest is not installed";
    std::string display = startXvfb();
    if (display.empty())
        GTEST_SKIP() << "Xvfb could not start";
    std::string example = sourceDir() + "/examples/simulated-instrument/instrument.ini";
    std::string rc = sourceDir() + "/examples/vacuum-monitor/vacuum-monitor.rc";
    int out = -1;
    const char* cli = std::getenv("IONWRIGHT_CLI");
    // A non-empty IONWRIGHT_CLI replaces the built-in tool path.
    tool_ = spawn({cli && *cli ? cli : IW_TEST_CLI, "vacuum", "--instrument", example,
                   "--resources", rc, "--trip-levels", "--seconds", "30"},
                  &out, {"DISPLAY=" + display, "IONWRIGHT_WINDOWS=live"});
    ASSERT_GT(tool_, 0);
    // The backing gauge's trip level: setting 163, slider 41663.
    std::string line;
    ASSERT_TRUE(readLine(out, "trip-level slider 41663:", line, 15000)) << "no slider line";
    int thumbX = 0, thumbY = 0, left = 0, right = 0;
    double value = 0;
    // sscanf returns the number of converted fields, so 5 means that the whole line had the
    // expected form.
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "trip-level slider 41663: thumb %d %d track %d %d value %lf", &thumbX,
                          &thumbY, &left, &right, &value),
              5)
        << line;
    EXPECT_DOUBLE_EQ(value, 0.7);

    std::string error;
    ionwright::InstrumentDefinition def;
    ASSERT_TRUE(ionwright::loadInstrumentDefinition(example, def, error)) << error;
    ASSERT_TRUE(ionwright::PropertyDirectory::instance().load(def, error)) << error;
    RIOPropertyTag* trip = getPropertyHandleFromSymbol("BACKING_TRIP_SETTING");
    ASSERT_NE(trip, nullptr);
    // Reading 0.7 here as well shows that both processes agree before the drag begins.
    EXPECT_DOUBLE_EQ(rioPropertyGetLastTransferVal(trip), 0.7);

    void* dpy = x.openDisplay(display.c_str());
    ASSERT_NE(dpy, nullptr);
    x.motion(dpy, -1, thumbX, thumbY, 0);
    // XSync waits until the server has handled the motion, so the press lands on the thumb.
    x.sync(dpy, 0);
    x.button(dpy, 1, 1, 20);
    // Steps of 12 pixels, 15 ms apart, make this a drag rather than a jump. With the thumb at 100
    // and the track ending at 300, the last position is 304.
    for (int px = thumbX; px <= right + 10; px += 12)
        x.motion(dpy, -1, px, thumbY, 15);
    x.button(dpy, 1, 0, 20);
    x.sync(dpy, 0);
    // The slider's maximum is 2.0 (100 mbar); the drag ends past the track's end.
    double level = 0.7;
    // The change comes from another process, so it is polled for up to 5 seconds; 1.99 merely ends
    // the wait, and the exact value is checked afterwards.
    for (int i = 0; i < 100 && level < 1.99; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        level = rioPropertyGetLastTransferVal(trip);
    }
    x.closeDisplay(dpy);
    EXPECT_DOUBLE_EQ(level, 2.0);
    close(out);
}
