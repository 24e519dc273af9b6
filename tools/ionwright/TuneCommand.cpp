// ionwright tune: runs the example tune host, a program of its own, with the same options. The
// tool links no example: it finds the host beside itself (the build tree), in the installed
// libexec folder, or where IONWRIGHT_TUNE_PROGRAM says.
#include "Command.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace ionwright::cli;

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "tune-host";

std::string tuneProgram(std::string& looked) {
    if (const char* env = std::getenv("IONWRIGHT_TUNE_PROGRAM"); env && *env) {
        looked = env;
        return ::access(env, X_OK) == 0 ? env : "";
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    for (const fs::path& dir :
         {self.parent_path(), self.parent_path() / IONWRIGHT_BIN_TO_LIBEXEC}) {
        const fs::path candidate = (dir / kProgram).lexically_normal();
        looked += (looked.empty() ? "" : ", ") + candidate.string();
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

int tune(const Parsed& p) {
    const bool png = p.has("--png");
    if (p.has("--seconds")) {
        const std::string text = p.value("--seconds");
        char* end = nullptr;
        errno = 0;
        const double seconds = std::strtod(text.c_str(), &end);
        if (text.empty() || *end || errno || !std::isfinite(seconds) || seconds < 0)
            return fail("--seconds takes a number of seconds", 2);
    }
    if (png && p.value("--png").empty())
        return fail("--png takes a folder", 2);
    std::string looked;
    const std::string program = tuneProgram(looked);
    if (program.empty())
        return fail(std::string("the tune host program is missing (looked for ") +
                    (looked.empty() ? kProgram : looked) + ")");
    // Pictures need no screen: the windows stay off it even under a display.
    if (png)
        setenv("IONWRIGHT_WINDOWS", "headless", 1);
    // The host's messages carry the name it is started under, so they read as the tool's.
    std::vector<std::string> words{"ionwright"};
    for (const char* option : {"--instrument", "--png", "--seconds"}) {
        if (p.has(option)) {
            words.push_back(option);
            words.push_back(p.value(option));
        }
    }
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(program.c_str(), argv.data());
    return fail("cannot run " + program + ": " + std::strerror(errno));
}

const Register reg{{
    .name = "tune",
    .options = {{"--instrument", "DEF", "the instrument definition (default: the example)"},
                {"--png", "DIR", "every tab and dialog as PNG files in DIR instead of live"},
                {"--seconds", "S",
                 "live: close after S seconds; PNG: S simulated seconds first (default 5)"}},
    .help = "the example tune window on a simulated instrument: live under a display until "
            "closed (for S seconds when given), or every tab and dialog to PNGs in DIR after S "
            "simulated seconds (default 5)",
    .run = tune,
}};

} // namespace
