/*
 * Checks CRegControl, which reads and writes settings as text below a base key and a sub key of
 * the local machine registry. The tests compare its results with the raw store in both directions,
 * and cover defaults, number formats, entries named by string resources, and access lists on the
 * key tree. The base key is taken up when the key is opened, so changing it calls for a close
 * before it has effect. The setters return 1 for success and 0 for failure.
 */
#include <ionwright/instrument/RegControl.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/platform/SystemInfo.h>

#include "common/DecimalCommaLocale.h"
#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using RegControl = iwtest::RegistrySandbox;

// The default base key, Software\Instruments, with the sub key "Tune" that the tests set.
const char* const kSub = "Software\\Instruments\\Tune";

TEST_F(RegControl, EntriesAreDecimalText) {
    CRegControl rc;
    rc.SetSubKey("Tune");
    EXPECT_EQ(rc.SetProfileInt("Gain", -42), 1);
    EXPECT_EQ(rc.SetProfileFloat("Offset", 2.5), 1);
    EXPECT_EQ(rc.SetEntry(CString("Label"), "probe"), 1);
    DWORD type = 0;
    // The length of 4 takes in the terminating NUL, which is stored along with the three
    // characters.
    EXPECT_EQ(iwtest::readRaw(HKEY_LOCAL_MACHINE, kSub, "Gain", &type), std::string("-42", 4));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, kSub, "Offset"), "2.50000");

    // Entry names are found whatever their case: "gain" reads what was stored as "Gain".
    EXPECT_EQ(rc.GetProfileInt("gain", 7), -42);
    EXPECT_DOUBLE_EQ(rc.GetProfileFloat("OFFSET", 0.0), 2.5);
    EXPECT_EQ(rc.GetEntry(CString("Label"), "none"), "probe");
    // The type of the default picks the overload: 0 reads an integer, 0.0 a floating number, a
    // string the text.
    EXPECT_EQ(rc.GetEntry(CString("Gain"), 0), -42);
    EXPECT_DOUBLE_EQ(rc.GetEntry(CString("Offset"), 0.0), 2.5);
}

// Other programs read and write the same entries, so a host that follows its user's number
// locale must still store and read "%.5f" with a point.
TEST_F(RegControl, FloatEntriesIgnoreTheHostsNumberLocale) {
    // The locale stays in force to the end of the test, so both storing and reading happen under
    // it.
    iwtest::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale";
    CRegControl rc;
    rc.SetSubKey("Tune");
    EXPECT_EQ(rc.SetProfileFloat("Offset", 2.5), 1);
    EXPECT_EQ(rc.SetEntry(CString("Gain"), 0.125), 1);
    struct Case {
        const char* name;
        const char* text;
        double read;
    };
    for (const Case& c : {Case{"Offset", "2.50000", 2.5}, Case{"Gain", "0.12500", 0.125}}) {
        EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, kSub, c.name), c.text);
        EXPECT_DOUBLE_EQ(rc.GetProfileFloat(c.name, 0.0), c.read) << c.name;
    }
    // Text from another program, with a point; a reading that followed the locale would stop at
    // the point and give 7.
    iwtest::writeString(HKEY_LOCAL_MACHINE, kSub, "Other", "7.75");
    EXPECT_DOUBLE_EQ(rc.GetEntry(CString("Other"), 0.0), 7.75);
    EXPECT_DOUBLE_EQ(rc.GetProfileFloat("Missing", 1.5), 1.5);
}

TEST_F(RegControl, DefaultsAndUnreadableValues) {
    CRegControl rc;
    rc.SetSubKey("Tune");
    EXPECT_EQ(rc.GetProfileInt("Missing", 9), 9);
    EXPECT_DOUBLE_EQ(rc.GetProfileFloat("Missing", 1.5), 1.5);
    EXPECT_EQ(rc.GetProfileString("Tune", "Missing", "dflt"), "dflt");
    // The read left the sub key behind, as create-or-open does.
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSub, 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);

    iwtest::writeString(HKEY_LOCAL_MACHINE, kSub, "Word", "abc");
    // The default is for missing entries only. An entry that is there but holds no number reads as
    // 0.
    EXPECT_EQ(rc.GetProfileInt("Word", 9), 0);
    EXPECT_DOUBLE_EQ(rc.GetProfileFloat("Word", 1.5), 0.0);

    // 259 characters are the longest text that is returned; one more gives the default, not a
    // shortened text.
    iwtest::writeString(HKEY_LOCAL_MACHINE, kSub, "Fits", std::string(259, 'f'));
    iwtest::writeString(HKEY_LOCAL_MACHINE, kSub, "TooLong", std::string(260, 't'));
    EXPECT_EQ(rc.GetProfileString("Tune", "Fits", "dflt"), std::string(259, 'f'));
    EXPECT_EQ(rc.GetProfileString("Tune", "TooLong", "dflt"), "dflt");
}

TEST_F(RegControl, IdentifiersNameEntriesThroughStringResources) {
    const UINT id = 22010;
    std::string name = ionwright::loadStringResource(id);
    // Without this string in the resources the entry would have no name, and the checks after it
    // would mean nothing.
    ASSERT_FALSE(name.empty());
    CRegControl rc;
    rc.SetSubKey("Ids");
    EXPECT_EQ(rc.SetEntry(id, 12), 1);
    EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, "Software\\Instruments\\Ids", name), "12");
    EXPECT_EQ(rc.GetEntry(id, 0), 12);
    // The same entry takes an integer, a floating number and a text in turn. This works because
    // each is stored as text and replaces the one before.
    EXPECT_EQ(rc.SetEntry(id, 0.25), 1);
    EXPECT_DOUBLE_EQ(rc.GetEntry(id, 1.0), 0.25);
    EXPECT_EQ(rc.SetEntry(id, "text"), 1);
    EXPECT_EQ(rc.GetEntry(id, "none"), "text");
}

TEST_F(RegControl, BaseKeyChangesAtTheNextOpening) {
    CRegControl rc;
    ASSERT_EQ(rc.OpenTheKey(), 1);
    EXPECT_EQ(rc.SetBaseKey("Software\\Other"), 1);
    // The getter shows the new base at once, but the key opened earlier is still in use, so the
    // next write lands under the old one.
    EXPECT_EQ(rc.GetBaseKey(), "Software\\Other");
    rc.SetProfileString("S", "v", "old base");
    EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, "Software\\Instruments\\S", "v"), "old base");
    // Closing is what makes the change count: the write after it opens the key again by itself,
    // under the new base.
    rc.CloseTheKey();
    rc.SetProfileString("S", "v", "new base");
    EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, "Software\\Other\\S", "v"), "new base");

    CRegControl copy(rc);
    // The copy takes over the changed base key, not the default.
    EXPECT_EQ(copy.GetBaseKey(), "Software\\Other");
    copy.SetSubKey("S");
    EXPECT_EQ(copy.GetProfileString("S", "v", ""), "new base");
}

TEST_F(RegControl, InstrumentName) {
    CRegControl rc;
    EXPECT_EQ(rc.GetInstrument(), "Generic");
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix", "Instrument", "Hybrex");
    // The name is looked up at each call, so the same object sees the value written after its
    // first answer.
    EXPECT_EQ(rc.GetInstrument(), "Hybrex");
}

TEST_F(RegControl, PermissionsReachTheWholeSubtree) {
    // Two levels below A and a second branch, B, show that the whole tree is walked;
    // Software\Elsewhere lies outside and must stay without a list.
    for (const char* path : {"Software\\Instruments\\A\\Deep", "Software\\Instruments\\B"})
        iwtest::writeString(HKEY_LOCAL_MACHINE, path, "v", "x");
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Elsewhere", "v", "x");
    CRegControl rc;
    EXPECT_EQ(rc.SetPermissions(), 1);
    // One entry that allows access to everyone; OICI marks it to be passed on to what is created
    // below the key.
    const std::string everyone = "D:(A;OICI;0x000F003F;EVERYONE)";
    for (const char* path :
         {"Software\\Instruments", "Software\\Instruments\\A", "Software\\Instruments\\A\\Deep",
          "Software\\Instruments\\B", "Software\\Elsewhere"}) {
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &k), ERROR_SUCCESS);
        std::string text;
        ionwright::regGetKeySecurityText(k, text);
        EXPECT_EQ(text, std::string(path) == "Software\\Elsewhere" ? "" : everyone) << path;
        RegCloseKey(k);
    }
    // The object still works afterwards.
    rc.SetSubKey("A");
    EXPECT_EQ(rc.SetProfileInt("n", 3), 1);
    EXPECT_EQ(rc.GetProfileInt("n", 0), 3);
}

TEST_F(RegControl, PermissionsCreateAMissingBaseKey) {
    CRegControl rc;
    rc.SetBaseKey("Software\\Fresh");
    // The base key does not exist yet, so SetPermissions has to create it before the list can be
    // set.
    EXPECT_EQ(rc.SetPermissions(), 1);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Fresh", 0, KEY_READ, &k), ERROR_SUCCESS);
    std::string text;
    ionwright::regGetKeySecurityText(k, text);
    EXPECT_EQ(text, "D:(A;OICI;0x000F003F;EVERYONE)");
    RegCloseKey(k);
    // Keys made below it later inherit the list.
    EXPECT_EQ(rc.SetProfileString("Child", "v", "x"), 1);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Fresh\\Child", 0, KEY_READ, &k),
              ERROR_SUCCESS);
    ionwright::regGetKeySecurityText(k, text);
    // ID marks an entry that came from the parent key and was not set on this key itself.
    EXPECT_EQ(text, "D:(A;OICIID;0x000F003F;EVERYONE)");
    RegCloseKey(k);
}

TEST_F(RegControl, PermissionsDoNothingOnAnOlderSystem) {
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Instruments", "v", "x");
    // Reports a Windows 9x system, for which SetPermissions returns 1 and sets no list.
    ionwright::setReportedSystemVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    CRegControl rc;
    EXPECT_EQ(rc.SetPermissions(), 1);
    // The reported version is global, so it is set back to an NT system before the results are
    // read and later tests run.
    ionwright::setReportedSystemVersion(VER_PLATFORM_WIN32_NT, 10, 0);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Instruments", 0, KEY_READ, &k),
              ERROR_SUCCESS);
    // Starts with other text, so that an empty result can only come from the call.
    std::string text = "unset";
    ionwright::regGetKeySecurityText(k, text);
    EXPECT_EQ(text, "");
    RegCloseKey(k);
}

TEST_F(RegControl, AnUnusableStoreGivesDefaultsAndFailures) {
    std::filesystem::create_directories(dir());
    std::ofstream(dir() + "/machine.db") << std::string(4096, 'x');
    // The reset follows the writing of the damaged file, so that the next opening has to read it.
    ionwright::resetRegistryStore();
    CRegControl rc;
    rc.SetSubKey("Tune");
    EXPECT_EQ(rc.OpenTheKey(), 0);
    // Getters hide the failed opening behind their defaults, while setters show it by returning 0.
    EXPECT_EQ(rc.GetProfileInt("Gain", 5), 5);
    EXPECT_EQ(rc.SetProfileInt("Gain", 6), 0);
    EXPECT_EQ(rc.GetInstrument(), "Generic");
    // The result is 1 here too, as on the older system, so it does not tell whether a list was
    // set.
    EXPECT_EQ(rc.SetPermissions(), 1);
}

} // namespace
