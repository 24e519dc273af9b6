#pragma once
// Small helpers shared by the instrument file tests: a scratch folder per test and whole-file
// reads and writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace iwtest {

// A fresh folder for the running test under the binary's home.
inline std::string scratchDir() {
    const char* home = std::getenv("IONWRIGHT_HOME");
    std::filesystem::path base = home && *home ? home : std::filesystem::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::filesystem::path dir = base / "scratch" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(readText(path));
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

} // namespace iwtest

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace iwtest {

struct CliResult {
    int status = -1;
    std::string out;
};

// Runs the built command-line tool with the words given (quoted for the shell) and collects its
// standard output; standard error goes to the test's log.
inline CliResult runCli(const std::vector<std::string>& words) {
    std::string command = std::string("'") + std::getenv("IONWRIGHT_CLI") + "'";
    for (const auto& w : words) {
        std::string q;
        for (char c : w)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " '" + q + "'";
    }
    CliResult r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int raw = ::pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

inline std::string example(const std::string& name) {
    return std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) + "/examples/instrument/" + name;
}

} // namespace iwtest

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace iwtest {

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
