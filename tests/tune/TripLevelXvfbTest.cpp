// The trip-levels dialog live on an X server: the test starts Xvfb and the vacuum monitor tool
// on it, drags a trip-level slider with real XTest mouse events and reads the new level from
// the instrument, which the tool's simulator shares with this process.
#include "common/StoreFixture.h"
#include "common/XvfbSession.h"

#include <ionwright/outside/property/PropertyDirectory.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

class TripLevelXvfbTest : public StoreTest {
protected:
    void TearDown() override {
        ionwright::PropertyDirectory::instance().clear();
        StoreTest::TearDown();
    }
};

} // namespace

TEST_F(TripLevelXvfbTest, DraggingASliderSetsTheTripLevel) {
    iwtest::XvfbSession x;
    IWTEST_START_XVFB_OR_SKIP(x);
    std::string example = sourceDir() + "/examples/simulated-instrument/instrument.ini";
    std::string rc = sourceDir() + "/examples/vacuum-monitor/vacuum-monitor.rc";
    iwtest::Process tool;
    ASSERT_TRUE(tool.startTool(
        {"vacuum", "--instrument", example, "--resources", rc, "--trip-levels", "--seconds", "30"},
        x.live()));
    // The backing gauge's trip level: setting 163, slider 41663.
    std::string line;
    ASSERT_TRUE(tool.readLine("trip-level slider 41663:", line, 15000)) << "no slider line";
    int thumbX = 0, thumbY = 0, left = 0, right = 0;
    double value = 0;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "trip-level slider 41663: thumb %d %d track %d %d value %lf", &thumbX,
                          &thumbY, &left, &right, &value),
              5)
        << line;
    EXPECT_DOUBLE_EQ(value, 0.7);

    std::string error;
    ionwright::InstrumentDefinition def;
    ASSERT_TRUE(ionwright::loadInstrumentDefinition(example, def, error)) << error;
    ASSERT_TRUE(ionwright::PropertyDirectory::instance().load(def, error)) << error;
    RIOPropertyTag* trip = getPropertyHandleFromSymbol("BACKING_TRIP_SETTING");
    ASSERT_NE(trip, nullptr);
    EXPECT_DOUBLE_EQ(rioPropertyGetLastTransferVal(trip), 0.7);

    x.drag(thumbX, thumbY, right + 10, thumbY);
    // The slider's maximum is 2.0 (100 mbar); the drag ends past the track's end.
    double level = 0.7;
    for (int i = 0; i < 100 && level < 1.99; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        level = rioPropertyGetLastTransferVal(trip);
    }
    EXPECT_DOUBLE_EQ(level, 2.0);
}
