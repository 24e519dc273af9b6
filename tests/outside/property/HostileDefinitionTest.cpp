// Simulated instrument definitions found by fuzzing that hung or overflowed the simulator.
#include "common/StoreFixture.h"

#include <ionwright/outside/property/InstrumentDefinition.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/property/SimulatedInstrument.h>

#include <string>

using namespace ionwright;

namespace {

class HostileDefinition : public StoreTest {
protected:
    void TearDown() override {
        PropertyDirectory::instance().removeShared();
        PropertyDirectory::instance().clear();
        StoreTest::TearDown();
    }
};

TEST_F(HostileDefinition, TickOutsideItsRangeIsRefused) {
    // A tiny tick made a step of a few seconds take for ever.
    struct Case {
        const char* tick;
        bool accepted;
    } cases[] = {{"1e-300", false}, {"0.0009", false}, {"0", false}, {"10.5", false},
                 {"0.001", true},   {"0.1", true},     {"10", true}};
    for (const auto& c : cases) {
        InstrumentDefinition d;
        std::string error;
        std::string text = std::string("[instrument]\nname = Tick\ntick = ") + c.tick + "\n";
        EXPECT_EQ(parseInstrumentDefinition(text, d, error), c.accepted) << c.tick;
        if (!c.accepted) {
            EXPECT_NE(error.find("line 3"), std::string::npos) << c.tick << " -> " << error;
        }
    }

    // A definition built in code is held to the same range when it is loaded.
    InstrumentDefinition d;
    d.name = "Tick";
    d.tick = 1e-9;
    std::string error;
    EXPECT_FALSE(validateInstrumentDefinition(d, error));
    EXPECT_NE(error.find("tick"), std::string::npos) << error;
    SimulatedInstrument sim;
    EXPECT_FALSE(sim.start(d, error));
}

TEST_F(HostileDefinition, StatusSequenceWithATinyPeriod) {
    // The period divides the simulated time; the quotient no longer fit the index type.
    InstrumentDefinition d;
    std::string error;
    ASSERT_TRUE(parseInstrumentDefinition("[instrument]\nname = Period\n"
                                          "[status STATE]\nid = 1\nname = State\n"
                                          "sequence = 3, 5, 7\nperiod = 1e-300\n",
                                          d, error))
        << error;
    SimulatedInstrument sim;
    ASSERT_TRUE(sim.start(d, error)) << error;
    sim.step(1.0);
    double v = rioPropertyGetLastTransferVal(getPropertyHandleFromSymbol("STATE"));
    EXPECT_TRUE(v == 3 || v == 5 || v == 7) << v;
}

} // namespace
