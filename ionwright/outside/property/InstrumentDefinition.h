#pragma once
// What an instrument offers the property service: its settings, readbacks, statuses, commands
// and vacuum gauges, with how a simulator drives them. Read from a definition file (see
// docs/simulated-instrument.md) or built in code.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ionwright {

enum class PropertyKind { Setting, Readback, Status, Command };
const char* propertyKindName(PropertyKind kind);

// Ion mode tag of readbacks that belong to no ion mode.
constexpr int kNoIonMode = 16;

struct PropertyDefinition {
    std::string symbol;
    PropertyKind kind = PropertyKind::Setting;
    int32_t instanceId = 0;
    std::string displayName;
    double minimum = 0.0;
    double maximum = 0.0;
    double value = 0.0; // starting value
    // Status texts by status value; a text may end in comma-separated integers.
    std::map<int, std::string> messages;

    // Readbacks: follow a setting as scale x setting + offset, with a first-order lag (seconds)
    // and noise (standard deviation, in the readback's units).
    std::string follows;
    double scale = 1.0;
    double offset = 0.0;
    double lag = 0.0;
    double noise = 0.0;
    bool ionModeSpecific = true; // tagged with the instrument's ion mode, else kNoIonMode

    // Statuses: values visited in turn, one every `period` seconds.
    std::vector<double> sequence;
    double period = 0.0;

    // Commands: properties set when the command is written (symbol, value).
    std::vector<std::pair<std::string, double>> sets;
};

enum class GaugeKind {
    Penning,
    Pirani,
    PiraniM,
    RelayPirani,
    Ion,
    Pressure,
    RelayIon,         // 10^(0.024 v - offset)
    ExpChamberPirani, // counts of a 10-bit converter: v / 1024 x 12.363 mbar
    CalderPirani,     // 10^(v - 6)
};
const char* gaugeKindName(GaugeKind kind);

struct GaugeDefinition {
    std::string symbol;
    int32_t instanceId = 0;
    std::string displayName;
    GaugeKind kind = GaugeKind::Pressure;
    std::string readback; // readback property carrying the raw reading
    std::string status;   // status property carrying the status category
    double minimum = 0.0; // in the gauge's value units (log10 mbar when logScale)
    double maximum = 0.0;
    bool logScale = false;
    int tripLevels = 0;
    double gaugeTrip = 0.0;
    double processTrip = 0.0;
    std::string gaugeTripSetting; // setting properties that make the levels adjustable
    std::string processTripSetting;
    // Simulation: pressure in mbar moving toward `target` with a time constant, relative
    // noise; a switchable gauge starts off and follows its enable and disable commands.
    double pressure = 1000.0;
    double target = 1000.0;
    double timeConstant = 10.0;
    double noise = 0.0;
    double ionOffset = 0.0; // the ion gauge's offset
    std::string enableCommand;
    std::string disableCommand;
    // A switched-on gauge strikes for this long (status category 4, its status text) before
    // it reads.
    double strikeTime = 0.0;
    // The controller keeps the gauge off while this readback is outside [low, high] (another
    // gauge's reading, typically), and switches it off when the reading leaves the range.
    std::string interlock;
    double interlockLow = 0.0;
    double interlockHigh = 0.0;
    // A slow relative swing of the pressure (amplitude, period in seconds) on top of the noise,
    // so that a live window visibly moves once the chamber has pumped down.
    double driftAmplitude = 0.0;
    double driftPeriod = 0.0;
};

struct InstrumentDefinition {
    std::string name = "Simulated";
    int ionMode = 0;   // ion mode of the instrument's readbacks
    int polarity = 1;  // 1 positive, 0 negative
    double tick = 0.1; // seconds between simulator steps
    uint32_t seed = 1;
    std::vector<PropertyDefinition> properties;
    std::vector<GaugeDefinition> gauges;

    const PropertyDefinition* find(const std::string& symbol) const;
    // A stable digest of what the property service shares between processes.
    uint64_t digest() const;
};

// Parses definition text; false with "line N: reason" in `error` for anything wrong.
bool parseInstrumentDefinition(const std::string& text, InstrumentDefinition& out,
                               std::string& error);
// Reads a definition file (through the path mapping).
bool loadInstrumentDefinition(const std::string& path, InstrumentDefinition& out,
                              std::string& error);
// Checks references, ids and limits across the whole definition.
bool validateInstrumentDefinition(const InstrumentDefinition& def, std::string& error);

// The raw reading a gauge of the kind shows at a pressure (mbar), and back.
double gaugeRawFromPressure(GaugeKind kind, double pressure, double ionOffset = 0.0);
double gaugePressureFromRaw(GaugeKind kind, double raw, double ionOffset = 0.0);

} // namespace ionwright
