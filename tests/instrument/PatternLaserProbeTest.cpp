/*
 * Checks how the laser type and the probe and source identification are worked out from instrument
 * readbacks. The Instrument fixture loads made-up status properties into the one shared
 * PropertyDirectory; the classes look them up by symbol when a Read method is called and keep the
 * result until the next one. Tables of firing rates and resistor values are checked without any
 * instrument.
 */
#include <ionwright/instrument/LaserType.h>
#include <ionwright/instrument/ProbeIdentification.h>
#include <ionwright/outside/property/PropertyDirectory.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

using ionwright::PropertyDirectory;

// Loads an instrument offering the given status properties, each with a starting value.
class Instrument : public ::testing::Test {
protected:
    // Symbols that are not offered count as missing readbacks. A failed ASSERT in here leaves only
    // this helper, not the test that called it.
    void offer(std::vector<std::pair<std::string, double>> statuses) {
        ionwright::InstrumentDefinition def;
        def.name = "LaserProbe";
        int id = 500;
        for (auto& [symbol, value] : statuses) {
            ionwright::PropertyDefinition p;
            p.symbol = symbol;
            p.kind = ionwright::PropertyKind::Status;
            p.instanceId = id++;
            // The limits are wide enough to admit extreme readings such as the 1e12 used below.
            p.minimum = -1e300;
            p.maximum = 1e300;
            p.value = value;
            def.properties.push_back(p);
        }
        std::string error;
        ASSERT_TRUE(PropertyDirectory::instance().load(def, error, true)) << error;
    }
    // The symbol must have been offered before, as the value is published through the handle found
    // for it.
    void set(const char* symbol, double value) {
        ASSERT_TRUE(
            PropertyDirectory::instance().publish(getPropertyHandleFromSymbol(symbol), value));
    }
    // The directory is a single instance for the whole process, so properties left in it would be
    // seen by later tests.
    void TearDown() override {
        PropertyDirectory::instance().removeShared();
        PropertyDirectory::instance().clear();
    }
};

TEST(LaserType, FiringRatesOfEveryType) {
    struct Case {
        int type;
        std::vector<int> rates;
    };
    // Types without rates of their own, here 15, 0 and -2, still report one rate, and it is 0.
    const Case cases[] = {
        {3, {1, 10, 50, 100, 150, 200}},
        {7, {1, 5, 10}},
        {9, {1, 10, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
        {11, {1, 5, 10, 15, 20}},
        {13, {1, 10, 20, 30, 40, 50, 60}},
        {14, {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {15, {0}},
        {0, {0}},
        {-2, {0}},
    };
    CLaserType laser;
    for (const Case& c : cases) {
        laser.SetLaserType(c.type);
        ASSERT_EQ(laser.GetNumberFiringRates(), int(c.rates.size())) << c.type;
        for (size_t i = 0; i < c.rates.size(); ++i)
            EXPECT_EQ(laser.GetFiringRate(int(i) + 1), c.rates[i]) << c.type;
        // Rates are numbered from 1 up to the count; the numbers on either side of that range give
        // -1.
        EXPECT_EQ(laser.GetFiringRate(0), -1) << c.type;
        EXPECT_EQ(laser.GetFiringRate(int(c.rates.size()) + 1), -1) << c.type;
    }
}

TEST(LaserType, StartsAsType15AndCopies) {
    CLaserType laser;
    EXPECT_EQ(laser.GetLaserType(), 15);
    EXPECT_EQ(laser.GetMaxLaserTypes(), 15);
    laser.SetLaserType(9);
    CLaserType copy(laser);
    EXPECT_EQ(copy.GetLaserType(), 9);
    CLaserType other;
    other = laser;
    // Rate 12 is the last one of type 9, so the assigned object must have taken over the type and
    // not kept its initial 15.
    EXPECT_EQ(other.GetFiringRate(12), 1000);
}

TEST_F(Instrument, TheLaserTypeComesFromItsReadback) {
    offer({{"LASER_ID_STATE_STATUS", 9.8}});
    CLaserType laser;
    laser.ReadLaserType();
    // The readback is cut, not rounded: 9.8 gives type 9.
    EXPECT_EQ(laser.GetLaserType(), 9);
    set("LASER_ID_STATE_STATUS", std::numeric_limits<double>::quiet_NaN());
    // Neither NaN nor 1e12 can be represented as an int, so the type read before stays.
    laser.ReadLaserType();
    EXPECT_EQ(laser.GetLaserType(), 9);
    set("LASER_ID_STATE_STATUS", 1e12);
    laser.ReadLaserType();
    EXPECT_EQ(laser.GetLaserType(), 9);
}

TEST_F(Instrument, WithoutTheReadbackTheLaserTypeStays) {
    offer({{"OTHER_STATUS", 3}});
    CLaserType laser;
    laser.SetLaserType(7);
    laser.ReadLaserType();
    EXPECT_EQ(laser.GetLaserType(), 7);
}

TEST(ProbeIdentification, ResistorValuesClassifyTheProbe) {
    struct Case {
        double resistor;
        int type;
    };
    // The bands have gaps between them: 2.38 is still type 1 and 2.37 is none, 4.6 is type 2 and
    // 5.1 is none. Zero and negative values give 0 as well.
    const Case cases[] = {{2.63, 1}, {2.7, 1},  {2.38, 1}, {2.37, 0}, {4.6, 2}, {5.1, 0},
                          {6.25, 4}, {6.76, 0}, {8.3, 5},  {8.78, 5}, {0.0, 0}, {-4.78, 0}};
    for (const Case& c : cases) {
        // The derived class sets the resistor value directly, so the classification runs without a
        // property directory.
        struct Probe : CProbeIdentification {
            explicit Probe(double r) { m_dProbeResistorValue = r; }
        } probe(c.resistor);
        EXPECT_EQ(int(probe.GetProbeType()), c.type) << c.resistor;
    }
}

TEST_F(Instrument, ProbeAndSourceReadbacks) {
    offer({{"PROBE_STATUS", 4.6}, {"SOURCE_IDENT_STATUS", 3}, {"EXTENDED_SOURCE_IDENT_STATUS", 7}});
    CProbeIdentification probe;
    EXPECT_EQ(probe.GetProbeResistorValue(), 0.0);
    EXPECT_EQ(probe.GetSourceType(), 0.0);
    probe.ReadProbeType();
    EXPECT_DOUBLE_EQ(probe.GetProbeResistorValue(), 4.6);
    EXPECT_EQ(probe.GetProbeType(), CProbeIdentification::ProbeType2);
    // ReadProbeType has refreshed the source as well; ReadSourceType was not called yet.
    EXPECT_EQ(probe.GetSourceType(), 3.0);
    // The extended identification stands in only while the plain one gives 0.
    set("SOURCE_IDENT_STATUS", 0);
    probe.ReadSourceType();
    EXPECT_EQ(probe.GetSourceType(), 7.0);

    CProbeIdentification copy(probe);
    EXPECT_DOUBLE_EQ(copy.GetProbeResistorValue(), 4.6);
    EXPECT_EQ(copy.GetSourceType(), 7.0);
}

TEST_F(Instrument, MissingReadbacksKeepTheResistorAndClearTheSource) {
    offer({{"EXTENDED_SOURCE_IDENT_STATUS", 5}});
    CProbeIdentification probe;
    probe.ReadProbeType();
    EXPECT_EQ(probe.GetProbeResistorValue(), 0.0);
    EXPECT_EQ(probe.GetSourceType(), 5.0);
    // Takes the first instrument away, so that the second offer leaves neither source symbol to be
    // found.
    PropertyDirectory::instance().removeShared();
    offer({{"UNRELATED", 1}});
    probe.ReadProbeType();
    // The source falls back to 0 instead of keeping the 5 from the earlier reading.
    EXPECT_EQ(probe.GetSourceType(), 0.0);
}

} // namespace
