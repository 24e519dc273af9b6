// Trace zone levels: each zone keeps its own level, whether it is one of the zones read
// without a lock or any other number.
#include <ionwright/platform/Trace.h>

#include <gtest/gtest.h>

#include <vector>

TEST(TraceZones, EachZoneKeepsItsOwnLevel) {
    const std::vector<int> zones{0,
                                 ionwright::kTraceZoneInstrument,
                                 ionwright::kTraceZoneWindows,
                                 ionwright::kTraceFastZones - 1,
                                 ionwright::kTraceFastZones,
                                 1000,
                                 -3};
    // Levels outlive the test, so the old ones are kept here and put back at the end for whatever
    // runs next in the process.
    std::vector<int> before;
    for (int z : zones)
        before.push_back(GetZoneTraceLogLevel(z));
    // Two zones that are not set here, to show that a write does not spill into another zone.
    const int untouched[] = {5, 65};
    const int untouchedBefore[] = {GetZoneTraceLogLevel(5), GetZoneTraceLogLevel(65)};
    // Each zone gets a level of its own, 10 to 16. All are set before any is read, so if two zones
    // shared storage the earlier one would return the later one's level.
    for (size_t i = 0; i < zones.size(); ++i)
        ionwright::setZoneTraceLevel(zones[i], int(i) + 10);
    for (size_t i = 0; i < zones.size(); ++i) {
        EXPECT_EQ(GetZoneTraceLogLevel(zones[i]), int(i) + 10) << "zone " << zones[i];
        EXPECT_EQ(ionwright::traceZoneLevel(zones[i]), int(i) + 10) << "zone " << zones[i];
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(GetZoneTraceLogLevel(untouched[i]), untouchedBefore[i]);
    for (size_t i = 0; i < zones.size(); ++i)
        ionwright::setZoneTraceLevel(zones[i], before[i]);
}
