/*
 * Checks how COperateTime keeps the moment of switching into operate as text in the registry, and
 * how it judges from that text whether an hour has passed. The tests plant or read the stored
 * value directly, so both directions are checked apart from each other. The trace sink and zone
 * level outlive a test body, so each test that installs a sink clears it again; two of the sinks
 * hold a reference to a local vector.
 */
#include <ionwright/instrument/OperateTime.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/platform/LocalTime.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using OperateTime = iwtest::RegistrySandbox;
const char* const kKey = "SOFTWARE\\Dravix\\WizardLogic";

// Plants a record without SetOperateStartTime, so a test can choose its age or its malformation.
void storeRecord(const std::string& text) {
    iwtest::writeString(HKEY_LOCAL_MACHINE, kKey, "InOperateTime", text);
}

// "dd/mm/YYYY HH:MM:SS"
bool recordShaped(const std::string& t) {
    // A 0 in the shape stands for any digit and other characters must match exactly; the ranges of
    // day or hour are not checked.
    const std::string shape = "00/00/0000 00:00:00";
    if (t.size() != shape.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != shape[i])
            return false;
    return true;
}

// Uses the layout of the stored record; a negative argument gives a time in the future.
std::string secondsAgo(long s) {
    return ionwright::formatLocalTime(std::time(nullptr) - s, "%d/%m/%Y %H:%M:%S");
}

TEST_F(OperateTime, RecordIsTheLocalTimeWithoutNul) {
    std::vector<std::string> lines;
    ionwright::setTraceSink([&](const std::string& l) { lines.push_back(l); });
    ionwright::setZoneTraceLevel(7, 3);
    COperateTime ot;
    std::string before = ot.GetTickCount();
    ot.SetOperateStartTime();
    ionwright::setZoneTraceLevel(7, 0);
    ionwright::setTraceSink({});
    EXPECT_TRUE(recordShaped(before)) << before;
    DWORD type = 0;
    std::string raw = iwtest::readRaw(HKEY_LOCAL_MACHINE, kKey, "InOperateTime", &type);
    EXPECT_EQ(type, REG_SZ);
    // The 19 characters of the date and time fill the value; a stored NUL would make it 20.
    EXPECT_EQ(raw.size(), 19u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Time Instrument switched into operate " + raw);
    EXPECT_FALSE(ot.InOperateOverAnHour());
}

TEST_F(OperateTime, AnHourMeansAtLeast3600Seconds) {
    struct Case {
        std::string record;
        bool over;
    };
    // 3595 rather than 3599 leaves a few seconds for the test itself to run before the record is
    // judged.
    const Case cases[] = {
        {secondsAgo(3595), false},  {secondsAgo(3600), true},
        {secondsAgo(90000), true},  {secondsAgo(-600), false}, // the clock was set back
        {"05/03/2009 14:07", true},                            // not a time at all: long past
    };
    COperateTime ot;
    for (const auto& c : cases) {
        storeRecord(c.record);
        EXPECT_EQ(ot.InOperateOverAnHour(), c.over) << c.record;
    }
}

TEST_F(OperateTime, MissingRecordReadsEmptyAndTraces) {
    std::vector<std::string> lines;
    ionwright::setTraceSink([&](const std::string& l) { lines.push_back(l); });
    ionwright::setZoneTraceLevel(7, 3);
    COperateTime ot;
    bool over = ot.InOperateOverAnHour();
    ionwright::setZoneTraceLevel(7, 0);
    ionwright::setTraceSink({});
    // With no record the answer is the same as for unparsable text: over an hour.
    EXPECT_TRUE(over);
    EXPECT_EQ(lines,
              std::vector<std::string>{"Failed to read Time Instrument switched into operate."});
}

TEST_F(OperateTime, UnreachableKeyThrows) {
    std::filesystem::create_directories(dir());
    std::ofstream(dir() + "/machine.db") << std::string(4096, 'x');
    // The reset comes after the damaged file is in place, so the next registry access has to meet
    // it.
    ionwright::resetRegistryStore();
    ionwright::setTraceSink([](const std::string&) {});
    COperateTime ot;
    EXPECT_THROW(ot.SetOperateStartTime(), std::runtime_error);
    EXPECT_THROW(ot.InOperateOverAnHour(), std::runtime_error);
    ionwright::setTraceSink({});
}

} // namespace
