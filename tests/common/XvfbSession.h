#pragma once
// An X server of the test's own (Xvfb) on a display it picks itself, programs shown on it, real
// mouse and keys sent through it (XTest), and the pixels of a window read back. A test folder
// whose sources include this header links the session and, with it, Xlib and XTest.
#include "common/ToolRunner.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iwtest {

class XvfbSession {
public:
    XvfbSession();
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Starts the server and connects to it once it takes connections; else says why not.
    bool start(std::string& why);
    void stop();
    const std::string& display() const { return display_; }

    // The options of a program shown live on this server.
    RunOptions live(RunOptions options = {}) const;

    // X windows by id. The viewable top-level window with this title, 0 when none came in time.
    unsigned long findWindow(const std::string& title, int timeoutMs);
    bool size(unsigned long window, int& width, int& height);
    // A point of the window on the screen.
    bool toScreen(unsigned long window, int x, int y, int& screenX, int& screenY);

    struct Pixels {
        int width = 0, height = 0;
        std::vector<uint32_t> rgb; // 0xRRGGBB, row by row
        uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    };
    // What the window shows now.
    bool grab(unsigned long window, Pixels& pixels);

    // Input through the server, at points of the screen.
    void click(int x, int y, int button = 1);
    // Presses at the start, moves there in steps of `step` pixels and lets go at the end.
    void drag(int fromX, int fromY, int toX, int toY, int step = 12);
    // Presses and lets go of the key of each X key name ("1", "period", "Return").
    void key(const std::string& name);
    void keys(const std::vector<std::string>& names);
    // Types the characters, with the shift key where one needs it; false for one it cannot.
    bool type(const std::string& text);

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
    Process server_;
    std::string display_;
};

} // namespace iwtest

// Starts the session in a test, or skips the test saying why there is no X server.
#define IWTEST_START_XVFB_OR_SKIP(session)                                                         \
    do {                                                                                           \
        std::string iwtestWhyNot;                                                                  \
        if (!(session).start(iwtestWhyNot))                                                        \
            GTEST_SKIP() << "no X server for the live test: " << iwtestWhyNot;                     \
    } while (0)
