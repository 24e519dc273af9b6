/*
 * Exercises the timed events extension through its setters and its text form. The text holds fixed
 * settings, an enabled flag and a count, followed by a time, name and value for each event. Unlike
 * a parameter list, this type accepts short data: it keeps what it could read and switches events
 * off.
 */
#include <ionwright/extensions/TimedEventsExtension.h>

#include <gtest/gtest.h>

namespace {

std::string fields(const CTimedEventsExtension& e) {
    CCommaString out;
    e.DoExport(out);
    return out.Exported();
}

TEST(TimedEvents, DefaultsExportTwelveFields) {
    CTimedEventsExtension e;
    EXPECT_EQ(e.GetTypeID(), "TIMED_EVENTS_EXTENSION");
    // The last three fields are the probe temperature 20, the enabled flag 1 and the event count
    // 0. The fill volume of 250 has no field in this text.
    EXPECT_EQ(e.Export(), "No Change,No Change,No Change,No Change,No Change,LC,5,No Action,"
                          "No Action,20,1,0");
    EXPECT_EQ(e.getFillVolume(), 250.0);
    EXPECT_TRUE(e.getEventsEnabled());
    EXPECT_TRUE(e.getEvents().empty());
}

TEST(TimedEvents, EverythingSurvivesExportAndImport) {
    CTimedEventsExtension a;
    for (int i = 0; i < 4; ++i)
        a.setSwState(i, ("Position " + std::to_string(i)).c_str());
    a.setInfusion("Infuse");
    a.setFlowState("Combined");
    a.setFlowRate(12.5);
    a.setReservoir("A");
    a.setRefill("B");
    a.setAPIProbeDelayTemp(450);
    a.setEventsEnabled(true);
    // Commas in an event's name and value must be escaped, or the triples after them would shift.
    std::vector<CTimedEventsExtension::TimedEvent> events{{0.5, "Valve, left", "Open"},
                                                          {1.25, "Flow", "Waste,Source"}};
    a.setEvents(events);

    CTimedEventsExtension b;
    b.Import(a.Export());
    EXPECT_EQ(fields(b), fields(a));
    EXPECT_STREQ(b.getSwState(3), "Position 3");
    EXPECT_STREQ(b.getFlowState(), "Combined");
    EXPECT_EQ(b.getAPIProbeDelayTemp(), 450.0);
    ASSERT_EQ(b.getEvents().size(), 2u);
    EXPECT_EQ(b.getEvents()[0].name, "Valve, left");
    EXPECT_EQ(b.getEvents()[1].value, "Waste,Source");
    EXPECT_EQ(b.getEvents()[1].time, 1.25);
}

TEST(TimedEvents, ShortDataKeepsWhatWasReadAndDisablesEvents) {
    CTimedEventsExtension e;
    e.setFlowRate(9);
    std::vector<CTimedEventsExtension::TimedEvent> events{{1, "x", "y"}};
    e.setEvents(events);
    // The six fields end just before the flow rate, so that keeps the 9 set above and the one
    // event survives, but events end up disabled.
    e.Import("s0,s1,s2,s3,inf,flow");
    EXPECT_STREQ(e.getSwState(0), "s0");
    EXPECT_STREQ(e.getSwState(3), "s3");
    EXPECT_STREQ(e.getInfusion(), "inf");
    EXPECT_STREQ(e.getFlowState(), "flow");
    EXPECT_EQ(e.getFlowRate(), 9.0);
    EXPECT_STREQ(e.getReservoir(), "No Action");
    EXPECT_EQ(e.getEvents().size(), 1u);
    EXPECT_FALSE(e.getEventsEnabled());
}

TEST(TimedEvents, ImportReplacesEvents) {
    CTimedEventsExtension e;
    std::vector<CTimedEventsExtension::TimedEvent> old{{1, "a", "b"}, {2, "c", "d"}, {3, "e", "f"}};
    e.setEvents(old);
    e.Import("a,b,c,d,e,LC,5,No Action,No Action,20,1,2,0.5,n1,v1,1.5,n2,v2");
    ASSERT_EQ(e.getEvents().size(), 2u);
    EXPECT_EQ(e.getEvents()[1].name, "n2");
    EXPECT_TRUE(e.getEventsEnabled());
    // A negative event count is read as no events and does not throw.
    e.Import("a,b,c,d,e,LC,5,No Action,No Action,20,0,-3");
    EXPECT_TRUE(e.getEvents().empty());
    EXPECT_FALSE(e.getEventsEnabled());
}

TEST(TimedEvents, SwitchIndexOutsideTheTableMeansSwitchZero) {
    CTimedEventsExtension e;
    e.setSwState(0, "Stop");
    e.setSwState(1, "One");
    EXPECT_STREQ(e.getSwState(7), "Stop");
    EXPECT_STREQ(e.getSwState(-1), "Stop");
    // Writes follow the same rule as reads: index 4 lands in slot 0 and leaves slot 1 alone.
    e.setSwState(4, "Four");
    EXPECT_STREQ(e.getSwState(0), "Four");
    EXPECT_STREQ(e.getSwState(1), "One");
    // A null text is stored as an empty string.
    e.setInfusion(nullptr);
    EXPECT_STREQ(e.getInfusion(), "");
}

} // namespace
