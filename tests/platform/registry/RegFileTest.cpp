/*
 * Exercises registry text export and import against a throwaway store, and the parsing of registry
 * key names. Most tests seed keys through the ordinary registry calls, run exportRegText or
 * importRegText, then read the store back or compare text. The fixture can swap in an empty store
 * midway, so a round trip shows that the text alone carries the data. Data passed to the seeding
 * helper is stored byte for byte, which is why many strings have an explicit length that counts
 * their terminator.
 */
#include <ionwright/platform/registry/RegFile.h>
#include <ionwright/platform/registry/Registry.h>
#include <ionwright/platform/registry/detail/RegistryStore.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ionwright::RegFileError;
using ionwright::RegFileFormat;
using ionwright::detail::Hive;

class RegFile : public iwtest::RegistrySandbox {
protected:
    // Moves to an empty store of its own, as a second machine would be (in the test's scratch
    // folder, which goes with the test).
    void freshStore() {
        // A folder already there would carry its keys into the new store, so it is removed first.
        // The variable is set before the reset, so a store opened afterwards finds the new path.
        std::string next = dir() + "-second";
        std::filesystem::remove_all(next);
        ::setenv("IONWRIGHT_REGISTRY_DIR", next.c_str(), 1);
        ionwright::resetRegistryStore();
    }
};

// The size written is exactly data.size(), so a string without an explicit NUL is stored
// unterminated. A failed assertion returns from this helper only; the calling test carries on.
void set(HKEY root, const char* path, const char* name, DWORD type, const std::string& data) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             DWORD(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

// Everything in a hive, as one comparable text.
std::string dump(Hive hive) {
    // Each value becomes name, type number and data. The data is rendered as REG_BINARY whatever
    // its real type, so a lost terminator or a changed type shows up as different text.
    std::vector<ionwright::detail::RegKeyDump> keys;
    if (ionwright::detail::regDumpTree(hive, "", keys) != ERROR_SUCCESS)
        return "<unreadable>";
    std::string s;
    for (const auto& k : keys) {
        s += "[" + k.path + "]\n";
        for (const auto& v : k.values)
            s += v.name + "|" + std::to_string(v.type) + "|" +
                 ionwright::regValueData(REG_BINARY, v.data, RegFileFormat::Regedit4) + "\n";
    }
    return s;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failure the
// caller still gets whatever is in out.
std::string exported(const char* key, RegFileFormat f) {
    std::string out;
    RegFileError e;
    EXPECT_TRUE(ionwright::exportRegText(key, f, out, e)) << e.text();
    return out;
}

// Collects values that are hard to carry as text. "InOperateTime" has no terminator and "Root"
// ends in two NULs, so neither matches a quoted string, which imports with exactly one. "Short
// dword" has three bytes, too few for dword notation, and others hold quotes, a line break or
// bytes above 0x7F.
void fillVariedStore() {
    std::string longBinary;
    // The bytes wrap at 256: i = 36 gives 252 and i = 37 gives 259, stored as 3. The blob so
    // covers zero, low and high bytes.
    for (int i = 0; i < 100; ++i)
        longBinary += char(i * 7);
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Orbanta", "Root", REG_SZ,
        std::string("c:\\Or\"banta\\\0", 14));
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\WizardLogic", "InOperateTime", REG_SZ,
        "05/03/2009 14:07:00");
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "", REG_SZ, std::string("default\0", 8));
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "Count", REG_DWORD,
        std::string("\x2a\0\0\x80", 4));
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "Short dword", REG_DWORD,
        std::string("\1\2\3", 3));
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "Blob", REG_BINARY, longBinary);
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "Empty", REG_NONE, "");
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "Path", REG_EXPAND_SZ,
        std::string("%ROOT%\\caf\xE9\x80\0", 13));
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "List", REG_MULTI_SZ,
        std::string("one\0two\0\0", 9));
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "Q", REG_QWORD, std::string(8, '\x11'));
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "Lines", REG_SZ, std::string("a\nb\0", 4));
    set(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Mixed", "Name with \"quotes\" and \\", REG_SZ,
        std::string("x\0", 2));
    HKEY k = nullptr;
    // Neither this key nor its parent "Empty Key" has values, so the round trip must also keep
    // keys that hold nothing.
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Empty Key\\Deeper", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegCloseKey(k);
}

TEST_F(RegFile, ExportImportsIntoAnEmptyStoreAsItWas) {
    fillVariedStore();
    const std::string before = dump(Hive::Machine);
    // The second pass exports from the store that the first pass imported, so it starts from
    // Version5's result rather than from the seeded keys.
    for (RegFileFormat f : {RegFileFormat::Version5, RegFileFormat::Regedit4}) {
        std::string text = exported("HKEY_LOCAL_MACHINE", f);
        freshStore();
        RegFileError e;
        ASSERT_TRUE(ionwright::importRegText(text, e)) << e.text() << "\n" << text;
        EXPECT_EQ(dump(Hive::Machine), before);
        // Exporting again under the short root name must give identical text, so the output
        // depends neither on how the root was spelled nor on the order of import.
        EXPECT_EQ(exported("HKLM", f), text);
    }
}

TEST_F(RegFile, ExportWritesTheFormatsNotation) {
    set(HKEY_CURRENT_USER, "Software\\A", "", REG_SZ, std::string("top\0", 4));
    set(HKEY_CURRENT_USER, "Software\\A", "n", REG_DWORD, std::string("\x2a\0\0\0", 4));
    set(HKEY_CURRENT_USER, "Software\\A\\B", "p", REG_EXPAND_SZ, std::string("%X%\0", 4));
    // The key is asked for in lower case but written as it was created. The dword bytes 2a 00 00
    // 00 are little-endian and become 0000002a. Version 5 writes expandable text as UTF-16, so the
    // four stored bytes of "%X%" and its NUL become eight; REGEDIT4 below keeps four.
    EXPECT_EQ(exported("HKCU\\software\\a", RegFileFormat::Version5),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\A]\n"
              "@=\"top\"\n"
              "\"n\"=dword:0000002a\n\n"
              "[HKEY_CURRENT_USER\\Software\\A\\B]\n"
              "\"p\"=hex(2):25,00,58,00,25,00,00,00\n\n");
    EXPECT_EQ(exported("HKEY_CURRENT_USER\\Software\\A\\B", RegFileFormat::Regedit4),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A\\B]\n\"p\"=hex(2):25,58,25,00\n\n");
    std::string out;
    RegFileError e;
    // A key that does not exist and a root that is not supported are both failures, not empty
    // exports.
    EXPECT_FALSE(ionwright::exportRegText("HKLM\\Software\\None", RegFileFormat::Version5, out, e));
    EXPECT_FALSE(ionwright::exportRegText("HKEY_CLASSES_ROOT", RegFileFormat::Version5, out, e));
}

TEST_F(RegFile, ImportAppliesDeletionsEscapesAndContinuations) {
    set(HKEY_LOCAL_MACHINE, "Software\\Old\\Child", "v", REG_SZ, std::string("x\0", 2));
    set(HKEY_LOCAL_MACHINE, "Software\\Keep", "gone", REG_SZ, std::string("x\0", 2));
    // Deleting a key or value that is not there must not fail the import. The text also has spaces
    // around an equals sign and a hex list continued on an indented line.
    const std::string text = "REGEDIT4\r\n"
                             "\r\n"
                             "; a comment\r\n"
                             "[-HKEY_LOCAL_MACHINE\\Software\\Old]\r\n"
                             "[-HKEY_LOCAL_MACHINE\\Software\\Never]\r\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\Keep]\r\n"
                             "\"gone\"=-\r\n"
                             "\"absent\"=-\r\n"
                             "\"Root\"=\"c:\\\\orbanta\\\\ \\\"q\\\"\"\r\n"
                             "\"n\" = dword:FFFFFFFF\r\n"
                             "\"bin\"=hex:01,02,\\\r\n"
                             "  03,ff\r\n"
                             "@=\"\"\r\n";
    RegFileError e;
    ASSERT_TRUE(ionwright::importRegText(text, e)) << e.text();
    HKEY k = nullptr;
    // "Old" had a child key, so its absence shows that a deletion takes the whole subtree.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Old", 0, KEY_READ, &k),
              ERROR_FILE_NOT_FOUND);
    const char* keep = "Software\\Keep";
    EXPECT_EQ(iwtest::readRaw(HKEY_LOCAL_MACHINE, keep, "gone"), "<missing>");
    EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, keep, "Root"), "c:\\orbanta\\ \"q\"");
    DWORD type = 0;
    EXPECT_EQ(iwtest::readRaw(HKEY_LOCAL_MACHINE, keep, "n", &type), std::string(4, '\xff'));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(iwtest::readRaw(HKEY_LOCAL_MACHINE, keep, "bin", &type), "\x01\x02\x03\xff");
    EXPECT_EQ(type, REG_BINARY);
    // An empty quoted string is stored as one NUL byte, not as zero bytes.
    EXPECT_EQ(iwtest::readRaw(HKEY_LOCAL_MACHINE, keep, ""), std::string(1, '\0'));
}

TEST_F(RegFile, VersionFiveFilesInUtf16AreRead) {
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Caf\xE9]\r\n"
                             "\"Name\"=\"\xE9t\xE9\"\r\n"
                             "\"Path\"=hex(2):25,00,e9,00,ac,20,00,00\r\n";
    std::string utf16 = "\xFF\xFE";
    // Widens each byte to one code unit, low byte first to match the FF FE mark. This works
    // because the only non-ASCII character, E9, has the same number in Unicode.
    for (unsigned char c : text) {
        char16_t u = c == 0xE9 ? 0x00E9 : c;
        utf16 += char(u & 0xFF);
        utf16 += char(u >> 8);
    }
    RegFileError e;
    ASSERT_TRUE(ionwright::importRegText(utf16, e)) << e.text();
    // C9 is the capital of E9, so the lookup must ignore case beyond ASCII too.
    EXPECT_EQ(iwtest::readString(HKEY_CURRENT_USER, "Software\\CAF\xC9", "name"), "\xE9t\xE9");
    // The eight UTF-16 bytes shrink to four in the store: code unit 20AC, the euro sign, becomes
    // the single byte 80 of the Windows code page.
    EXPECT_EQ(iwtest::readRaw(HKEY_CURRENT_USER, "Software\\Caf\xE9", "Path"),
              std::string("%\xE9\x80\0", 4));
}

TEST_F(RegFile, AMalformedLineFailsTheWholeFile) {
    struct Case {
        std::string body;
        int line;
    };
    const std::string good = "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"ok\"=\"applied?\"\n";
    const Case cases[] = {
        {"\"v\"=\"unterminated\n", 4},
        {"\"v\"=dword:123456789\n", 4},
        {"\"v\"=dword:xyz\n", 4},
        {"\"v\"=hex:01,zz\n", 4},
        {"\"v\"=hex(q):01\n", 4},
        {"\"v\"=hex:01,\\\n\"w\"=\"x\"\n", 4},
        {"\"v\"=\"a\\qb\"\n", 4},
        {"\"v\"=\"a\" trailing\n", 4},
        {"\"v\" \"x\"\n", 4},
        {"\"v\"=soon\n", 4},
        {"[HKEY_CLASSES_ROOT\\x]\n", 4},
        {"[HKEY_LOCAL_MACHINE\\x\n", 4},
        {"[-HKEY_LOCAL_MACHINE]\n", 4},
        {"just words\n", 4},
        {"[-HKEY_LOCAL_MACHINE\\Software\\T]\n\"v\"=\"x\"\n", 5},
        {"[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n", 4},
    };
    for (const auto& c : cases) {
        RegFileError e;
        EXPECT_FALSE(ionwright::importRegText("REGEDIT4\n" + good + c.body, e)) << c.body;
        EXPECT_EQ(e.line, c.line) << c.body << " -> " << e.text();
        // "ok" stands before the bad line and is valid, yet must not be stored: an import applies
        // everything or nothing. That also keeps one case from affecting the next.
        EXPECT_EQ(iwtest::readRaw(HKEY_LOCAL_MACHINE, "Software\\T", "ok"), "<missing>") << c.body;
    }
    RegFileError e;
    EXPECT_FALSE(ionwright::importRegText("REGEDIT5\n" + good, e));
    EXPECT_EQ(e.line, 1);
    EXPECT_FALSE(ionwright::importRegText("\"v\"=\"x\"\n", e));
    EXPECT_FALSE(ionwright::importRegText("REGEDIT4\n\"v\"=\"x\"\n", e));
    // A value before the first key line has nowhere to go, so it fails on its own line.
    EXPECT_EQ(e.line, 2);
    // Version 5 string types carry UTF-16: an odd byte count is not text.
    EXPECT_FALSE(ionwright::importRegText(
        "Windows Registry Editor Version 5.00\n" + good + "\"v\"=hex(2):41,00,42\n", e));
    EXPECT_EQ(e.line, 4);
}

// Needs no store, hence no fixture. The root name must match in full up to the backslash, so
// "HKLMX" is refused, while case is ignored and a root alone gives an empty path.
TEST(RegistryKeyText, NamesAHiveAndThePathBelowIt) {
    struct Case {
        const char* text;
        bool ok;
        HKEY hive;
        const char* path;
    };
    const Case cases[] = {
        {"HKLM\\Software\\T", true, HKEY_LOCAL_MACHINE, "Software\\T"},
        {"hkey_local_machine\\a", true, HKEY_LOCAL_MACHINE, "a"},
        {"HKCU", true, HKEY_CURRENT_USER, ""},
        {"HKEY_CURRENT_USER\\", true, HKEY_CURRENT_USER, ""},
        {"HKEY_CLASSES_ROOT\\x", false, nullptr, ""},
        {"HKLMX\\x", false, nullptr, ""},
        {"Software\\T", false, nullptr, ""},
        {"", false, nullptr, ""},
    };
    for (const auto& c : cases) {
        HKEY hive = nullptr;
        std::string path;
        ASSERT_EQ(ionwright::splitRegistryKey(c.text, hive, path), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(hive, c.hive) << c.text;
            EXPECT_EQ(path, c.path) << c.text;
        }
    }
}

} // namespace
