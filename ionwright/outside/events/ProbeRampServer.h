#pragma once
// A probe ramp server of our own on the event service: clients register and unregister, and
// every registered client gets the status of a simulated sample probe each period. The layout
// of the 40-byte status is this server's (docs/event-service.md); its readers take it as it is.
#include <ionwright/outside/events/EventServer.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace ionwright {

enum ProbeRampState : int32_t {
    kProbeIdle = 0,    // at the resting temperature
    kProbeRamping = 1, // the set point climbs towards the target
    kProbeHolding = 2, // at the target
    kProbeCooling = 3, // the heater is off, back to rest
};

// Little-endian, 40 bytes.
struct ProbeRampStatus {
    int32_t nState;      // 0: ProbeRampState
    int32_t nSequence;   // 4: status number since the server started, from 1
    double dSetPoint;    // 8: temperature set point, degrees Celsius
    double dReadback;    // 16: measured temperature, degrees Celsius
    double dTimeInState; // 24: seconds since the state began
    int32_t nCycle;      // 32: ramp cycles begun since the server started
    uint32_t nFlags;     // 36: kProbeInserted, kProbeHeaterOn
};
static_assert(sizeof(ProbeRampStatus) == 40);
constexpr uint32_t kProbeInserted = 1;
constexpr uint32_t kProbeHeaterOn = 2;

constexpr int32_t kProbeRegisterRequest = 15;
constexpr int32_t kProbeUnregisterRequest = 16;
constexpr int32_t kProbeStatusReply = 4;
constexpr const char* kProbeRegisterEvent = "EV_PRM_REGISTER_CLIENT";
constexpr const char* kProbeUnregisterEvent = "EV_PRM_UNREGISTER_CLIENT";
constexpr const char* kProbeStatusEvent = "EV_PRM_STATUS";

// The simulated probe: rests at 25 degrees for 5 s, ramps to 250 over 10 s, holds 10 s, cools
// for 10 s, and starts again; the readback follows the set point with a 1.5 s lag.
class ProbeSimulator {
public:
    // Moves the probe on by dt seconds and returns its status (sequence not set).
    ProbeRampStatus advance(double dt);
    static constexpr double kRest = 25.0;
    static constexpr double kTarget = 250.0;

private:
    double time_ = 0; // within the cycle
    double readback_ = kRest;
    int32_t cycle_ = 1;
};

class ProbeRampServer {
public:
    struct Options {
        uint16_t port = 0; // 0: any free port
        std::string address = "127.0.0.1";
        std::chrono::milliseconds period{500};
        // A server that takes registrations but never sends a status (for clients' tests).
        bool silent = false;
        // Told of registrations, unregistrations and departures, on the server's thread.
        std::function<void(const std::string&)> log;
    };

    ProbeRampServer() = default;
    ~ProbeRampServer();
    ProbeRampServer(const ProbeRampServer&) = delete;
    ProbeRampServer& operator=(const ProbeRampServer&) = delete;

    bool start(const Options& options, std::string* error = nullptr);
    void stop();
    uint16_t port() const { return server_.port(); }

    size_t registeredCount() const;
    uint64_t registrations() const { return registrations_; }
    uint64_t unregistrations() const { return unregistrations_; }
    uint64_t statusesSent() const { return sent_; }
    EventServer& server() { return server_; }

private:
    void tick();
    void sendTo(EventServer::ClientId client, const ProbeRampStatus& status);

    EventServer server_;
    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::set<EventServer::ClientId> registered_;
    ProbeSimulator probe_;
    ProbeRampStatus last_{};
    int32_t sequence_ = 0;
    bool stopping_ = false;
    std::thread ticker_;
    std::atomic<uint64_t> registrations_{0};
    std::atomic<uint64_t> unregistrations_{0};
    std::atomic<uint64_t> sent_{0};
};

} // namespace ionwright
