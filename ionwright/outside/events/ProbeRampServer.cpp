/*
 * Runs a simulated probe through a repeating 35-second temperature cycle and pushes its status to
 * registered clients. start() installs the request handlers, prepares a first status and launches
 * a ticker thread; each tick advances the simulator under mutex_, copies the client set and sends
 * with the lock released. The mutex guards the client set, the last status, the sequence and the
 * stop flag, while the counters are atomics. stop() ends the ticker before the server, and the
 * destructor goes through it.
 */
#include <ionwright/outside/events/ProbeRampServer.h>

#include <cmath>
#include <cstring>

namespace ionwright {

namespace {
constexpr double kRestSeconds = 5, kRampSeconds = 10, kHoldSeconds = 10, kCoolSeconds = 10;
constexpr double kCycleSeconds = kRestSeconds + kRampSeconds + kHoldSeconds + kCoolSeconds;
constexpr double kLagSeconds = 1.5;
} // namespace

ProbeRampStatus ProbeSimulator::advance(double dt) {
    // A negative, infinite or NaN step counts as zero: the caller still gets a status, and an
    // infinite time cannot keep the loop below running for ever.
    if (dt < 0 || !std::isfinite(dt))
        dt = 0;
    time_ += dt;
    // One long step may span several cycles: 80 s from a fresh start leaves time_ at 10 s and
    // cycle_ at 3.
    while (time_ >= kCycleSeconds) {
        time_ -= kCycleSeconds;
        ++cycle_;
    }
    ProbeRampStatus s{};
    double t = time_;
    if (t < kRestSeconds) {
        s.nState = kProbeIdle;
        s.dSetPoint = kRest;
        s.dTimeInState = t;
    } else if ((t -= kRestSeconds) < kRampSeconds) {
        s.nState = kProbeRamping;
        // The failed tests have already taken the earlier phases off t. At 12 s into the cycle t
        // is 7 here, so the set point is 25 + 225 * 7 / 10 = 182.5.
        s.dSetPoint = kRest + (kTarget - kRest) * t / kRampSeconds;
        s.dTimeInState = t;
    } else if ((t -= kRampSeconds) < kHoldSeconds) {
        s.nState = kProbeHolding;
        s.dSetPoint = kTarget;
        s.dTimeInState = t;
    } else {
        t -= kHoldSeconds;
        s.nState = kProbeCooling;
        s.dSetPoint = kRest;
        s.dTimeInState = t;
    }
    // An exponential approach that cannot overshoot whatever the step: 0.5 s closes 1 - exp(-0.5 /
    // 1.5), about 28% of the gap, and a zero step changes nothing.
    readback_ += (s.dSetPoint - readback_) * (1.0 - std::exp(-dt / kLagSeconds));
    s.dReadback = readback_;
    s.nCycle = cycle_;
    s.nFlags = kProbeInserted;
    if (s.nState == kProbeRamping || s.nState == kProbeHolding)
        s.nFlags |= kProbeHeaterOn;
    return s;
}

ProbeRampServer::~ProbeRampServer() {
    stop();
}

bool ProbeRampServer::start(const Options& options, std::string* error) {
    // A running server keeps its present options; the new ones are not applied.
    if (server_.running())
        return true;
    options_ = options;
    // The ticker adds the period to its deadline, so a period of zero or less would make it spin.
    if (options_.period.count() <= 0)
        options_.period = std::chrono::milliseconds(500);
    server_.onRequest(kProbeRegisterRequest, kProbeRegisterEvent,
                      [this](EventServer::ClientId client, const EventRequest&) {
                          ++registrations_;
                          if (options_.log)
                              options_.log("client " + std::to_string(client) + " registered");
                          ProbeRampStatus first{};
                          bool haveStatus = false;
                          {
                              // The status is copied under the lock and sent after it, so a slow
                              // client does not hold up the ticker.
                              std::lock_guard lock(mutex_);
                              registered_.insert(client);
                              haveStatus = sequence_ > 0;
                              first = last_;
                          }
                          // A new client learns the state at once, not a period later.
                          if (haveStatus)
                              sendTo(client, first);
                      });
    server_.onRequest(kProbeUnregisterRequest, kProbeUnregisterEvent,
                      [this](EventServer::ClientId client, const EventRequest&) {
                          ++unregistrations_;
                          if (options_.log)
                              options_.log("client " + std::to_string(client) + " unregistered");
                          std::lock_guard lock(mutex_);
                          registered_.erase(client);
                      });
    server_.onDisconnect([this](EventServer::ClientId client) {
        if (options_.log)
            options_.log("client " + std::to_string(client) + " gone");
        std::lock_guard lock(mutex_);
        registered_.erase(client);
    });
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        // Done before the server starts, so even the first client to register finds status number
        // 1 ready.
        last_ = probe_.advance(0);
        last_.nSequence = sequence_ = 1;
    }
    if (!server_.start(options_.port, options_.address, error))
        return false;
    ticker_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        auto next = std::chrono::steady_clock::now() + options_.period;
        while (!stopping_) {
            // True means a stop was asked for; a timeout gives false and a tick is due.
            if (cv_.wait_until(lock, next, [this] { return stopping_; }))
                break;
            // Counting from the previous deadline, not from now, keeps the time spent sending from
            // adding up as drift.
            next += options_.period;
            // tick() locks mutex_ itself, so holding it here would deadlock.
            lock.unlock();
            tick();
            lock.lock();
        }
    });
    return true;
}

void ProbeRampServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    // Joined without the lock, which the ticker needs to finish; after a failed start there is no
    // thread to join.
    if (ticker_.joinable())
        ticker_.join();
    server_.stop();
    std::lock_guard lock(mutex_);
    registered_.clear();
}

size_t ProbeRampServer::registeredCount() const {
    std::lock_guard lock(mutex_);
    return registered_.size();
}

void ProbeRampServer::sendTo(EventServer::ClientId client, const ProbeRampStatus& status) {
    if (options_.silent)
        return;
    uint8_t bytes[sizeof status];
    // The struct's memory is the message body, so moving a field changes what clients read.
    std::memcpy(bytes, &status, sizeof status);
    if (server_.sendReply(client, kProbeStatusReply, kProbeStatusEvent, bytes))
        ++sent_;
}

void ProbeRampServer::tick() {
    std::set<EventServer::ClientId> clients;
    ProbeRampStatus status{};
    {
        std::lock_guard lock(mutex_);
        status = probe_.advance(std::chrono::duration<double>(options_.period).count());
        status.nSequence = ++sequence_;
        last_ = status;
        // Sending from a copy lets clients register or leave while the statuses go out.
        clients = registered_;
    }
    for (auto client : clients)
        sendTo(client, status);
}

} // namespace ionwright
