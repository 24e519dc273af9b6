#pragma once
// Test helpers: a registry of its own for each test, and code run in a fresh process. The tool
// runner comes with it (tests that run the tool include this header).
#include "common/Scratch.h"
#include "common/ToolRunner.h"

#include <ionwright/platform/registry/Registry.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace iwtest {

// Writes a string value (with its NUL), creating the key; false on failure.
inline bool writeString(HKEY root, const std::string& path, const std::string& name,
                        const std::string& text) {
    HKEY k = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExA(k, name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
    RegCloseKey(k);
    return rc == ERROR_SUCCESS;
}

inline bool writeDword(HKEY root, const std::string& path, const std::string& name, DWORD v) {
    HKEY k = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LONG rc =
        RegSetValueExA(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS;
}

// The value's bytes as stored, or "<missing>" when the key or value is absent.
inline std::string readRaw(HKEY root, const std::string& path, const std::string& name,
                           DWORD* type = nullptr) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "<missing>";
    DWORD size = 0, t = 0;
    std::string out = "<missing>";
    if (RegQueryValueExA(k, name.c_str(), nullptr, &t, nullptr, &size) == ERROR_SUCCESS) {
        out.assign(size, '\0');
        RegQueryValueExA(k, name.c_str(), nullptr, &t, reinterpret_cast<BYTE*>(out.data()), &size);
        if (type)
            *type = t;
    }
    RegCloseKey(k);
    return out;
}

// A string value's text without its NUL.
inline std::string readString(HKEY root, const std::string& path, const std::string& name) {
    std::string raw = readRaw(root, path, name);
    if (!raw.empty() && raw.back() == '\0')
        raw.pop_back();
    return raw;
}

// Collects mismatches in code that cannot use the test macros (scenarios, children).
struct Checks {
    std::string failures;
    template <class A, class B> void eq(const A& got, const B& want, const std::string& what) {
        if (!(got == want)) {
            std::ostringstream os;
            os << what << ": got [" << got << "] want [" << want << "]\n";
            failures += os.str();
        }
    }
};

// Points IONWRIGHT_REGISTRY_DIR at a folder of the test's own, not made yet, for the life of
// the test.
class RegistrySandbox : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = scratch_.path("registry");
        env_.set("IONWRIGHT_REGISTRY_DIR", dir_);
        ionwright::resetRegistryStore();
    }
    void TearDown() override { ionwright::resetRegistryStore(); }
    const std::string& dir() const { return dir_; }
    const Scratch& scratch() const { return scratch_; }

private:
    Scratch scratch_{"sandbox"};
    ScopedEnv env_;
    std::string dir_;
};

// Runs `body` in a forked child; its result (empty when all was well) comes back through a
// pipe. The child leaves with _exit so nothing of the parent's state is torn down twice.
inline std::string inChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        std::string r;
        try {
            r = body();
        } catch (const std::exception& e) {
            r = std::string("exception: ") + e.what();
        }
        size_t off = 0;
        while (off < r.size()) {
            ssize_t n = ::write(fds[1], r.data() + off, r.size() - off);
            if (n <= 0)
                break;
            off += size_t(n);
        }
        fflush(nullptr);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += " (child ended abnormally, status " + std::to_string(status) + ")";
    return out;
}

// Scenarios that must start in a process of their own (process-wide caches): the test binary
// runs itself with IWTEST_SCENARIO set, and the scenario runs before main and exits. Register
// scenarios at namespace scope: static Scenarios s({{"name", [] { return std::string(); }}});
class Scenarios {
public:
    using Body = std::function<std::string()>;
    explicit Scenarios(std::map<std::string, Body> bodies) {
        const char* want = std::getenv("IWTEST_SCENARIO");
        if (!want)
            return;
        auto it = bodies.find(want);
        if (it == bodies.end())
            return;
        std::string r;
        try {
            r = it->second();
        } catch (const std::exception& e) {
            r = std::string("exception: ") + e.what();
        }
        std::fprintf(stderr, "IWTEST-RESULT[%s]\n", r.c_str());
        fflush(nullptr);
        ::_exit(r.empty() ? 0 : 3);
    }
};

struct ScenarioResult {
    int status = -1;
    std::string output; // standard output, then standard error
    std::string failure() const {
        if (status == 0)
            return {};
        return "status " + std::to_string(status) + ": " + output;
    }
};

// Runs the named scenario in a fresh copy of this test binary, with the given environment on
// top of ours (the registry folder of the running test included).
inline ScenarioResult runScenario(const std::string& name,
                                  const std::map<std::string, std::string>& env = {}) {
    RunOptions options;
    options.env["IWTEST_SCENARIO"] = name;
    for (const auto& [k, v] : env)
        options.env[k] = v;
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    ToolResult r = runProgram({self, "--gtest_list_tests"}, options);
    return {r.status, r.out + r.err};
}

} // namespace iwtest
