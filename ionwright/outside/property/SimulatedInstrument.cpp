/*
 * Plays the instrument's side of the property directory in slices of simulated time. start()
 * resolves the definition's symbols to directory handles and publishes the starting values; each
 * slice then takes the queued client writes, advances the clock, and moves readbacks, status
 * sequences and gauges, publishing the results. step() is driven by the caller, run() and the
 * thread by the wall clock, and both end in stepOnce(). One mutex guards the simulation state, and
 * the private helpers expect it to be held. Events are emitted under it too, so a handler that
 * called back would deadlock.
 */
#include <ionwright/outside/property/SimulatedInstrument.h>
#include <ionwright/outside/property/VacuumGauge.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace ionwright {

SimulatedInstrument::SimulatedInstrument() = default;

// Destroying a std::thread that is still joinable ends the process, so the thread is joined first.
SimulatedInstrument::~SimulatedInstrument() {
    stopThread();
}

bool SimulatedInstrument::startFile(const std::string& path, std::string& error) {
    InstrumentDefinition def;
    if (!loadInstrumentDefinition(path, def, error))
        return false;
    return start(def, error);
}

bool SimulatedInstrument::start(const InstrumentDefinition& def, std::string& error) {
    // Nothing to read back, set or watch: a run of it would look like a working instrument.
    if (def.properties.empty()) {
        error = "the instrument \"" + def.name + "\" defines no properties";
        return false;
    }
    // Must come before the lock below: the thread needs the mutex to finish its step, so joining
    // it while holding the mutex would deadlock.
    stopThread();
    auto& dir = PropertyDirectory::instance();
    if (!dir.load(def, error, true))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // The records built below point into def_, not into the caller's object, so they must be
    // rebuilt whenever def_ is replaced.
    def_ = def;
    readbacks_.clear();
    statuses_.clear();
    gauges_.clear();
    writes_.clear();
    lost_ = 0;
    time_ = 0.0;
    rng_.seed(def_.seed);
    // Writes queued before this start are skipped; only later ones are taken.
    next_ = dir.writeCount();
    for (const auto& p : def_.properties) {
        RIOPropertyTag* tag = dir.find(p.symbol);
        if (p.kind == PropertyKind::Readback) {
            // Readbacks and statuses that belong to a gauge are left to publishGauge, so that each
            // has a single publisher.
            bool gaugeReading = false;
            for (const auto& g : def_.gauges)
                gaugeReading |= g.readback == p.symbol;
            if (gaugeReading)
                continue;
            RIOPropertyTag* setting = p.follows.empty() ? nullptr : dir.find(p.follows);
            // A following readback starts settled: with a setting of 100, scale 0.5 and offset 2
            // it begins at 52 instead of creeping up from its default.
            double start =
                setting ? p.scale * rioPropertyGetLastTransferVal(setting) + p.offset : p.value;
            readbacks_.push_back({tag, setting, &p, start});
        } else if (p.kind == PropertyKind::Status) {
            bool gaugeStatus = false;
            for (const auto& g : def_.gauges)
                gaugeStatus |= g.status == p.symbol;
            if (!gaugeStatus)
                statuses_.push_back({tag, &p, p.value});
        }
    }
    for (size_t i = 0; i < def_.gauges.size(); ++i) {
        const auto& g = def_.gauges[i];
        RIOPropertyTag* interlock = g.interlock.empty() ? nullptr : dir.find(g.interlock);
        // A gauge without an enable command starts switched on. Category -1 matches no real
        // category, and the far past onSince means such a gauge has already finished striking.
        gauges_.push_back({&g, int(i), dir.find(g.readback), dir.find(g.status), g.pressure,
                           g.enableCommand.empty(), -1, -1e300, interlock});
    }
    started_ = true;
    // Every value is published once, so clients see a transfer from the running instrument.
    for (auto& r : readbacks_)
        dir.publish(r.tag, r.state, r.def->ionModeSpecific ? def_.ionMode : kNoIonMode);
    for (auto& s : statuses_)
        dir.publish(s.tag, s.value);
    for (auto& g : gauges_)
        publishGauge(g, true);
    return true;
}

void SimulatedInstrument::setEventHandler(std::function<void(const Event&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

void SimulatedInstrument::emit(Event::Kind kind, const std::string& symbol, double value,
                               std::string text) {
    if (handler_)
        handler_(Event{kind, symbol, value, std::move(text), time_});
}

// A deviation of zero or less draws nothing from the generator, so noiseless values do not shift
// the random sequence of the others.
double SimulatedInstrument::noise(double sd) {
    if (sd <= 0)
        return 0.0;
    std::normal_distribution<double> n(0.0, sd);
    return n(rng_);
}

double SimulatedInstrument::time() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return time_;
}

std::vector<WriteRecord> SimulatedInstrument::writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

uint64_t SimulatedInstrument::lostWrites() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lost_;
}

void SimulatedInstrument::step(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_)
        return;
    // With a tick of 0.1, 0.25 s becomes slices of 0.1, 0.1 and about 0.05; the small threshold
    // drops the rounding residue of the subtraction.
    while (seconds > 1e-12) {
        double dt = std::min(seconds, def_.tick);
        stepOnce(dt);
        seconds -= dt;
    }
}

void SimulatedInstrument::takeWrites() {
    auto& dir = PropertyDirectory::instance();
    uint64_t lost = 0;
    auto taken = dir.takeWrites(next_, lost);
    lost_ += lost;
    for (const auto& w : taken) {
        writes_.push_back(w);
        char text[128];
        std::snprintf(text, sizeof text, "requested %g, applied %g", w.requested, w.applied);
        emit(Event::Write, w.symbol, w.applied, text);
        // Other writes need no action here, because stepOnce reads the setting's latest value from
        // the directory.
        if (w.kind != WriteRecord::Command)
            continue;
        const PropertyDefinition* cmd = def_.find(w.symbol);
        if (!cmd)
            continue;
        for (const auto& [symbol, value] : cmd->sets) {
            if (RIOPropertyTag* t = dir.find(symbol)) {
                dir.publish(t, value);
                // The cached value must follow the publish. If it stayed at 0 after a command
                // published 2, a sequence entry of 0 would look unchanged and never go out.
                for (auto& s : statuses_)
                    if (s.tag == t)
                        s.value = value;
                emit(rioPropertyIsStatus(t) ? Event::Status : Event::Setting, symbol, value);
            }
        }
        // Enabling a gauge that is already on is ignored, so its strike time does not restart.
        for (auto& g : gauges_) {
            bool enable = w.symbol == g.def->enableCommand;
            bool disable = w.symbol == g.def->disableCommand;
            if (enable && !g.on) {
                if (interlockHolds(g))
                    switchGauge(g, true, "on");
                else
                    emit(Event::Gauge, g.def->symbol, 0.0, "interlocked");
            } else if (disable && g.on) {
                switchGauge(g, false, "off");
            }
        }
    }
}

// Both limits are inclusive, and the value tested is the last published one, noise included.
bool SimulatedInstrument::interlockHolds(const Gauge& g) const {
    if (!g.interlock)
        return true;
    double v = rioPropertyGetLastTransferVal(g.interlock);
    return v >= g.def->interlockLow && v <= g.def->interlockHigh;
}

// onSince is set before publishing because publishGauge derives the striking state from it. That
// call already reports the plain state, so a second event is sent only for another reason, such as
// "tripped".
void SimulatedInstrument::switchGauge(Gauge& g, bool on, const char* why) {
    g.on = on;
    if (on)
        g.onSince = time_;
    publishGauge(g, true);
    if (std::string(why) != (on ? "on" : "off"))
        emit(Event::Gauge, g.def->symbol, 0.0, why);
}

void SimulatedInstrument::publishGauge(Gauge& g, bool force) {
    auto& dir = PropertyDirectory::instance();
    double swing = 0.0;
    if (g.def->driftAmplitude > 0 && g.def->driftPeriod > 0)
        swing =
            g.def->driftAmplitude * std::sin(2.0 * std::numbers::pi * time_ / g.def->driftPeriod);
    // Swing and noise shape only the published value, not g.pressure. The floor keeps the
    // logarithm defined if they push the product to zero or below.
    double p = std::max(g.pressure * (1.0 + swing) * (1.0 + noise(g.def->noise)), 1e-15);
    double value = g.def->logScale ? std::log10(p) : p;
    // With a strike time of 3 s, a gauge switched on at 10 reads 0.0 until 13. The shared gauge
    // value is set even while the gauge is off.
    bool striking = g.on && time_ - g.onSince < g.def->strikeTime;
    bool reading = g.on && !striking;
    dir.setGaugeValue(g.index, value);
    dir.publish(g.readback, reading ? gaugeRawFromPressure(g.def->kind, p, g.def->ionOffset) : 0.0,
                kNoIonMode);
    int category = reading ? 0 : striking ? kGaugeStatusMessage : kGaugeStatusOff;
    // The status goes out only when the category changes or the caller forces it, unlike the value
    // and readback above.
    if (force || category != g.category) {
        g.category = category;
        dir.publish(g.status, category);
        emit(Event::Gauge, g.def->symbol, value, reading ? "on" : striking ? "striking" : "off");
    }
}

// The order matters: writes come first so new settings shape this slice's targets, and readbacks
// precede gauges so an interlock on one of them is judged by its new value.
void SimulatedInstrument::stepOnce(double dt) {
    auto& dir = PropertyDirectory::instance();
    takeWrites();
    time_ += dt;
    int32_t ionMode = dir.ionMode();
    for (auto& r : readbacks_) {
        const PropertyDefinition& d = *r.def;
        if (r.setting) {
            double target = d.scale * rioPropertyGetLastTransferVal(r.setting) + d.offset;
            // Exact exponential approach, independent of how time is sliced: with a lag of 2 s and
            // dt of 1 s, k is about 0.393, so a state of 0 moves to 39.3 for a target of 100.
            double k = d.lag > 0 ? 1.0 - std::exp(-dt / d.lag) : 1.0;
            r.state += (target - r.state) * k;
        } else if (d.noise <= 0) {
            continue; // a fixed readback needs no new transfer
        }
        // Noise is added to the output, not to the state, so it does not accumulate. Limits apply
        // only when minimum is below maximum.
        double v = r.state + noise(d.noise);
        if (d.minimum < d.maximum)
            v = std::clamp(v, d.minimum, d.maximum);
        dir.publish(r.tag, v, d.ionModeSpecific ? ionMode : kNoIonMode);
        emit(Event::Readback, d.symbol, v);
    }
    for (auto& s : statuses_) {
        const PropertyDefinition& d = *s.def;
        if (d.sequence.empty() || d.period <= 0)
            continue;
        // A period far below the time would turn the step count into a number no integer
        // holds; fmod keeps the index exact at any size.
        double turns = std::floor(time_ / d.period);
        // With a period of 2 s and three entries, time 7 gives 3 turns and index 0, the first
        // entry again.
        size_t i = std::isfinite(turns) ? size_t(std::fmod(turns, double(d.sequence.size()))) : 0;
        double v = d.sequence[i];
        if (v != s.value) {
            s.value = v;
            dir.publish(s.tag, v);
            const char* msg = rioStatusPropertyGetMessage(s.tag);
            emit(Event::Status, d.symbol, v, msg ? msg : "");
        }
    }
    for (auto& g : gauges_) {
        // The chamber's pressure moves on a log scale, as a pump-down does, whether or not
        // its gauge is switched on.
        double k = g.def->timeConstant > 0 ? 1.0 - std::exp(-dt / g.def->timeConstant) : 1.0;
        // Halfway (k = 0.5) from 1e-2 to 1e-6 is 1e-4. Pressure and target must be positive for
        // the logarithms.
        double lp = std::log(g.pressure), lt = std::log(g.def->target);
        g.pressure = std::exp(lp + (lt - lp) * k);
        // A tripped gauge stays off until an enable command arrives, even if the interlock
        // recovers.
        if (g.on && !interlockHolds(g))
            switchGauge(g, false, "tripped");
        else
            publishGauge(g, false);
    }
}

void SimulatedInstrument::run(double seconds, const std::atomic<bool>* stop) {
    using clock = std::chrono::steady_clock;
    double tick;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tick = def_.tick;
    }
    auto begin = clock::now();
    auto next = begin;
    while (!(stop && stop->load())) {
        double elapsed = std::chrono::duration<double>(clock::now() - begin).count();
        if (seconds >= 0 && elapsed >= seconds)
            break;
        // Deadlines advance from the previous deadline, not from now, so sleep errors do not add
        // up and late steps are caught up.
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(tick));
        std::this_thread::sleep_until(next);
        step(tick);
    }
}

void SimulatedInstrument::startThread() {
    stopThread();
    // Cleared only after the old thread has been joined; otherwise that thread could miss its stop
    // request.
    stop_ = false;
    thread_ = std::thread([this] { run(-1.0, &stop_); });
}

// The loop tests the flag once per tick, so the join can wait for the current sleep and step.
void SimulatedInstrument::stopThread() {
    if (thread_.joinable()) {
        stop_ = true;
        thread_.join();
    }
}

} // namespace ionwright
