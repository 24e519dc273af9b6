/*
 * Runs a simulated instrument from a definition file and prints its events as they happen, one
 * line each. The command checks its options, starts the simulator, installs an event handler that
 * thins out the readbacks, and then stays in the simulator's run call until the time is up or a
 * signal sets the shared stop flag. A count of the recorded writes closes the output.
 */
#include "Command.h"

#include <ionwright/outside/property/SimulatedInstrument.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>

using namespace ionwright::cli;

namespace {

// The signal handler does nothing but set this flag; the simulator is given its address and so can
// end its run in the ordinary way.
std::atomic<bool> g_stop{false};
void onSignal(int) {
    g_stop = true;
}

int simulate(const Parsed& p) {
    const std::string path = p.value("--instrument"), secondsText = p.value("--seconds");
    const bool haveSeconds = p.has("--seconds");
    double seconds = -1.0;
    if (haveSeconds) {
        char* end = nullptr;
        errno = 0;
        seconds = std::strtod(secondsText.c_str(), &end);
        // strtod also accepts "inf" and "nan", which isfinite refuses, and errno catches a value
        // such as 1e999. Without the option, seconds keeps its -1.
        if (secondsText.empty() || *end || errno || !std::isfinite(seconds) || seconds < 0)
            return fail("--seconds takes a number of seconds", 2);
    }
    ionwright::SimulatedInstrument sim;
    std::string error;
    if (!sim.startFile(path, error))
        return fail(error);
    const auto def = sim.definition();
    // Readbacks move a little every tick: print one when it has moved by a hundredth of its
    // range since it was last printed.
    std::map<std::string, double> printed, span;
    // A range of 0 to 200 gives a step of 2; a property with no usable range gets 0.01.
    for (const auto& p : def.properties)
        span[p.symbol] = p.maximum > p.minimum ? (p.maximum - p.minimum) / 100.0 : 0.01;
    sim.setEventHandler([&](const ionwright::SimulatedInstrument::Event& e) {
        using K = ionwright::SimulatedInstrument::Event;
        switch (e.kind) {
        case K::Readback: {
            auto it = printed.find(e.symbol);
            // Compares with the last printed value, not the last one seen, so a slow drift still
            // shows. With a step of 2 and 10 printed, 11.9 is skipped and 12 is printed. The first
            // readback of a symbol is printed whatever its value.
            if (it != printed.end() && std::fabs(e.value - it->second) < span[e.symbol])
                return;
            printed[e.symbol] = e.value;
            std::printf("%8.1f readback %s = %g\n", e.time, e.symbol.c_str(), e.value);
            break;
        }
        case K::Write:
            std::printf("%8.1f write    %s: %s\n", e.time, e.symbol.c_str(), e.text.c_str());
            break;
        case K::Setting:
            std::printf("%8.1f setting  %s = %g\n", e.time, e.symbol.c_str(), e.value);
            break;
        case K::Status:
            std::printf("%8.1f status   %s = %g%s%s\n", e.time, e.symbol.c_str(), e.value,
                        e.text.empty() ? "" : " ", e.text.c_str());
            break;
        case K::Gauge:
            std::printf("%8.1f gauge    %s %s (%g)\n", e.time, e.symbol.c_str(), e.text.c_str(),
                        e.value);
            break;
        }
        // Flushed after each printed event so that a reader on a pipe sees it at once.
        std::fflush(stdout);
    });
    std::printf("simulating \"%s\": %zu properties, %zu gauges\n", def.name.c_str(),
                def.properties.size(), def.gauges.size());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    sim.run(seconds, &g_stop);
    std::printf("%zu writes recorded", sim.writes().size());
    if (sim.lostWrites())
        std::printf(", %llu lost", (unsigned long long)sim.lostWrites());
    std::printf("\n");
    return 0;
}

} // namespace

const Register reg{{
    .name = "simulate",
    .options = {{"--instrument", "FILE", "the instrument definition", false, true},
                {"--seconds", "N", "stop after N seconds (default: at SIGINT or SIGTERM)"}},
    .help = "run a simulated instrument, printing changes",
    .run = simulate,
}};
