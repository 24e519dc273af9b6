/*
 * Runs the reg command of the tool and checks its exit status, its output and what it leaves in
 * the registry. Each test works in a sandbox store, filled either through the command itself or
 * through the registry helpers, so that both routes must see the same data. Success gives status
 * 0, a key or value that is not found or a bad import file gives 1, and a wrong request gives 2.
 */
#include <ionwright/platform/registry/Registry.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using RegCommand = iwtest::RegistrySandbox;

// The steps share one store and build on each other, so their order matters: the values set at the
// top are read, listed and deleted further down.
TEST_F(RegCommand, SetGetListDelete) {
    using V = std::vector<std::string>;
    struct Step {
        V words;
        int status;
        std::string out;
    };
    // A DWORD set as 0x2a reads back alone as decimal 42, but in a listing as dword:0000002a. Keys
    // and names match in any letter case. Deleting a whole root is refused with status 2.
    const Step steps[] = {
        {{"reg", "set", "HKLM\\Software\\Dravix\\Orbanta", "Root", "e:\\orbanta"}, 0, ""},
        {{"reg", "set", "HKEY_LOCAL_MACHINE\\Software\\Dravix\\Orbanta", "Count", "0x2a",
          "--dword"},
         0,
         ""},
        {{"reg", "set", "hkcu\\Software\\X", "", "default text"}, 0, ""},
        {{"reg", "get", "HKLM\\software\\dravix\\orbanta", "root"}, 0, "e:\\orbanta\n"},
        {{"reg", "get", "HKLM\\Software\\Dravix\\Orbanta", "Count"}, 0, "42\n"},
        {{"reg", "get", "HKLM\\Software\\Dravix\\Orbanta"},
         0,
         "\"Count\"=dword:0000002a\n\"Root\"=\"e:\\\\orbanta\"\n"},
        {{"reg", "get", "HKCU\\Software\\X", ""}, 0, "default text\n"},
        {{"reg", "list", "HKLM\\Software"}, 0, "key\tDravix\n"},
        // Sub keys first, then the values as .reg value lines, each marked.
        {{"reg", "set", "HKLM\\Software\\Dravix", "", "top"}, 0, ""},
        {{"reg", "list", "HKLM\\Software\\Dravix"}, 0, "key\tOrbanta\nvalue\t@=\"top\"\n"},
        {{"reg", "list", "HKLM\\Software\\Dravix\\Orbanta"},
         0,
         "value\t\"Count\"=dword:0000002a\nvalue\t\"Root\"=\"e:\\\\orbanta\"\n"},
        {{"reg", "list", "HKLM\\Software\\Missing"}, 1, ""},
        {{"reg", "set", "HKLM\\Software\\X", "n", "many", "--dword"}, 2, ""},
        {{"reg", "get", "HKLM\\Software\\Missing"}, 1, ""},
        {{"reg", "get", "HKCR\\Software"}, 2, ""},
        {{"reg", "delete", "HKLM\\Software\\Dravix\\Orbanta", "Count"}, 0, ""},
        {{"reg", "get", "HKLM\\Software\\Dravix\\Orbanta", "Count"}, 1, ""},
        {{"reg", "delete", "HKLM"}, 2, ""},
        {{"reg", "delete", "HKLM\\Software\\Dravix"}, 0, ""},
        {{"reg", "list", "HKLM\\Software"}, 0, ""},
        {{"reg", "frobnicate"}, 2, ""},
    };
    for (const auto& s : steps) {
        auto r = iwtest::runTool(s.words);
        std::string cmd;
        // The words are joined so that a failing step can be recognised in the message.
        for (const auto& w : s.words)
            cmd += w + " ";
        EXPECT_EQ(r.status, s.status) << cmd << r.err;
        EXPECT_EQ(r.out, s.out) << cmd;
        // A step that fails must also say why, under the tool's own prefix.
        if (s.status) {
            EXPECT_NE(r.err.find("ionwright: "), std::string::npos) << cmd;
        }
    }
}

TEST_F(RegCommand, ExportAndImportFiles) {
    iwtest::writeString(HKEY_CURRENT_USER, "Software\\Dravix\\Maldi-TOF\\V1.0", "MS_PARA", "d:\\p");
    iwtest::writeDword(HKEY_CURRENT_USER, "Software\\Dravix\\Maldi-TOF\\V1.0", "N", 7);
    // The export needs an existing directory to write its file into.
    std::filesystem::create_directories(dir());
    const std::string file = dir() + "/user.reg";
    auto r = iwtest::runTool({"reg", "export", "HKCU\\Software", file, "--regedit4"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "REGEDIT4");

    // The exported branch is removed first, so the value read after the import can only have come
    // from the file.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
    r = iwtest::runTool({"reg", "import", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(iwtest::readString(HKEY_CURRENT_USER, "Software\\Dravix\\Maldi-TOF\\V1.0", "MS_PARA"),
              "d:\\p");

    std::ofstream(dir() + "/bad.reg") << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\New]\n"
                                         "\"a\"=\"b\"\n\"c\"=dword:zz\n";
    r = iwtest::runTool({"reg", "import", dir() + "/bad.reg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 5"), std::string::npos) << r.err;
    HKEY k = nullptr;
    // The key and its first value were well formed, yet neither may be applied when a later line
    // fails.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, KEY_READ, &k),
              ERROR_FILE_NOT_FOUND);
}

} // namespace
