/*
 * Runs a ProbeRampServer until a signal or a time limit, and publishes its host and port in the
 * machine settings where clients look it up. probeServer checks the options, blocks the stop
 * signals, starts the server, and only then writes the settings, because the real port is known
 * only after the start. waitForStop holds the main thread while the server works. On the way out
 * the server is stopped first, then the earlier settings are put back if they still carry this
 * server's port, and the totals are printed.
 */
#include "Command.h"

#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/outside/events/ProbeRampServer.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

using namespace ionwright::cli;

namespace {

constexpr uint16_t kProbeRampPort = 4108; // "PRM_MGR_T" in the server table

// Accepts a whole decimal number within low and high, both included. `out` is written only on
// success, so a default already in it survives a refusal; "80x" is refused because of the "x".
bool parseNumber(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < low || v > high)
        return false;
    out = v;
    return true;
}

std::string machineSetting(const char* name) {
    char buffer[256];
    readMachineSetting(name, buffer);
    return buffer;
}

// Waits for SIGINT or SIGTERM, or until the seconds have passed (negative: no limit).
void waitForStop(double seconds) {
    // Both signals must already be blocked in every thread, as probeServer arranges; otherwise
    // their default action could end the process before the wait sees them.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (seconds < 0) {
        int sig = 0;
        sigwait(&set, &sig);
        return;
    }
    // Splits the time into whole seconds and nanoseconds: 2.5 becomes 2 s and 500000000 ns.
    timespec ts;
    ts.tv_sec = time_t(seconds);
    ts.tv_nsec = long((seconds - double(ts.tv_sec)) * 1e9);
    // A caught signal returns its number and a time-out sets EAGAIN; both end the loop. EINTR
    // means some other signal's handler ran, so the wait goes on.
    while (sigtimedwait(&set, nullptr, &ts) < 0 && errno == EINTR) {
    }
}

int probeServer(const Parsed& p) {
    const std::string portText = p.value("--port"), periodText = p.value("--period"),
                      address = p.value("--address", "127.0.0.1"), product = p.value("--product"),
                      secondsText = p.value("--seconds");
    const bool havePort = p.has("--port"), havePeriod = p.has("--period");
    const bool haveProduct = p.has("--product"), haveSeconds = p.has("--seconds");
    const bool noRegister = p.has("--no-register");
    // Defaults that parseNumber replaces only for a valid option. A `seconds` of -1 means no
    // limit, while --seconds 0 makes the wait return at once.
    long port = kProbeRampPort, period = 500, seconds = -1;
    if (havePort && !parseNumber(portText, 0, 65535, port))
        return fail("--port takes a TCP port, 0 to 65535", 2);
    if (havePeriod && !parseNumber(periodText, 1, 3600000, period))
        return fail("--period takes milliseconds, 1 to 3600000", 2);
    if (haveSeconds && !parseNumber(secondsText, 0, 100000000, seconds))
        return fail("--seconds takes a whole number of seconds", 2);

    // The signals are taken by waitForStop; block them before any thread starts.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // New threads inherit this mask, so the call has to stay ahead of server.start. A thread with
    // the signals open could take SIGINT and end the process with the settings still changed.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    ionwright::ProbeRampServer server;
    ionwright::ProbeRampServer::Options options;
    options.port = uint16_t(port);
    options.address = address;
    options.period = std::chrono::milliseconds(period);
    // Flushed after each line so that the log shows at once even when stdout is a pipe or a file.
    options.log = [](const std::string& line) {
        std::printf("probe-server: %s\n", line.c_str());
        std::fflush(stdout);
    };
    std::string error;
    if (!server.start(options, &error))
        return fail(error);

    // Register where the server lookup finds "PRM_MGR_T": the target name and, since the port
    // may not be the table's, the port setting. The previous values come back on the way out.
    std::string host = address;
    // These addresses mean "every interface" and are of no use to a client as a target, so the
    // machine's name is published instead.
    if (address == "0.0.0.0" || address == "::") {
        char name[256] = {};
        // One byte less than the buffer is offered, so the name ends in a zero even if it was cut
        // short.
        gethostname(name, sizeof name - 1);
        host = name;
    }
    // Asked of the running server, since with --port 0 the number is chosen only at the start.
    const std::string portValue = std::to_string(server.port());
    std::string oldTarget, oldPort;
    if (!noRegister) {
        initialiseRegistry(haveProduct ? product.c_str() : "Maldi-TOF");
        // The old values have to be read before the writes below replace them.
        oldTarget = machineSetting("TARGET_NAME_1");
        oldPort = machineSetting("PRM_MGR_T_PORT");
        if (writeMachineSetting("TARGET_NAME_1", host.c_str()) != 0 ||
            writeMachineSetting("PRM_MGR_T_PORT", portValue.c_str()) != 0) {
            server.stop();
            return fail("cannot write the server lookup's settings");
        }
    }
    std::printf("probe-server: listening on %s:%u, a status every %ld ms\n", address.c_str(),
                unsigned(server.port()), period);
    if (!noRegister)
        std::printf("probe-server: registered as PRM_MGR_T (TARGET_NAME_1=%s, PRM_MGR_T_PORT=%s)\n",
                    host.c_str(), portValue.c_str());
    std::fflush(stdout);

    waitForStop(double(seconds));

    server.stop();
    // The port serves as the mark of ownership. If this server published 4108 and the setting now
    // reads 5000, a later server owns the entry and both settings are left alone.
    int status = 0;
    if (!noRegister) {
        // Give back what was there, unless another server has registered since.
        if (machineSetting("PRM_MGR_T_PORT") == portValue &&
            (writeMachineSetting("TARGET_NAME_1", oldTarget.c_str()) != 0 ||
             writeMachineSetting("PRM_MGR_T_PORT", oldPort.c_str()) != 0))
            status = fail("cannot restore the server lookup's settings");
    }
    // The totals are read after stop, while the server object still exists.
    std::printf("probe-server: stopped after %llu statuses, %llu registrations, %llu "
                "unregistrations\n",
                static_cast<unsigned long long>(server.statusesSent()),
                static_cast<unsigned long long>(server.registrations()),
                static_cast<unsigned long long>(server.unregistrations()));
    return status;
}

// The defaults named in the help repeat kProbeRampPort and the values in probeServer, so change
// them together.
const Register reg{{
    .name = "probe-server",
    .options = {{"--port", "P", "TCP port (default 4108; 0 picks a free one)"},
                {"--period", "MS", "milliseconds between statuses (default 500)"},
                {"--address", "A", "address to listen on (default 127.0.0.1)"},
                {"--product", "NAME",
                 "product whose settings the server lookup reads (default Maldi-TOF)"},
                {"--seconds", "S", "stop after S seconds (default: at SIGINT or SIGTERM)"},
                {"--no-register", "", "leave TARGET_NAME_1 and PRM_MGR_T_PORT alone"}},
    .help = "a simulated probe ramp server, registered as PRM_MGR_T",
    .run = probeServer,
}};

} // namespace
