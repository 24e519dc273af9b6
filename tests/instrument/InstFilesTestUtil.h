#pragma once
// Small helpers shared by the instrument file tests: lines of a file, Windows line ends, the
// example files, and a file size limit as on a full disk. Scratch folders, whole files and the
// tool come from the shared helpers.
#include "common/Scratch.h"
#include "common/ToolRunner.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace iwtest {

inline std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(iwtest::readFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "\n" line ends turned into "\r\n", as a Windows text-mode writer leaves them.
inline std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

inline std::string example(const std::string& name) {
    return std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) + "/examples/instrument/" + name;
}

// Runs `body` in a forked child in which no file may grow beyond `limit` bytes until
// `liftFileSizeLimit` is called, as on a disk that fills up and is then cleared. The result is
// the body's return value (0 to 125), or -1 when the child did not exit normally.
inline int inChildWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    ::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void liftFileSizeLimit() {
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &r);
}

} // namespace iwtest
