/*
 * Checks how the settings keys are built from a product and a version, and how strings are written
 * to and read from them in the user and machine hives. initialiseRegistry picks the keys that the
 * later reads and writes use, so each test that touches settings calls it first. The remaining
 * tests cover the buffer limits of reads, the added path separator and the parameter folder.
 */
#include <ionwright/definitions/ApplicationData.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using AppData = iwtest::RegistrySandbox;

// Returns what the call printed, so a test can compare the messages, or their absence, with the
// keys chosen.
std::string initialise(const char* product) {
    ::testing::internal::CaptureStdout();
    initialiseRegistry(product);
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(AppData, ProductAndVersionFallBackWithTheirMessages) {
    EXPECT_EQ(initialise(nullptr), "initialiseRegistry:Product unspecified\n"
                                   "initialiseRegistry:Version unspecified\n"
                                   "default is \"Maldi-TOF\\V1.0\"\n");
    EXPECT_STREQ(userSettingsKey(), "Software\\Dravix\\Maldi-TOF\\V1.0");
    EXPECT_STREQ(machineSettingsKey(), "Software\\Dravix\\Maldi-TOF\\V1.0");

    EXPECT_EQ(initialise("PeakDisplay"), "initialiseRegistry:Version unspecified\n"
                                         "default is \"PeakDisplay\\V1.0\"\n");

    // The installed version is looked up in the machine hive under the product; once found,
    // nothing is printed.
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Probe", "LAST_VERSION_INSTALLED",
                        "V4.2");
    EXPECT_EQ(initialise("Probe"), "");
    EXPECT_STREQ(userSettingsKey(), "Software\\Dravix\\Probe\\V4.2");
    EXPECT_STREQ(machineSettingsKey(), "Software\\Dravix\\Probe\\V4.2");
    EXPECT_EQ(userSettingsRoot(), HKEY_CURRENT_USER);
    EXPECT_EQ(machineSettingsRoot(), HKEY_LOCAL_MACHINE);

    // A product name longer than 50 characters is cut there.
    initialise(std::string(80, 'p').c_str());
    EXPECT_EQ(std::string(userSettingsKey()),
              "Software\\Dravix\\" + std::string(50, 'p') + "\\V1.0");
    // Goes back to the default names, as the keys outlast the call.
    initialise(nullptr);
}

TEST_F(AppData, SettingsLiveInTheirOwnHive) {
    initialise(nullptr);
    char buf[256];
    // Filled beforehand to show that a failed read empties the buffer.
    std::strcpy(buf, "junk");
    EXPECT_EQ(readUserSetting("MS_PARA", buf), -1);
    EXPECT_STREQ(buf, "");

    // One name with two values shows that neither hive hides the other.
    EXPECT_EQ(writeUserSetting("TARGET_NAME_1", "target-a"), 0);
    EXPECT_EQ(writeMachineSetting("TARGET_NAME_1", "target-m"), 0);
    // Lower case on purpose: value names are matched without regard to case.
    EXPECT_EQ(readUserSetting("target_name_1", buf), 0);
    EXPECT_STREQ(buf, "target-a");
    EXPECT_EQ(readMachineSetting("TARGET_NAME_1", buf), 0);
    EXPECT_STREQ(buf, "target-m");
    // Nine bytes are the eight letters and the NUL, which is stored too.
    EXPECT_EQ(iwtest::readRaw(HKEY_CURRENT_USER, userSettingsKey(), "TARGET_NAME_1"),
              std::string("target-a", 9));

    // The key made for a setting carries the application-data class text.
    HKEY product = nullptr;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Dravix\\Maldi-TOF", 0, KEY_READ, &product),
        ERROR_SUCCESS);
    char name[64], cls[64];
    // Sizes go in as room and come back as lengths, so they must be set before the call.
    DWORD n = sizeof name, c = sizeof cls;
    ASSERT_EQ(RegEnumKeyExA(product, 0, name, &n, nullptr, cls, &c, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(cls, "Dravix Application data");
    RegCloseKey(product);
}

TEST_F(AppData, ReadsStopAtTheBuffer) {
    const char* key = "Software\\Test";
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              nullptr),
              ERROR_SUCCESS);
    // Against a limit of 255, 254 characters and the NUL just fit, while 300 and the NUL make 301
    // and do not.
    std::string fits(254, 'f'), tooLong(300, 'l'), bare(255, 'b');
    RegSetValueExA(k, "fits", 0, REG_SZ, reinterpret_cast<const BYTE*>(fits.c_str()), 255);
    RegSetValueExA(k, "long", 0, REG_SZ, reinterpret_cast<const BYTE*>(tooLong.c_str()), 301);
    // Stored without its NUL and filling the buffer exactly: it would read unterminated.
    RegSetValueExA(k, "bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(bare.c_str()), 255);
    // Three bytes without a NUL: there is room, so the read has to end the string itself.
    RegSetValueExA(k, "short", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
    RegCloseKey(k);

    char buf[256];
    // The 'x' filling would show up in the comparison if the terminator were missing.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, key, "fits", buf, 255), 0);
    EXPECT_EQ(std::string(buf), fits);
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, key, "long", buf, 255), -1);
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, key, "bare", buf, 255), -1);
    EXPECT_STREQ(buf, "");
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, key, "short", buf, 255), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, "Software\\Missing", "x", buf, 255), -1);
}

TEST(AppendPathSeparator, AddsOneWhereMissing) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only a backslash counts as a separator, so "/" gains one, while an empty path stays empty
    // rather than becoming a root.
    for (const Case& c : {Case{"d:\\inst", "d:\\inst\\"}, Case{"d:\\inst\\", "d:\\inst\\"},
                          Case{"", ""}, Case{"/", "/\\"}}) {
        char buf[32];
        std::strcpy(buf, c.in);
        appendPathSeparator(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    // Passes when the call returns without touching the null pointer.
    appendPathSeparator(nullptr);
}

TEST_F(AppData, ParameterFolderIsCopiedToTheUser) {
    initialise(nullptr);
    writeMachineSetting("MS_PARA", "d:\\inst");
    // Only the machine hive was given the folder here. The returned path gains the separator,
    // while the copy left in the user hive keeps the text as stored.
    EXPECT_STREQ(getMSParaPath(), "d:\\inst\\");
    char buf[256];
    EXPECT_EQ(readUserSetting("MS_PARA", buf), 0);
    EXPECT_STREQ(buf, "d:\\inst");
}

} // namespace
