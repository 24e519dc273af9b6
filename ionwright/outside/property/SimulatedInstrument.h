#pragma once
// A simulated instrument on the property service: loads a definition as the instrument side,
// then makes readbacks follow their settings with a lag and noise, moves gauge pressures and
// statuses, plays status sequences, carries out commands and records every remote write.
// Clients in this or any other process see it through the property directory.
#include <ionwright/outside/property/PropertyDirectory.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ionwright {

class SimulatedInstrument {
public:
    struct Event {
        enum Kind { Write, Setting, Readback, Status, Gauge } kind;
        std::string symbol;
        double value = 0.0;
        std::string text;  // status message, gauge state, write details
        double time = 0.0; // simulated seconds since the start
    };

    SimulatedInstrument();
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    // Takes over the definition's shared values, starting from the definition (any block left
    // by an earlier run is replaced), and publishes every starting value.
    bool start(const InstrumentDefinition& def, std::string& error);
    bool startFile(const std::string& path, std::string& error);

    // Advances simulated time by `seconds`, in steps of the definition's tick at most.
    void step(double seconds);
    // Runs in real time for `seconds` (forever when negative) or until `stop` is set.
    void run(double seconds, const std::atomic<bool>* stop = nullptr);
    // Runs in real time on a thread of its own until stopThread.
    void startThread();
    void stopThread();

    double time() const;
    std::vector<WriteRecord> writes() const;
    uint64_t lostWrites() const;
    // Called on the simulating thread for every write taken and every change made; the handler
    // must not call back into the simulator.
    void setEventHandler(std::function<void(const Event&)> handler);
    const InstrumentDefinition& definition() const { return def_; }

private:
    struct Readback {
        RIOPropertyTag* tag;
        RIOPropertyTag* setting;
        const PropertyDefinition* def;
        double state;
    };
    struct Status {
        RIOPropertyTag* tag;
        const PropertyDefinition* def;
        double value;
    };
    struct Gauge {
        const GaugeDefinition* def;
        int index;
        RIOPropertyTag* readback;
        RIOPropertyTag* status;
        double pressure;
        bool on;
        int category;
        double onSince;            // simulated time the gauge was switched on
        RIOPropertyTag* interlock; // readback that must be in range while the gauge runs
    };

    void stepOnce(double dt);
    void takeWrites();
    void emit(Event::Kind kind, const std::string& symbol, double value, std::string text = {});
    double noise(double sd);
    void publishGauge(Gauge& g, bool force);
    bool interlockHolds(const Gauge& g) const;
    void switchGauge(Gauge& g, bool on, const char* why);

    mutable std::mutex mutex_;
    InstrumentDefinition def_;
    std::vector<Readback> readbacks_;
    std::vector<Status> statuses_;
    std::vector<Gauge> gauges_;
    std::vector<WriteRecord> writes_;
    uint64_t next_ = 0;
    uint64_t lost_ = 0;
    double time_ = 0.0;
    std::mt19937 rng_;
    std::function<void(const Event&)> handler_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool started_ = false;
};

} // namespace ionwright
