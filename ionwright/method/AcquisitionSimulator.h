#pragma once
// A simulated run: plays the acquisition system (publishes scans that follow each function's
// mass range, time window, timing and scan kind, with analog blocks, into the acquisition
// interface share) and the host (describes the method in a raw data file and stores every
// scan through the experiment). For the command line, the demonstration, tests and benchmarks.
#include <ionwright/method/AcquisitionExperiment.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ionwright {

// What a host's function class does: describes itself in the raw data file.
class SimulatedAcquisitionFunction : public CAcquisitionFunction {
public:
    SimulatedAcquisitionFunction(CParameterFile* file, bool hardDefaults)
        : CAcquisitionFunction(file, hardDefaults) {}
    bool AddDataFileFunction(CGenDataFile* file) override;
    // Data format 0 scans arrive as kind 0, format 1 as kind 1 sub-kind 1 (profile), format 2
    // as multichannel-analyser scans, summed scansToSum at a time.
    DataFormat GetDataFormat() const { return m_DataFormat; }
    void SetDataFormat(DataFormat format) { m_DataFormat = format; }
    uint32_t GetScansToSum() const { return m_nScansToSum; }
    void SetScansToSum(uint32_t n) { m_nScansToSum = n; }
};

// An experiment of simulated functions, with the data-file settings a host's experiment fills.
class SimulatedAcquisitionExperiment : public CAcquisitionExperiment {
public:
    CAcquisitionFunction* CreateFunction(FunctionType type) override;
    void SetTimeOffset(float minutes) { m_fTimeOffset = minutes; }
    void SetExtraStatistics(int on, float first, float second) {
        m_nExtraStatistics = on;
        m_fExtraStatistic1 = first;
        m_fExtraStatistic2 = second;
    }
    void AddListValue(DWORD value) { m_ValueList.Add(value); }
};

struct SimulationOptions {
    double seconds = 0.0;  // length of the run; 0: the method's run time (or its last function)
    long long scans = 0;   // stop after this many scans; 0: no limit
    int points = 0;        // points per scan; 0: from the mass range, 1 to 500
    int analogSamples = 2; // samples per analog block, one block per cycle
    bool lockMass = false; // passed to ConfigureDataFile
    int sample = 1;        // passed to ConfigureDataFile
    uint32_t seed = 1;
};

struct SimulationResult {
    long long scans = 0;
    long long analogBlocks = 0;
    double seconds = 0.0; // time of the last scan, from the start of the run
    std::map<unsigned int, long long> perFunction;
    bool configured = false; // what ConfigureDataFile returned
};

// The acquisition system's side.
class AcquisitionSimulator {
public:
    AcquisitionSimulator(CAcquisitionExperiment& experiment, const SimulationOptions& options);

    // Publishes the next scan (and an analog block at the start of each cycle); false when the
    // run is over or the share refused the scan (see error()).
    bool publishNext();
    bool analogPublished() const { return analogPublished_; }
    unsigned int lastFunction() const { return lastFunction_; }
    double time() const { return time_; }
    // Seconds of the last scan published.
    double lastScanTime() const { return lastScanTime_; }
    double duration() const { return duration_; }
    long long published() const { return published_; }
    const std::string& error() const { return error_; }

private:
    bool active(CAcquisitionFunction* f, double t) const;
    bool publishScan(unsigned int n, CAcquisitionFunction* f, double t);
    bool publishAnalog(double t);
    uint32_t random();

    CAcquisitionExperiment& experiment_;
    SimulationOptions options_;
    AcquisitionPublisher publisher_;
    double duration_ = 0.0;
    double time_ = 0.0;
    double lastScanTime_ = 0.0;
    unsigned int cursor_ = 0; // next function of the current cycle, 0-based
    long long published_ = 0;
    unsigned int lastFunction_ = 0;
    bool analogPublished_ = false;
    int analogChannels_ = 0;
    uint32_t state_;
    std::string error_;
    std::vector<double> masses_, altMasses_;
    std::vector<float> intensities_, extra_;
    std::vector<uint8_t> flags_;
    std::vector<uint32_t> analog_;
};

// The host's side around the simulator: ConfigureDataFile, then StoreScan for each scan and
// StoreAnalogScan for each analog block, FlushData at the end. The writer must be open. The
// progress callback receives the fraction of the run done. False (with error) when the share
// could not be used, or at the first scan or analog block the writer could not store (the
// error says how many scans reached the file).
bool runSimulatedAcquisition(CAcquisitionExperiment& experiment, CGenDataFile& writer,
                             const SimulationOptions& options, SimulationResult& result,
                             std::string& error, const std::function<void(double)>& progress = {});

} // namespace ionwright
