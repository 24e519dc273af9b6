// ionwright raw show FILE.raw: the header, functions, analog channels and a scan summary.
#include "Command.h"

#include <ionwright/outside/rawdata/RawDataReader.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

using namespace ionwright::cli;

// `format` must hold exactly one conversion for a double: 1.5 gives "1.5" with the default and
// "1.5000" with "%.4f". Building a string leaves the number format of std::cout unchanged.
std::string number(double v, const char* format = "%g") {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Prints while it reads: first what open() has gathered, then one pass over the scans and another
// over the analog scans. A read error in a pass therefore comes after the earlier sections, and
// with --scans after some scan lines, have been written.
int show(const Parsed& p) {
    const bool listScans = p.has("--scans");
    const Args& args = p.args;

    ionwright::RawDataReader reader;
    if (!reader.open(args[0]))
        return fail(reader.error());

    std::cout << "Raw data file: " << reader.path() << "\n\nHeader:\n";
    for (const auto& line : reader.headerLines())
        if (!line.empty())
            std::cout << "  " << line << "\n";

    std::cout << "\nFunctions: " << reader.functions().size() << "\n";
    for (const auto& f : reader.functions())
        std::cout << "  " << f.number << ": ion mode code " << f.ionMode << ", data format code "
                  << f.dataFormat << ", time " << number(f.startTime) << " to " << number(f.endTime)
                  << " s, scan time " << number(f.scanTime) << " s, inter-scan delay "
                  << number(f.interScanDelay) << " s" << (f.lockMass ? ", lock mass" : "") << "\n";

    std::cout << "\nAnalog channels: " << reader.analogChannels().size() << " (sample "
              << reader.analogSample() << ")\n";
    // The stored channel index counts from 0 and is shown counting from 1.
    for (const auto& [channel, offset] : reader.analogOffsets())
        std::cout << "  offset " << channel + 1 << ": " << number(offset, "%.3f") << "\n";
    for (const auto& c : reader.analogChannels())
        std::cout << "  " << c.channel << ": " << c.description << " (column " << c.column << ")\n";

    long long total = 0, points = 0;
    // An ordered map, so the summary lists functions by rising number whatever their order in the
    // file; a function's count starts at 0 when first met.
    std::map<uint32_t, long long> perFunction;
    double rtMin = 0, rtMax = 0;
    bool ok = reader.forEachScan([&](const ionwright::RawScan& s) {
        // The first scan sets both ends of the range. With times 0.5 and 0.2 the range becomes 0.2
        // to 0.5; starting from the zeros above, the minimum would stay at 0.
        if (total == 0)
            rtMin = rtMax = s.retentionTime;
        rtMin = std::min(rtMin, s.retentionTime);
        rtMax = std::max(rtMax, s.retentionTime);
        ++total;
        points += s.points;
        ++perFunction[s.function];
        // `total` has already been raised, so it numbers the scans from 1, and the blank line
        // comes before the first one only.
        if (listScans)
            std::cout << (total == 1 ? "\n" : "") << "  scan " << total << ": function "
                      << s.function << ", " << (s.storeKind ? "profile" : "scan") << ", time "
                      << number(s.retentionTime, "%.4f") << " min, mass " << number(s.lowMass)
                      << " to " << number(s.highMass) << ", " << s.points << " points\n";
        // The callback's true asks the reader to go on to the next scan.
        return true;
    });
    if (!ok)
        return fail(reader.error());
    // Taken now, because the same question is asked of the reader again after the analog pass,
    // where the answer is reported for the analog scans.
    bool tornScans = reader.truncatedTail();

    std::cout << "\nScans: " << total << "\n";
    for (const auto& [function, n] : perFunction)
        std::cout << "  function " << function << ": " << n << " scans\n";
    // Without scans the range holds only its starting zeros, so it is left out.
    if (total > 0)
        std::cout << "  retention time " << number(rtMin, "%.4f") << " to " << number(rtMax, "%.4f")
                  << " min\n";
    std::cout << "  total points " << points << "\n";
    if (tornScans)
        std::cout << "  (the last scan was cut short and is not counted)\n";

    // The scans are only counted, so the callback does not look at their contents.
    long long analog = 0;
    if (!reader.forEachAnalogScan([&](const ionwright::RawAnalogScan&) {
            ++analog;
            return true;
        }))
        return fail(reader.error());
    std::cout << "\nAnalog scans: " << analog << "\n";
    if (reader.truncatedTail())
        std::cout << "  (the last analog scan was cut short and is not counted)\n";
    return 0;
}

// --scans takes no value; `show` only asks whether it is present.
const Register reg{{
    .name = "raw",
    .sub = "show",
    .args = {{"FILE.raw"}},
    .options = {{"--scans", "", "one line for every scan as well"}},
    .help = "header, functions and scans of a raw file",
    .run = show,
}};

} // namespace
