/*
 * Produces an artificial acquisition from an experiment's functions and stores it through the
 * experiment into a raw data file. The simulator keeps a clock in seconds and a cursor into the
 * function list; each publishNext call publishes at most one scan, preceded by an analog block at
 * the start of a cycle, and moves both on. The run loop must store what was published before it
 * asks for the next scan. The first publishing error is kept as text and ends the run, as does a
 * store the writer counts as failed.
 */
#include <ionwright/method/AcquisitionSimulator.h>

#include <ionwright/method/detail/ScanAreas.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ionwright {

// Any earlier data-file object is deleted first, so a repeated call does not leak it. The function
// is added to the file even when its description is incomplete, but the result is true only if
// both steps succeed.
bool SimulatedAcquisitionFunction::AddDataFileFunction(CGenDataFile* file) {
    if (!file)
        return false;
    delete m_pDataFileFunction;
    m_pDataFileFunction = new CGenDataFileFunction;
    bool described = ConfigureDataFileFunction(m_pDataFileFunction);
    return file->AddFunction(*m_pDataFileFunction) == 0 && described;
}

CAcquisitionFunction* SimulatedAcquisitionExperiment::CreateFunction(FunctionType type) {
    auto* function = new SimulatedAcquisitionFunction(GetParamFile(), false);
    function->SetFunctionType(type);
    return function;
}

// Function times are in minutes and the clock is in seconds, hence the factor 60. An explicit
// length wins; otherwise the run time is cut at the last window's end, so 2 minutes with a last
// end of 1.5 gives 90 s. A zero seed becomes 1 because the generator would stay at zero for ever.
AcquisitionSimulator::AcquisitionSimulator(CAcquisitionExperiment& experiment,
                                           const SimulationOptions& options)
    : experiment_(experiment), options_(options), state_(options.seed ? options.seed : 1) {
    double lastEnd = 0.0;
    for (int n = 1; n <= experiment.GetFunctionCount(); ++n)
        lastEnd = std::max(lastEnd, experiment.GetFunction(unsigned(n))->GetEndTime() * 60.0);
    if (options.seconds > 0.0)
        duration_ = options.seconds;
    else if (experiment.GetRunTime() > 0.0)
        duration_ = std::min(experiment.GetRunTime() * 60.0, lastEnd);
    else
        duration_ = lastEnd;
    for (int c = 1; c <= CAcquisitionExperiment::kAnalogChannels; ++c)
        if (experiment.GetAnalogChannelEnabled(c))
            ++analogChannels_;
    if (!publisher_.ok())
        error_ = publisher_.error();
}

uint32_t AcquisitionSimulator::random() {
    // xorshift32: reproducible data for a given seed.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// The window is half open: at the exact end time the function is already inactive, so one window
// can follow another without both claiming that instant.
bool AcquisitionSimulator::active(CAcquisitionFunction* f, double t) const {
    return f->GetStartTime() * 60.0 <= t && t < f->GetEndTime() * 60.0;
}

// False means either a normal end or an error, so callers must look at error() to tell them apart.
// Once an error is set, including one from construction, nothing more is published.
bool AcquisitionSimulator::publishNext() {
    analogPublished_ = false;
    if (!error_.empty())
        return false;
    const unsigned int count = unsigned(experiment_.GetFunctionCount());
    // At most: finish this cycle, start the next one, or jump to the next window.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (options_.scans > 0 && published_ >= options_.scans)
            return false;
        // Only the start of a scan is tested against the duration; the cycle time added afterwards
        // may carry the clock past it.
        if (time_ >= duration_ || count == 0)
            return false;
        for (unsigned int k = cursor_; k < count; ++k) {
            CAcquisitionFunction* f = experiment_.GetFunction(k + 1);
            if (!active(f, time_))
                continue;
            // The cursor stays 0 while inactive functions are skipped, so the analog block still
            // goes out once per cycle even when the first function is not active.
            if (cursor_ == 0 && analogChannels_ > 0) {
                if (!publishAnalog(time_))
                    return false;
                analogPublished_ = true;
            }
            if (!publishScan(k + 1, f, time_))
                return false;
            cursor_ = k + 1;
            lastFunction_ = k + 1;
            lastScanTime_ = time_;
            ++published_;
            // A cycle never stands still, whatever the timing says.
            time_ += std::max(f->GetCycleTime(), 0.001);
            return true;
        }
        bool any = false;
        // This looks at all functions, not just those after the cursor: one already served in this
        // cycle may still be active, and then the next cycle must start without a time jump.
        for (unsigned int k = 0; k < count && !any; ++k)
            any = active(experiment_.GetFunction(k + 1), time_);
        if (!any) {
            // Starting from the duration ends the run when no later window exists. With windows of
            // 0 to 1 and 3 to 4 minutes, a clock at 60 s jumps to 180 s.
            double next = duration_;
            for (unsigned int k = 0; k < count; ++k) {
                double start = experiment_.GetFunction(k + 1)->GetStartTime() * 60.0;
                if (start > time_)
                    next = std::min(next, start);
            }
            time_ = next;
        }
        cursor_ = 0;
    }
    return false;
}

bool AcquisitionSimulator::publishScan(unsigned int n, CAcquisitionFunction* f, double t) {
    const double low = f->GetStartMass();
    const double high = std::max(f->GetEndMass(), low);
    // Without a requested count there is one point per two mass units, between 1 and 500: a range
    // of 100 to 1000 gives 450. The interface's own limit then applies to either choice.
    int points =
        options_.points > 0 ? options_.points : std::clamp(int((high - low) / 2.0), 1, 500);
    points = std::min<int>(points, int(acqMaxPoints()));
    masses_.resize(size_t(points));
    altMasses_.resize(size_t(points));
    intensities_.resize(size_t(points));
    extra_.resize(size_t(points));
    const double step = (high - low) / points;
    for (size_t i = 0; i < size_t(points); ++i) {
        // The jitter stays below a tenth of a step, so each mass lies between 0.45 and 0.55 of its
        // own step. Masses therefore keep ascending and stay inside the range; with a step of 2
        // from 100, the first falls between 100.9 and 101.1.
        double jitter = double(random() % 1000) / 1000.0 * 0.1 * step;
        masses_[i] = low + (double(i) + 0.45) * step + jitter;
        altMasses_[i] = masses_[i] + 0.0005;
        intensities_[i] = float(100 + random() % 100000);
        extra_[i] = float(random() % 64) / 8.0f;
    }
    flags_.resize(4);
    for (auto& b : flags_)
        b = uint8_t(random());

    AcqScanRecord record{};
    record.dTime = t;
    record.nScanNumber = int32_t(published_ + 1);
    record.dLowerMass = low;
    record.dUpperMass = high;
    record.nFunction = n;
    record.byFlagBits = uint8_t(published_ & 0x0F);
    // Format 0 leaves the kind fields at zero, and so does any function that is not a
    // SimulatedAcquisitionFunction.
    int format = 0;
    if (auto* sim = dynamic_cast<SimulatedAcquisitionFunction*>(f))
        format = sim->GetDataFormat();
    if (format == 1) {
        record.nScanKind = 1;
        record.nSubKind = 1;
    } else if (format == 2) {
        record.nScanKind = 2;
        record.byMCA = 1;
    }
    // The total is summed from the very intensities being published, so record and points agree.
    double sum = 0.0;
    for (float v : intensities_)
        sum += v;
    record.dTic = sum;

    const AcqArray arrays[4] = {
        {masses_.data(), 8, uint32_t(points)},
        {intensities_.data(), 4, uint32_t(points)},
        {extra_.data(), 4, uint32_t(points)},
        {altMasses_.data(), 8, uint32_t(points)},
    };
    if (!publisher_.PublishScan(record, points, low, high, arrays, flags_)) {
        error_ = "the acquisition interface share refused a scan: " + publisher_.error();
        return false;
    }
    return true;
}

bool AcquisitionSimulator::publishAnalog(double t) {
    const int samples = std::max(options_.analogSamples, 1);
    const int channels = analogChannels_;
    // Counted in 4-byte words, of which the time takes the first two. Two channels and three
    // samples make 9 words: two of time, six readings and one left at zero. The bound in the inner
    // loop keeps readings inside the block.
    const size_t words = size_t(channels + 1) * size_t(samples);
    analog_.assign(words, 0);
    // The block leads with its time in minutes; the readings follow sample by sample.
    double minutes = t / 60.0;
    if (words * 4 >= sizeof minutes)
        std::memcpy(analog_.data(), &minutes, sizeof minutes);
    size_t at = 2;
    for (int s = 0; s < samples; ++s)
        for (int c = 0; c < channels && at < words; ++c, ++at) {
            // Each channel swings by 2 around its own level, 10 for the first and 20 for the
            // second, which keeps the traces apart.
            float reading = float(c + 1) * 10.0f + float(std::sin(t / 10.0 + s)) * 2.0f;
            std::memcpy(&analog_[at], &reading, 4);
        }
    AcqDataHeader header{};
    header.nSamples = samples;
    header.nChannels = channels;
    header.nSampleInterval = 100;
    if (!publisher_.PublishAnalog(header, analog_.data(), uint32_t(words * 4))) {
        error_ = "the acquisition interface share refused an analog block: " + publisher_.error();
        return false;
    }
    return true;
}

bool runSimulatedAcquisition(CAcquisitionExperiment& experiment, CGenDataFile& writer,
                             const SimulationOptions& options, SimulationResult& result,
                             std::string& error, const std::function<void(double)>& progress) {
    result = SimulationResult();
    if (!writer.IsOpen()) {
        error = "the raw data file is not open";
        return false;
    }
    // A failed configuration is only recorded in the result; the run still goes on.
    result.configured = experiment.ConfigureDataFile(&writer, options.sample, options.lockMass);
    AcquisitionSimulator simulator(experiment, options);
    // The stores say nothing of their own: the writer counts what it could not store. A run
    // goes on no further than its file can follow.
    auto storeFailed = [&] {
        if (writer.GetFailedStoreCount() == 0)
            return false;
        error = "the raw data file could not be written after " +
                std::to_string(writer.GetScanCount()) + " scans: " + writer.GetLastErrorText();
        return true;
    };
    while (simulator.publishNext()) {
        // The analog block is stored before the scan, in the order they were published. Counters
        // rise only after the writer reports no failure, so on an early return the result holds
        // just what was stored.
        if (simulator.analogPublished()) {
            experiment.StoreAnalogScan(&writer);
            if (storeFailed())
                return false;
            ++result.analogBlocks;
        }
        experiment.StoreScan(&writer);
        if (storeFailed())
            return false;
        ++result.scans;
        ++result.perFunction[simulator.lastFunction()];
        result.seconds = simulator.lastScanTime();
        if (progress) {
            // Progress follows whichever limit is nearer. At 60 s of 600 s with 50 of 100 scans
            // done it reports 0.5; the cap covers a clock that has run past the duration.
            double done = simulator.duration() > 0 ? simulator.time() / simulator.duration() : 1.0;
            if (options.scans > 0)
                done = std::max(done, double(result.scans) / double(options.scans));
            progress(std::min(done, 1.0));
        }
    }
    // Flushing comes before the simulator's error is examined, so scans stored ahead of a
    // publishing failure are flushed too.
    experiment.FlushData(&writer);
    if (storeFailed())
        return false;
    if (!simulator.error().empty()) {
        error = simulator.error();
        return false;
    }
    if (progress)
        progress(1.0);
    return true;
}

} // namespace ionwright
