// The example tune host on its own: tune-host [--instrument DEF] [--png DIR] [--seconds S]
#include "TuneHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads the options, runs the host and prints its error. Bad usage exits with 2, while a failed
// run returns the status from run.
int main(int argc, char** argv) {
    tunehost::Options options;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value matches no branch and ends in the usage message.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--instrument") && hasValue)
            options.instrument = argv[++i];
        else if (!std::strcmp(argv[i], "--png") && hasValue) {
            options.pngDir = argv[++i];
            options.live = false;
        } else if (!std::strcmp(argv[i], "--seconds") && hasValue) {
            char* end = nullptr;
            options.seconds = std::strtod(argv[++i], &end);
            // Text left after the number is rejected: "5x" stops at x and exits, while "2.5" is
            // read to its end and accepted.
            if (*end || options.seconds < 0) {
                std::fprintf(stderr, "tune-host: --seconds takes a number of seconds\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: tune-host [--instrument DEF] [--png DIR] [--seconds S]\n");
            return 2;
        }
    }
    std::string error;
    const int status = tunehost::run(options, error);
    if (status != 0)
        std::fprintf(stderr, "tune-host: %s\n", error.c_str());
    return status;
}
