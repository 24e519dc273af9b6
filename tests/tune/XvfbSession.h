/*
 * Runs a private Xvfb server and one program on it, and sends that program mouse and key input
 * through XTest. start comes first: it resolves the library functions, finds a free display and
 * connects to it. run then launches the program with DISPLAY set to that server and a pipe on its
 * standard output, which readLine searches for expected lines. click and keys use the connection
 * opened by start, so they need it to have returned true. The destructor ends the processes and
 * closes the connection and the pipe.
 */
#pragma once
// A private X server for a test, a program started on it, and real input through XTest.
// Xlib and XTest are opened at run time, so the tests need neither to build.
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class XvfbSession {
public:
    // The order matters: the program goes first while its server still runs, and the connection is
    // closed before the server is stopped, because Xlib ends the whole process when it meets a
    // broken connection.
    ~XvfbSession() {
        stop(program_);
        if (dpy_)
            closeDisplay_(dpy_);
        stop(server_);
        if (out_ >= 0)
            close(out_);
    }

    // Xlib, XTest and Xvfb are there and a server runs on a free display; else why not.
    bool start(std::string& why) {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) {
            why = "Xlib or XTest is not installed";
            return false;
        }
        openDisplay_ = sym<void* (*)(const char*)>(x11_, "XOpenDisplay");
        closeDisplay_ = sym<int (*)(void*)>(x11_, "XCloseDisplay");
        sync_ = sym<int (*)(void*, int)>(x11_, "XSync");
        keysym_ = sym<unsigned long (*)(const char*)>(x11_, "XStringToKeysym");
        keycode_ = sym<unsigned char (*)(void*, unsigned long)>(x11_, "XKeysymToKeycode");
        motion_ = sym<int (*)(void*, int, int, int, unsigned long)>(xtst_, "XTestFakeMotionEvent");
        button_ = sym<int (*)(void*, unsigned, int, unsigned long)>(xtst_, "XTestFakeButtonEvent");
        key_ = sym<int (*)(void*, unsigned, int, unsigned long)>(xtst_, "XTestFakeKeyEvent");
        // dlsym gives null for a missing name, so one test here spares the later calls from
        // checking their pointers.
        if (!openDisplay_ || !closeDisplay_ || !sync_ || !keysym_ || !keycode_ || !motion_ ||
            !button_ || !key_) {
            why = "Xlib or XTest lacks a function";
            return false;
        }
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            why = "Xvfb is not installed";
            return false;
        }
        // The first number depends on the process id, so tests running side by side tend to try
        // different displays. With process id 1234 the remainder is 34, and the numbers tried are
        // 174, 185, 196 and so on below 700.
        for (int n = 140 + getpid() % 300; n < 700; n += 11) {
            if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
                continue;
            display_ = ":" + std::to_string(n);
            server_ = spawn({"Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                            false, {});
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            // Up to 100 rounds of 50 ms, about five seconds, for the server to come up before the
            // next number is tried.
            for (int i = 0; i < 100 && server_ > 0; ++i) {
                // The socket can exist before the server answers. A failed open leaves dpy_ null
                // and the loop simply tries again.
                if (access(socket.c_str(), F_OK) == 0 && (dpy_ = openDisplay_(display_.c_str())))
                    return true;
                // The server has exited and is reaped here. Setting -1 ends the wait and keeps
                // stop from signalling a process id that may since have been reused.
                if (waitpid(server_, nullptr, WNOHANG) == server_)
                    server_ = -1; // that display was taken after all
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            stop(server_);
        }
        why = "Xvfb could not start";
        return false;
    }

    // Starts a program on the server; its standard output can be read line by line.
    bool run(const std::vector<std::string>& argv) {
        // True means only that the process was created. If the program cannot be executed, the
        // child exits with 127 and readLine meets the end of the output.
        program_ = spawn(argv, true, {"DISPLAY=" + display_, "IONWRIGHT_WINDOWS=live"});
        return program_ > 0;
    }
    // The next line of the program's output that starts with `prefix`.
    bool readLine(const std::string& prefix, std::string& line, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            // Lines that do not match are consumed and lost, so callers must wait for lines in the
            // order the program prints them. An unfinished line stays in buffer_ until its newline
            // arrives.
            for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
                line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (line.rfind(prefix, 0) == 0)
                    return true;
            }
            pollfd p{out_, POLLIN, 0};
            // Waits at most 100 ms at a time so the deadline is checked regularly. A closed pipe
            // also wakes poll, and the read of 0 bytes then returns false without waiting for the
            // timeout.
            if (poll(&p, 1, 100) > 0) {
                char chunk[512];
                const ssize_t n = read(out_, chunk, sizeof chunk);
                if (n <= 0)
                    return false;
                buffer_.append(chunk, size_t(n));
            }
        }
        return false;
    }

    void click(int x, int y) {
        // Screen -1 means the one the pointer is on. The last argument of these calls is a delay
        // in milliseconds, so press and release are 20 ms apart.
        motion_(dpy_, -1, x, y, 0);
        button_(dpy_, 1, 1, 20);
        button_(dpy_, 1, 0, 20);
        // Xlib buffers requests; XSync sends them and waits until the server has processed them.
        sync_(dpy_, 0);
    }
    // Presses and releases the key of each X key name ("1", "period", "Return").
    void keys(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            // No modifier is held, so a name that needs Shift gives the unshifted symbol of its
            // key.
            const unsigned code = keycode_(dpy_, keysym_(name.c_str()));
            key_(dpy_, code, 1, 15);
            key_(dpy_, code, 0, 15);
        }
        sync_(dpy_, 0);
    }

private:
    // F must match the library's real signature, as nothing checks the cast. A missing name gives
    // null.
    template <class F> static F sym(void* lib, const char* name) {
        return reinterpret_cast<F>(dlsym(lib, name));
    }
    // Takes the id by reference and leaves -1, so a second call does nothing. The test for a
    // positive id matters because kill with -1 would signal every process the user may signal. The
    // wait blocks until the child has ended.
    static void stop(pid_t& pid) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    pid_t spawn(const std::vector<std::string>& argv, bool capture,
                const std::vector<std::string>& env) {
        int fds[2] = {-1, -1};
        if (capture && pipe(fds) != 0)
            return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(capture ? fds[1] : null, 1);
            dup2(null, 2);
            // putenv keeps the pointer instead of copying, which works because env lives until
            // execvp replaces the process.
            for (const auto& e : env)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            // Reached only when execvp failed. _exit skips the exit handlers and stdio buffers
            // inherited from the test process, which exit would run and flush a second time.
            _exit(127);
        }
        if (capture) {
            // The parent must give up its write end, or read would never report the end of the
            // output after the program exits.
            close(fds[1]);
            out_ = fds[0];
        }
        return pid;
    }

    void *x11_ = nullptr, *xtst_ = nullptr, *dpy_ = nullptr;
    void* (*openDisplay_)(const char*) = nullptr;
    int (*closeDisplay_)(void*) = nullptr;
    int (*sync_)(void*, int) = nullptr;
    unsigned long (*keysym_)(const char*) = nullptr;
    unsigned char (*keycode_)(void*, unsigned long) = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
    int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
    std::string display_;
    pid_t server_ = -1, program_ = -1;
    int out_ = -1;
    // Output already read from the pipe but not yet handed out as lines; it carries over between
    // readLine calls.
    std::string buffer_;
};
