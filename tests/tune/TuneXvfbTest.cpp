// The tune window live on an X server: the test starts Xvfb and `ionwright tune` on it, types a
// temperature into the source page's edit box with real XTest key events and presses Enter,
// then reads the new setting, and the readback following it, from the simulated instrument
// that the tool shares with this process.
#include "common/StoreFixture.h"
#include "common/XvfbSession.h"

#include <ionwright/outside/property/PropertyDirectory.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

class TuneXvfbTest : public StoreTest {
protected:
    void TearDown() override {
        ionwright::PropertyDirectory::instance().clear();
        StoreTest::TearDown();
    }
};

double waitFor(RIOPropertyTag* handle, const std::function<bool(double)>& done, int timeoutMs) {
    double value = rioPropertyGetLastTransferVal(handle);
    for (int waited = 0; waited < timeoutMs && !done(value); waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        value = rioPropertyGetLastTransferVal(handle);
    }
    return value;
}

} // namespace

TEST_F(TuneXvfbTest, TypingATemperatureSetsItOnTheInstrument) {
    iwtest::XvfbSession x;
    IWTEST_START_XVFB_OR_SKIP(x);
    const std::string example = sourceDir() + "/examples/simulated-instrument/instrument.ini";
    iwtest::Process tool;
    ASSERT_TRUE(tool.startTool({"tune", "--instrument", example, "--seconds", "60"}, x.live()));
    std::string line;
    ASSERT_TRUE(tool.readLine("edit 43001:", line, 20000)) << "the window did not come up";
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "edit 43001: %d %d %d %d", &left, &top, &right, &bottom), 4)
        << line;

    ionwright::InstrumentDefinition def;
    std::string error;
    ASSERT_TRUE(ionwright::loadInstrumentDefinition(example, def, error)) << error;
    ASSERT_TRUE(ionwright::PropertyDirectory::instance().load(def, error)) << error;
    RIOPropertyTag* setting = getPropertyHandleFromSymbol("SOURCE_TEMPERATURE_SETTING");
    RIOPropertyTag* readback = getPropertyHandleFromSymbol("SOURCE_TEMPERATURE_READBACK");
    ASSERT_TRUE(setting && readback);
    EXPECT_DOUBLE_EQ(rioPropertyGetLastTransferVal(setting), 120.0);
    const double before = rioPropertyGetLastTransferVal(readback);

    x.click((left + right) / 2, (top + bottom) / 2);
    x.keys({"1", "3", "5", "period", "5", "Return"});
    const double set = waitFor(
        setting, [](double v) { return v != 120.0; }, 10000);
    EXPECT_DOUBLE_EQ(set, 135.5);
    // The readback lags the setting by 20 s; it is on its way within a few.
    const double after = waitFor(
        readback, [&](double v) { return v > before + 1.0; }, 15000);
    EXPECT_GT(after, before + 1.0);
    EXPECT_LT(after, 135.5);
}
