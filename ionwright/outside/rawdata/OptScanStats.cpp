/*
 * Maps a statistic's index to its display name. Fixed names come from a literal table, and the
 * remaining valid indices use texts generated on the first call.
 */
#include <ionwright/outside/rawdata/OptScanStats.h>

#include <array>
#include <string>

const char* COptScanStats::GetStatName(int i) {
    static const char* const named[] = {"Resolution at 1%",
                                        "Resolution at 2%",
                                        "Resolution at 5%",
                                        "Resolution at 10%",
                                        "Resolution at 50%",
                                        "Kurtosis",
                                        "Skew",
                                        "CSD",
                                        "Minimum Intensity",
                                        "Maximum Intensity",
                                        "Multiply Gain",
                                        "Peak Tune Counter",
                                        "Rolling Tic"};
    // Built once and kept for the life of the program, so the returned pointer stays valid and
    // callers must not free it. Index 12 still gives "Rolling Tic", 13 gives "Statistic 13", and
    // 39 or -1 gives an empty string.
    static const std::array<std::string, NumStats> unnamed = [] {
        std::array<std::string, NumStats> t;
        for (int k = 0; k < NumStats; ++k)
            t[size_t(k)] = "Statistic " + std::to_string(k);
        return t;
    }();
    const int nNamed = int(sizeof named / sizeof named[0]);
    if (i >= 0 && i < nNamed)
        return named[i];
    if (i >= 0 && i < NumStats)
        return unnamed[size_t(i)].c_str();
    return "";
}
