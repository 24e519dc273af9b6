// ionwright acquire METHOD --out FILE.raw: a simulated run of a method into a raw data file.
#include "Command.h"

#include <ionwright/method/AcquisitionSimulator.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using namespace ionwright::cli;

// Turns the command's option words into SimulationOptions, runs the simulation and writes it to
// the raw file. The parser has already sorted the words when acquire gets them; number and count
// then check the text of each numeric option. The method is read next, and the output file is
// opened only after that, so a bad option or an unreadable method leaves the output file
// untouched. During the run a callback feeds ProgressBar on standard error, while the closing
// summary goes to standard output. Bad option values return status 2, later failures 1.
bool number(const std::string& text, double& v) {
    errno = 0;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so *end == 0 means the whole text was
    // read: "12.5" passes, "12x" stops at the x and fails. errno catches overflow such as "1e999";
    // isfinite catches "inf" and "nan", which strtod accepts without an error.
    return !text.empty() && errno == 0 && end && *end == 0 && std::isfinite(v) && v > 0;
}

bool count(const std::string& text, long long& v, long long max) {
    errno = 0;
    char* end = nullptr;
    v = std::strtoll(text.c_str(), &end, 10);
    // Base 10 only, so "1e3" stops at the e and is refused. With max 8, "8" passes while "0" and
    // "9" fail; a number too large for long long sets errno.
    return !text.empty() && errno == 0 && end && *end == 0 && v > 0 && v <= max;
}

// A bar on the terminal, redrawn when it moves by a percent.
class ProgressBar {
public:
    explicit ProgressBar(bool on) : on_(on) {}
    void show(double fraction, long long scans) {
        if (!on_)
            return;
        // Cut, not rounded: a fraction of 0.259 gives 25, so 100 shows only once the fraction
        // reaches 1.
        int percent = int(fraction * 100.0);
        if (percent == last_)
            return;
        last_ = percent;
        const int width = 40;
        // Multiplied before dividing, since 25 / 100 would be 0 in integers; 25 percent fills 1000
        // / 100 = 10 of the 40 places.
        int filled = percent * width / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%  %lld scans", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(width - filled), ' ').c_str(), percent, scans);
        std::fflush(stderr);
    }
    // The bar's line has no newline of its own, so one is added before other output follows, but
    // only if a bar was drawn at all.
    void done() {
        if (on_ && last_ >= 0)
            std::fputs("\n", stderr);
    }

private:
    bool on_;
    // -1 equals no percentage shown, so the first call draws even at 0 percent.
    int last_ = -1;
};

int acquire(const Parsed& p) {
    const std::string out = p.value("--out"), seconds = p.value("--seconds"),
                      scans = p.value("--scans"), sample = p.value("--sample"),
                      points = p.value("--points");
    const bool haveSeconds = p.has("--seconds"), haveScans = p.has("--scans");
    const bool haveSample = p.has("--sample"), havePoints = p.has("--points");
    const bool lockMass = p.has("--lock-mass"), force = p.has("--force");
    const bool keepShare = p.has("--keep-share");
    // The parser makes sure --out is there, but "--out=" gets through with an empty value.
    if (out.empty())
        return fail("--out takes a file name", 2);
    const Args& args = p.args;

    ionwright::SimulationOptions options;
    options.lockMass = lockMass;
    long long n = 0;
    if (haveSeconds && !number(seconds, options.seconds))
        return fail("--seconds takes a positive number", 2);
    if (haveScans) {
        if (!count(scans, n, 1000000000LL))
            return fail("--scans takes a positive count", 2);
        options.scans = n;
    }
    if (haveSample) {
        if (!count(sample, n, 8))
            return fail("--sample takes a sample from 1 to 8", 2);
        options.sample = int(n);
    }
    if (havePoints) {
        if (!count(points, n, ionwright::acqMaxPoints()))
            return fail(
                "--points takes a count from 1 to " + std::to_string(ionwright::acqMaxPoints()), 2);
        options.points = int(n);
    }

    ionwright::SimulatedAcquisitionExperiment experiment;
    CString path(args[0]);
    try {
        if (experiment.Read(path) != 1)
            return fail(args[0] + ": not a readable method");
    } catch (const std::exception& e) {
        return fail(args[0] + ": not a readable method: " + e.what());
    }

    CGenDataFile writer;
    if (writer.Open(out.c_str(), force) != CGenDataFile::Success) {
        std::string why = writer.GetLastErrorText();
        if (writer.Open(out.c_str(), force) == CGenDataFile::ErrorExists || !force)
            why += " (--force replaces it)";
        return fail(why);
    }

    // No bar when standard error is redirected, so a log gets no carriage returns.
    ProgressBar bar(isatty(STDERR_FILENO) == 1);
    ionwright::SimulationResult result;
    std::string error;
    // The share this run makes (megabytes of shared memory) goes with it; one that was there
    // before belongs to whoever made it.
    const bool shareWasThere = ionwright::acquisitionShareExists();
    // The callback holds result by reference and reads result.scans anew at each call, so the bar
    // shows whatever count the run has stored by then.
    bool ok = ionwright::runSimulatedAcquisition(
        experiment, writer, options, result, error,
        [&](double fraction) { bar.show(fraction, result.scans); });
    bar.done();
    if (!shareWasThere && !keepShare)
        ionwright::removeAcquisitionShare();
    // Closed before ok is looked at, so the file is closed after a failed run too. The run's own
    // error is reported ahead of one from closing.
    int closed = writer.Close();
    if (!ok)
        return fail(error);
    if (closed != CGenDataFile::Success)
        return fail(writer.GetLastErrorText());

    std::cout << "acquired " << result.scans << " scans";
    if (!result.perFunction.empty()) {
        std::cout << " (";
        bool firstEntry = true;
        for (const auto& [function, k] : result.perFunction) {
            std::cout << (firstEntry ? "" : ", ") << "function " << function << ": " << k;
            firstEntry = false;
        }
        std::cout << ")";
    }
    std::cout << " and " << result.analogBlocks << " analog blocks into " << writer.GetPath()
              << ", the last at " << result.seconds << " s\n";
    // A note only: the scans were written, so the status stays 0.
    if (!result.configured)
        std::cout << "note: not every function could be described in the raw data file\n";
    return 0;
}

const Register reg{{
    .name = "acquire",
    .args = {{"METHOD"}},
    .options = {{"--out", "FILE.raw", "the raw data file to write", false, true},
                {"--seconds", "S", "the run lasts S seconds (default: the method's run time)"},
                {"--scans", "N", "the run lasts N scans"},
                {"--lock-mass", "", "a lock-mass run, as ConfigureDataFile is told"},
                {"--sample", "N", "the sample, 1 to 8 (default 1)"},
                {"--points", "N", "points per scan (default: one per 2 Da)"},
                {"--force", "", "replace FILE.raw when it is there"},
                {"--keep-share", "", "leave the acquisition share made for the run"}},
    .exclusive = {{"--seconds", "--scans"}},
    .help = "a simulated run into a raw file",
    .run = acquire,
}};

} // namespace
