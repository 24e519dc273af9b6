#pragma once
// The property directory of the instrument property service: every setting, readback, status
// and command of the instrument by symbol, with its live value.
//
// The directory is process-wide and is loaded from an instrument definition (or, on first use,
// from the file named by IONWRIGHT_INSTRUMENT). Values live in shared memory under the
// instrument's name, so every process that loads the same definition sees the same values and
// the writes of the others.
#include <ionwright/outside/property/InstrumentDefinition.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Opaque property handle; null means the property does not exist.
struct RIOPropertyTag;

RIOPropertyTag* getPropertyHandleFromSymbol(const char* symbol);
// The latest readback, status code or last written setting (0.0 for a null handle).
double rioPropertyGetLastTransferVal(RIOPropertyTag* handle);
// Fills both limits; 0 (both 0.0) for a null handle.
int rioPropertyGetLimits(RIOPropertyTag* handle, double* minimum, double* maximum);
int rioPropertyGetLimits(RIOPropertyTag* handle, double& minimum, double& maximum);
int rioPropertyGetInstanceId(RIOPropertyTag* handle);
// The display name ("" for a null handle); valid while the directory stays loaded.
const char* rioPropertyGetInstanceName(RIOPropertyTag* handle);
int rioPropertyIsSetting(RIOPropertyTag* handle);
int rioPropertyIsReadback(RIOPropertyTag* handle);
int rioPropertyIsStatus(RIOPropertyTag* handle);
int rioPropertyIsCommand(RIOPropertyTag* handle);
// The text for the status's current value, or null when it has none.
const char* rioStatusPropertyGetMessage(RIOPropertyTag* handle);
// 1 and the instance number for a known property or gauge symbol, else 0.
int iniFileGetInstanceIdFromSymbol(const char* symbol, int* instanceId);
int iniFileGetInstanceIdFromSymbol(const char* symbol, int& instanceId);

namespace ionwright {

// One write made through an instrument control client, as the instrument received it.
struct WriteRecord {
    enum Kind : uint32_t { Setting = 1, Polarity = 2, IonModeSetting = 3, Command = 4 };
    uint64_t sequence = 0; // running number of the write
    Kind kind = Setting;
    std::string symbol;
    int32_t instanceId = 0;
    int32_t ionMode = -1;  // ion-mode writes only
    int32_t relation = -1; // PolarityRelation of polarity and ion-mode writes
    double requested = 0.0;
    double applied = 0.0; // after the polarity relation and the limits
    int64_t timeUs = 0;   // microseconds since the epoch
    int32_t pid = 0;      // the writing process
};

class PropertyDirectory {
public:
    static PropertyDirectory& instance();

    // Loads the definition and attaches its shared values. A block left by another definition
    // of the same name is an error, unless `fresh`, which always starts from the definition's
    // values (the instrument side does this).
    bool load(const InstrumentDefinition& def, std::string& error, bool fresh = false);
    bool loadFile(const std::string& path, std::string& error, bool fresh = false);
    // Forgets the definition; handles given out before read as missing properties.
    void clear();
    bool loaded() const;
    InstrumentDefinition definition() const;

    RIOPropertyTag* find(const std::string& symbol);
    RIOPropertyTag* findInstance(int32_t instanceId);
    std::vector<RIOPropertyTag*> properties();
    const PropertyDefinition* definitionOf(const RIOPropertyTag* handle) const;

    // The instrument side: publishes a new transfer of a value (a readback with the ion mode
    // it belongs to, a status, a setting the instrument changed itself).
    bool publish(RIOPropertyTag* handle, double value, int32_t ionMode = kNoIonMode);
    // The client side: stores a setting or command write and queues it for the instrument.
    bool write(RIOPropertyTag* handle, WriteRecord::Kind kind, double requested, double applied,
               int32_t ionMode, int32_t relation, bool storeValue);
    // Writes queued since `next` (the running number to read from; advanced). `lost` counts
    // writes that were overwritten before they were read.
    std::vector<WriteRecord> takeWrites(uint64_t& next, uint64_t& lost);
    uint64_t writeCount() const;

    int32_t ionMode() const; // the instrument's current ion mode
    void setIonMode(int32_t mode);
    int32_t polarity() const; // 1 positive, 0 negative
    void setPolarity(int32_t polarity);

    // Change tracking for monitor clients: a counter that moves on every transfer, one
    // sequence per property, and a wait for the counter to move.
    uint32_t changeCounter() const;
    uint32_t sequenceOf(const RIOPropertyTag* handle) const;
    int32_t ionModeOf(const RIOPropertyTag* handle) const;
    void waitForChange(uint32_t seen, int timeoutMs) const;

    // Gauge values (mbar, or log10 mbar for log-scale gauges), shared like the properties.
    bool setGaugeValue(int gaugeIndex, double value);
    double gaugeValue(int gaugeIndex) const;

    // Removes the shared values of the loaded instrument (tests, a clean shutdown).
    void removeShared();

    struct Impl;
    Impl& impl() { return *impl_; } // for the service's own parts

private:
    PropertyDirectory();
    std::unique_ptr<Impl> impl_;
};

} // namespace ionwright
