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

const char* kUsage = "usage: ionwright acquire METHOD --out FILE.raw [--seconds S | --scans N] "
                     "[--lock-mass] [--sample N] [--points N] [--force] [--keep-share]";

// The whole text must be one finite number above zero. "5s" stops at the s, "1e999" sets errno,
// "inf" fails isfinite and empty text is refused by itself. v is overwritten even when the result
// is false.
bool number(const std::string& text, double& v) {
    errno = 0;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return !text.empty() && errno == 0 && end && *end == 0 && std::isfinite(v) && v > 0;
}

// Accepts whole decimal numbers from 1 to max. The bound also lets callers narrow the value to int
// where max fits in one.
bool count(const std::string& text, long long& v, long long max) {
    errno = 0;
    char* end = nullptr;
    v = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && errno == 0 && end && *end == 0 && v > 0 && v <= max;
}

// A bar on the terminal, redrawn when it moves by a percent.
class ProgressBar {
public:
    explicit ProgressBar(bool on) : on_(on) {}
    // fraction must stay within 0 to 1, since a larger one would make the count of blanks negative
    // before it is turned into a size.
    void show(double fraction, long long scans) {
        if (!on_)
            return;
        int percent = int(fraction * 100.0);
        if (percent == last_)
            return;
        last_ = percent;
        const int width = 40;
        // Rounds down: 37 percent gives 37 * 40 / 100 = 14 marks and 26 blanks.
        int filled = percent * width / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%  %lld scans", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(width - filled), ' ').c_str(), percent, scans);
        std::fflush(stderr);
    }
    // The bar leaves the cursor on its own line. The newline is written only if something was
    // drawn, so a silent run adds no blank line.
    void done() {
        if (on_ && last_ >= 0)
            std::fputs("\n", stderr);
    }

private:
    bool on_;
    // Starts at -1 so that 0 percent counts as a change and is drawn.
    int last_ = -1;
};

int acquire(const Args& input) {
    // takeOption and takeFlag remove the words they find, so they need a copy that can change.
    Args args = input;
    std::string out, seconds, scans, sample, points;
    bool haveOut = takeOption(args, "--out", out);
    bool haveSeconds = takeOption(args, "--seconds", seconds);
    bool haveScans = takeOption(args, "--scans", scans);
    bool haveSample = takeOption(args, "--sample", sample);
    bool havePoints = takeOption(args, "--points", points);
    bool lockMass = takeFlag(args, "--lock-mass");
    bool force = takeFlag(args, "--force");
    bool keepShare = takeFlag(args, "--keep-share");
    // With the known options taken out, just the method may remain. A mistyped option is left in
    // args and so leads to the usage text.
    if (args.size() != 1 || !haveOut || out.empty() || (haveSeconds && haveScans))
        return fail(kUsage, 2);

    // Fields without an option on the command line keep the defaults of SimulationOptions.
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
        // The limit comes from acqMaxPoints, for the check and the message alike, so the two
        // cannot drift apart.
        if (!count(points, n, ionwright::acqMaxPoints()))
            return fail(
                "--points takes a count from 1 to " + std::to_string(ionwright::acqMaxPoints()), 2);
        options.points = int(n);
    }

    ionwright::SimulatedAcquisitionExperiment experiment;
    CString path(args[0]);
    // A bad method can show itself as a result other than 1 or as an exception; both end here,
    // before the output file is opened.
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

    // Without a terminal on standard error the bar stays off, so a log gets no carriage returns or
    // repeated bars.
    ProgressBar bar(isatty(STDERR_FILENO) == 1);
    ionwright::SimulationResult result;
    std::string error;
    // The share this run makes (megabytes of shared memory) goes with it; one that was there
    // before belongs to whoever made it.
    const bool shareWasThere = ionwright::acquisitionShareExists();
    // The progress callback reads result.scans while the run is still using result, so both must
    // refer to the same object.
    bool ok = ionwright::runSimulatedAcquisition(
        experiment, writer, options, result, error,
        [&](double fraction) { bar.show(fraction, result.scans); });
    // Ends the bar's line first, so that a message from fail starts on a line of its own.
    bar.done();
    if (!shareWasThere && !keepShare)
        ionwright::removeAcquisitionShare();
    // Closes the writer before looking at ok, so a failed run closes its file too. If both went
    // wrong, the error of the run is the one reported.
    int closed = writer.Close();
    if (!ok)
        return fail(error);
    if (closed != CGenDataFile::Success)
        return fail(writer.GetLastErrorText());

    std::cout << "acquired " << result.scans << " scans";
    if (!result.perFunction.empty()) {
        std::cout << " (";
        bool firstEntry = true;
        // Builds a list such as "(function 1: 10, function 2: 5)"; the brackets are left out when
        // there are no entries.
        for (const auto& [function, k] : result.perFunction) {
            std::cout << (firstEntry ? "" : ", ") << "function " << function << ": " << k;
            firstEntry = false;
        }
        std::cout << ")";
    }
    std::cout << " and " << result.analogBlocks << " analog blocks into " << writer.GetPath()
              << ", the last at " << result.seconds << " s\n";
    // This is just a note: the scans were written, and the exit status remains 0.
    if (!result.configured)
        std::cout << "note: not every function could be described in the raw data file\n";
    return 0;
}

// A namespace-scope object, so its constructor hands the command over during start-up without any
// call from main.
const Register reg({"acquire",
                    "  acquire METHOD --out FILE.raw [--seconds S | --scans N] [--lock-mass]\n"
                    "          [--sample N] [--points N] [--force] [--keep-share]\n"
                    "                         a simulated run into a raw file",
                    acquire});

} // namespace
