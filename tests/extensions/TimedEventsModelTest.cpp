// The fill volume field depends on the installed instrument, which the library reads once per
// process; each case runs in a fresh process.
#include <ionwright/extensions/TimedEventsExtension.h>
#include <ionwright/platform/registry/Registry.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The extra field, 250, sits between the second "No Action" and the temperature 20, which makes
// thirteen fields, not twelve.
const char* const kDefaultsWithFillVolume =
    "No Change,No Change,No Change,No Change,No Change,LC,5,No Action,No Action,250,20,1,0";
const char* const kDefaultsWithout =
    "No Change,No Change,No Change,No Change,No Change,LC,5,No Action,No Action,20,1,0";

// Runs inside the scenario's process and returns an empty string on success, or else the reason
// for failure, which the tests compare with "".
std::string checkModel(const char* expectedDefaults, double expectedFill) {
    CTimedEventsExtension e;
    std::string out = e.Export();
    if (out != expectedDefaults)
        return "export: " + out;
    CTimedEventsExtension back;
    // With the extra field, 125 is the fill volume and 30 the temperature. Without it, 125 is
    // taken as the temperature and the fill volume keeps its default of 250.
    back.Import("a,b,c,d,e,f,1,g,h,125,30,1,1,0.5,n,v");
    if (back.getFillVolume() != expectedFill)
        return "fill volume read wrongly";
    if (back.getAPIProbeDelayTemp() != (expectedFill == 125 ? 30 : 125))
        return "temperature read from the wrong field";
    return {};
}

iwtest::Scenarios scenarios({
    {"fill-volume", [] { return checkModel(kDefaultsWithFillVolume, 125); }},
    {"no-fill-volume", [] { return checkModel(kDefaultsWithout, 250); }},
});

class TimedEventsModel : public iwtest::RegistrySandbox {
protected:
    // ASSERT_EQ needs a function that returns void, and a failure leaves only this helper, not the
    // calling test.
    void registerInstrument(const char* type) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Dravix\\InstrumentControl", 0,
                                 nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size includes the terminating NUL, so "CORVEL-TS" is stored as ten bytes.
        ASSERT_EQ(RegSetValueEx(key, "InstrumentType", 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(type), DWORD(std::strlen(type) + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(TimedEventsModel, FillVolumeOnlyOnTheTwoModels) {
    // The lower-case entry shows that case is ignored, and CORVEL-TX that a shared prefix is not
    // enough.
    struct Case {
        const char* type;
        const char* scenario;
    } cases[] = {{"CORVEL-TS", "fill-volume"},
                 {"CORVEL-TR", "fill-volume"},
                 {"corvel-ts", "fill-volume"},
                 {"ARX-T1", "no-fill-volume"},
                 {"CORVEL-TX", "no-fill-volume"}};
    for (const auto& c : cases) {
        // The type must be in the registry before the scenario starts, since its process reads it
        // once.
        registerInstrument(c.type);
        EXPECT_EQ(iwtest::runScenario(c.scenario).failure(), "") << c.type;
    }
}

TEST_F(TimedEventsModel, NoInstrumentRegistered) {
    EXPECT_EQ(iwtest::runScenario("no-fill-volume").failure(), "");
}

} // namespace
