// The example tune host on its own: tune-host [--instrument DEF] [--png DIR] [--seconds S]
#include "TuneHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    // Messages carry the name the program was started under: `ionwright tune` runs it as
    // "ionwright", and its messages then read as the tool's own.
    std::string name = argc > 0 && argv[0] && *argv[0] ? argv[0] : "tune-host";
    name = name.substr(name.find_last_of('/') + 1);
    tunehost::Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--instrument") && hasValue)
            options.instrument = argv[++i];
        else if (!std::strcmp(argv[i], "--png") && hasValue) {
            options.pngDir = argv[++i];
            options.live = false;
        } else if (!std::strcmp(argv[i], "--seconds") && hasValue) {
            char* end = nullptr;
            options.seconds = std::strtod(argv[++i], &end);
            if (*end || options.seconds < 0) {
                std::fprintf(stderr, "%s: --seconds takes a number of seconds\n", name.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--instrument DEF] [--png DIR] [--seconds S]\n",
                         name.c_str());
            return 2;
        }
    }
    std::string error;
    const int status = tunehost::run(options, error);
    if (status != 0)
        std::fprintf(stderr, "%s: %s\n", name.c_str(),
                     error.empty() ? "the tune window failed" : error.c_str());
    return status;
}
