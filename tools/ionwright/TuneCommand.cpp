/*
 * Turns the arguments of one command into tunehost options and leaves the window itself to
 * tunehost::run. Constructing the static Register puts the command into the shared table before
 * main looks it up. Asking for pictures switches live mode off, and a failing run's status becomes
 * the exit status.
 */
#include "Command.h"

#include <TuneHost.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

using namespace ionwright::cli;

namespace {

int tune(Args args) {
    tunehost::Options options;
    std::string secondsText;
    takeOption(args, "--instrument", options.instrument);
    const bool png = takeOption(args, "--png", options.pngDir);
    const bool haveSeconds = takeOption(args, "--seconds", secondsText);
    // takeOption removes what it matched, so leftovers are unknown words or a final option without
    // its value.
    if (!args.empty())
        return fail("usage: ionwright tune [--instrument DEF] [--png DIR] [--seconds S]", 2);
    if (haveSeconds) {
        char* end = nullptr;
        errno = 0;
        const double seconds = std::strtod(secondsText.c_str(), &end);
        // "5s" leaves *end at 's', "1e999" sets errno, and strtod accepts "inf" and "nan", which
        // only isfinite turns away.
        if (secondsText.empty() || *end || errno || !std::isfinite(seconds) || seconds < 0)
            return fail("--seconds takes a number of seconds", 2);
        options.seconds = seconds;
    }
    if (png && options.pngDir.empty())
        return fail("--png takes a folder", 2);
    options.live = !png;
    // Pictures need no screen: the windows stay off it even under a display.
    if (png)
        setenv("IONWRIGHT_WINDOWS", "headless", 1);
    std::string error;
    const int status = tunehost::run(options, error);
    if (status != 0)
        return fail(error.empty() ? "the tune window failed" : error, status);
    return 0;
}

} // namespace

static Register
    reg({"tune",
         "  tune [--instrument DEF] [--png DIR] [--seconds S]\n"
         "                         the example tune window on a simulated instrument:\n"
         "                         live under a display until closed (for S seconds\n"
         "                         when given), or every tab and dialog to PNGs in DIR\n"
         "                         after S simulated seconds (default 5)",
         [](const Args& args) { return tune(args); }});
