/*
 * Checks a client that keeps named settings in sections below the method editor's machine key. The
 * tests go round the client on one side, writing or reading the registry directly, so its writing
 * and its reading are each checked against the stored text and not just against each other. The
 * sandbox fixture supplies the registry store, and the last test spoils that store's file to see
 * how the client fails and recovers.
 */
#include <ionwright/services/MethodEditorClient.h>

#include "common/DecimalCommaLocale.h"
#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using MethodEditor = iwtest::RegistrySandbox;
const char* const kRoot = "Software\\Dravix\\MethodEditor";

TEST_F(MethodEditor, FirstReadGivesTheDefaultAndLeavesTheKeys) {
    CMethodEditorClient client(-1, 0);
    EXPECT_EQ(client.GetProfileInt("Instrument", "Simultaneous Samples", 1), 1);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Dravix\\MethodEditor\\Instrument", 0,
                            KEY_READ, &k),
              ERROR_SUCCESS);
    // Reading a missing value creates the section's key but does not store the default in it, so
    // the enumeration finds no values.
    DWORD size = 0;
    // A missing name buffer is refused before the contents matter; the real question follows with
    // a buffer. The size is set again for it because the call uses it for both input and output.
    EXPECT_EQ(RegEnumValueA(k, 0, nullptr, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    char name[8];
    size = sizeof name;
    EXPECT_EQ(RegEnumValueA(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(k);
}

TEST_F(MethodEditor, NumbersAreStoredAsText) {
    const std::string sub = std::string(kRoot) + "\\CAcquisitionFunction";
    {
        CMethodEditorClient client;
        EXPECT_EQ(client.SetProfileFloat("CAcquisitionFunction", "m_flStartMass", 100.0), 1);
        EXPECT_EQ(client.SetProfileFloat("CAcquisitionFunction", "m_flScanTime", 0.1234), 1);
        EXPECT_EQ(client.SetProfileInt("CAcquisitionFunction", "m_nRepeats", -3), 1);
        EXPECT_EQ(client.SetProfileString("CAcquisitionFunction", "m_szIonMode", "ES+"), 1);
    }
    DWORD type = 0;
    // The eight bytes are the seven characters of 100.000 and the terminating zero, which is
    // stored with the text.
    EXPECT_EQ(iwtest::readRaw(HKEY_LOCAL_MACHINE, sub, "m_flStartMass", &type),
              std::string("100.000", 8));
    EXPECT_EQ(type, REG_SZ);
    // Numbers are stored with three decimals, so 0.1234 comes back as 0.123.
    EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, sub, "m_flScanTime"), "0.123");
    CMethodEditorClient client;
    EXPECT_DOUBLE_EQ(client.GetProfileFloat("CAcquisitionFunction", "m_flStartMass", 1.0), 100.0);
    EXPECT_EQ(client.GetProfileInt("CAcquisitionFunction", "m_nRepeats", 1), -3);
    EXPECT_EQ(client.GetProfileString("CAcquisitionFunction", "m_szIonMode", ""), "ES+");
}

// The method editor reads the same values: a host's decimal-comma locale must not reach them.
TEST_F(MethodEditor, FloatsIgnoreTheHostsNumberLocale) {
    iwtest::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale";
    const std::string sub = std::string(kRoot) + "\\CAcquisitionFunction";
    CMethodEditorClient client;
    EXPECT_EQ(client.SetProfileFloat("CAcquisitionFunction", "m_flEndMass", 1000.5), 1);
    EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, sub, "m_flEndMass"), "1000.500");
    // Written without the client, to test the reading alone: a conversion that expected a comma
    // would stop at the point and give 0.
    iwtest::writeString(HKEY_LOCAL_MACHINE, sub, "m_flScanTime", "0.125");
    struct Case {
        const char* name;
        double read;
    };
    for (const Case& c : {Case{"m_flEndMass", 1000.5}, Case{"m_flScanTime", 0.125},
                          Case{"m_flMissing", 2.5}})
        EXPECT_DOUBLE_EQ(client.GetProfileFloat("CAcquisitionFunction", c.name, 2.5), c.read)
            << c.name;
}

TEST_F(MethodEditor, UnreadableValuesGiveZeroOrTheDefault) {
    const std::string sub = std::string(kRoot) + "\\CAcquisitionFunction";
    iwtest::writeString(HKEY_LOCAL_MACHINE, sub, "m_nScansToSum", "many");
    iwtest::writeString(HKEY_LOCAL_MACHINE, sub, "m_szDataFormat", std::string(300, 'x'));
    CMethodEditorClient client;
    // A value that is there but is not a number gives 0, not the default of 4; the default stands
    // for a missing value. The 300-character text, by contrast, is given up in favour of the
    // default.
    EXPECT_EQ(client.GetProfileInt("CAcquisitionFunction", "m_nScansToSum", 4), 0);
    EXPECT_DOUBLE_EQ(client.GetProfileFloat("CAcquisitionFunction", "m_nScansToSum", 4.0), 0.0);
    EXPECT_EQ(client.GetProfileString("CAcquisitionFunction", "m_szDataFormat", "Continuum"),
              "Continuum");
}

TEST_F(MethodEditor, NoStoreMeansDefaultsAndFailedWritesUntilThereIsOne) {
    std::filesystem::create_directories(dir());
    // Filler text in place of the database makes the store impossible to open. The reset drops the
    // store in use, so the next operation meets this file.
    std::ofstream(dir() + "/machine.db") << std::string(4096, 'x');
    ionwright::resetRegistryStore();
    CMethodEditorClient client;
    EXPECT_EQ(client.GetProfileInt("Instrument", "Simultaneous Samples", 1), 1);
    // A read hides the missing store behind its default, so the 0 returned by a write is the sign
    // of failure.
    EXPECT_EQ(client.SetProfileInt("Instrument", "Simultaneous Samples", 2), 0);
    // The root key is tried again on the next operation.
    std::filesystem::remove(dir() + "/machine.db");
    ionwright::resetRegistryStore();
    // The same client object is used as before the repair, which shows that an earlier failure
    // does not stay with it.
    EXPECT_EQ(client.SetProfileInt("Instrument", "Simultaneous Samples", 2), 1);
    EXPECT_EQ(client.GetProfileInt("Instrument", "Simultaneous Samples", 1), 2);
}

} // namespace
