#pragma once
// Puts LC_NUMERIC in a decimal-comma locale for the life of the object, as a host that follows
// its user's settings would. Minimal systems install no such locale, so one is built with
// localedef under the test's home when none is there.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace iwtest {

class DecimalCommaLocale {
public:
    DecimalCommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name))
                return;
        const char* home = std::getenv("IONWRIGHT_HOME");
        if (!home)
            return;
        std::string dir = std::string(home) + "/locales";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!std::filesystem::exists(dir + "/de_DE.UTF-8")) {
            std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
            [[maybe_unused]] int rc = std::system(cmd.c_str());
        }
        const char* old = std::getenv("LOCPATH");
        if (old)
            oldLocPath_ = old;
        hadLocPath_ = old != nullptr;
        setenv("LOCPATH", dir.c_str(), 1);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (hadLocPath_)
            setenv("LOCPATH", oldLocPath_.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // False when no decimal-comma locale could be had.
    bool active() const {
        const std::lconv* lc = std::localeconv();
        return lc && lc->decimal_point && std::string(lc->decimal_point) == ",";
    }

private:
    std::string saved_;
    std::string oldLocPath_;
    bool hadLocPath_ = false;
};

} // namespace iwtest
