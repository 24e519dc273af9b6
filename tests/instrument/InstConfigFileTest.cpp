#include "InstFilesTestUtil.h"

#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/instrument/InstConfigFile.h>
#include <ionwright/instrument/detail/ConfigPasswords.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/platform/NumberFormat.h>
#include <ionwright/platform/registry/RegFile.h>
#include <ionwright/platform/registry/Registry.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>

namespace {

// Turns a resource number into the label that stands before the comma in the configuration file.
// Expected text is built from it, so a reworded label does not break the tests, while a changed
// number does.
std::string name(UINT id) {
    return ionwright::loadStringResource(id);
}

// Points the configuration and its backup at a scratch folder for one test.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = iwtest::scratch().dir();
        CMSDefinitions::SetDefaultConfigFilepath(CString(dir_ + "/"));
        CMSDefinitions::SetDefaultConfigBackupFilepath(CString(dir_ + "/"));
    }
    std::string main() const { return dir_ + "/config.dat"; }
    std::string backup() const { return dir_ + "/config.sav"; }
    std::string dir_;
};

// Reaches the protected members a host's derived class would use.
class OpenConfig : public CInstConfigFile {
public:
    using CInstConfigFile::GetInstrument;
    using CInstConfigFile::m_nBackupFlag;
    using CInstConfigFile::MakeParamString;
    using CInstConfigFile::MakeString;
};

// Gives the fields values for the layout and round-trip tests. The numbers and names differ from
// the defaults listed in the next test, so a field that Write or Read leaves out shows up as its
// default instead of passing unseen. A new field needs a line here, in the defaults test and in
// both of those tests.
void fillEveryField(CInstConfigFile& c) {
    c.m_strGeneralTextA = "text a";
    c.m_strGeneralTextB = "text b";
    c.m_nUnsignedA = 11;
    c.m_nUnsignedB = 3000;
    // Larger than 2147483647, the highest signed 32-bit value, so it survives only if it is
    // written and parsed as unsigned.
    c.m_nUnsignedC = 4000000000u;
    c.m_nUnsignedD = 14;
    c.m_nUnsignedE = 15;
    c.m_strNameC = "Probe C";
    c.m_strNameD = "Probe D";
    c.m_nIntA = -1;
    c.m_nIntB = 2;
    c.m_nIntC = -3;
    c.m_dDoubleA = 2.5;
    c.m_nIntD = 4;
    c.m_nUnsignedF = 16;
    c.m_nUnsignedG = 17;
    c.m_nUnsignedH = 18;
    c.m_nUnsignedI = 19;
    c.m_nUnsignedJ = 20;
    c.m_nUnsignedK = 21;
    c.m_nUnsignedL = 22;
    c.m_nIntE = 5;
    c.m_nIntF = 6;
    c.m_dDoubleB = 0.125;
    c.SetInstrumentNameIdentifier("VN-2291");
    c.SetInstrumentPassword("alpha");
    c.SetDevelopmentPassword("beta");
    c.m_nIntG = 7;
    c.m_nIntH = 8;
    c.m_dDoubleC = 36.5;
    // This value and the 2e6 below are small and large enough to be written with an exponent,
    // which the layout test checks.
    c.m_dDoubleD = 1e-7;
    c.m_dDoubleE = 2e6;
    c.m_nIntI = 9;
    c.m_dDoubleF = -30.25;
    c.m_dDoubleG = 50.5;
    for (int k = 0; k < CInstConfigFile::kPeakDisplayBlocks; ++k) {
        // Adding k makes the four blocks differ, so a block read into the wrong record is noticed.
        // Block 2, for example, gets 3.5, 4.5, 32, 42, 152 and 1602.
        auto& p = c.m_PeakDisplay[k];
        p.dValue1 = 1.5 + k;
        p.dValue2 = 2.5 + k;
        // Block 3 holds one less than the highest signed 32-bit value, to cover a large number
        // here as well.
        p.nValue3 = k == 3 ? 2147483646u : UINT(30 + k);
        p.nValue4 = 40 + k;
        p.dValue5 = 150.0 + k;
        p.dValue6 = 1600.0 + k;
    }
}

using InstConfigRegistry = iwtest::RegistrySandbox;

// The passwords are left out because their starting value depends on the registry and the defaults
// file; the sandboxed test below covers them.
TEST(InstConfigDefaults, EveryFieldStartsAtItsDefault) {
    CInstConfigFile c;
    EXPECT_EQ(c.m_nReadFlag, 0);
    EXPECT_EQ(c.m_strGeneralTextA, "");
    EXPECT_EQ(c.m_strGeneralTextB, "");
    EXPECT_EQ(c.m_nUnsignedA, 0u);
    EXPECT_EQ(c.m_nUnsignedB, 2000u);
    EXPECT_EQ(c.m_nUnsignedC, 240u);
    EXPECT_EQ(c.m_nUnsignedD, 1u);
    EXPECT_EQ(c.m_nUnsignedE, 1u);
    EXPECT_EQ(c.m_strNameC, "Default");
    EXPECT_EQ(c.m_strNameD, "Default");
    EXPECT_EQ(c.m_nIntA, 1);
    EXPECT_EQ(c.m_nIntB, 0);
    EXPECT_EQ(c.m_nIntC, 1);
    EXPECT_EQ(c.m_dDoubleA, 1.0);
    EXPECT_EQ(c.m_nIntD, 1);
    EXPECT_EQ(c.m_nUnsignedF, 0u);
    EXPECT_EQ(c.m_nUnsignedG, 0u);
    EXPECT_EQ(c.m_nUnsignedH, 450u);
    EXPECT_EQ(c.m_nUnsignedI, 200u);
    EXPECT_EQ(c.m_nUnsignedJ, 100u);
    EXPECT_EQ(c.m_nUnsignedK, 1000u);
    EXPECT_EQ(c.m_nUnsignedL, 800u);
    EXPECT_EQ(c.m_nIntE, 1);
    EXPECT_EQ(c.m_nIntF, 1);
    EXPECT_EQ(c.m_dDoubleB, 0.05);
    EXPECT_EQ(c.GetInstrumentNameIdentifier(), "");
    EXPECT_EQ(c.m_nIntG, 0);
    EXPECT_EQ(c.m_nIntH, 0);
    EXPECT_EQ(c.m_dDoubleC, 35.0);
    EXPECT_EQ(c.m_dDoubleD, 1000.0);
    EXPECT_EQ(c.m_dDoubleE, 1500.0);
    EXPECT_EQ(c.m_nIntI, 0);
    EXPECT_EQ(c.m_dDoubleF, 30.0);
    EXPECT_EQ(c.m_dDoubleG, 50.0);
    for (const auto& p : c.m_PeakDisplay) {
        EXPECT_EQ(p.dValue1, 0.0);
        EXPECT_EQ(p.dValue2, 0.0);
        EXPECT_EQ(p.nValue3, 0u);
        EXPECT_EQ(p.nValue4, 1);
        EXPECT_EQ(p.dValue5, 100.0);
        EXPECT_EQ(p.dValue6, 1000.0);
    }
    EXPECT_EQ(OpenConfig().m_nBackupFlag, 0);
}

// The value a line "NAME"="value" of the shipped defaults file gives.
std::string shipped(const std::string& name) {
    const std::string text = iwtest::readFile(std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) +
                                              "/resources/machine-defaults.reg");
    const std::string key = "\"" + name + "\"=\"";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return "<none>";
    return text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
}

struct MachineDefaultsAt {
    explicit MachineDefaultsAt(const std::string& file) {
        env.set("IONWRIGHT_MACHINE_DEFAULTS", file);
    }
    iwtest::ScopedEnv env;
};

// A new configuration's passwords: the machine settings, else the shipped defaults (the store's
// copy of them first, then the data file), else none; the library itself holds no password.
TEST_F(InstConfigRegistry, PasswordsComeFromTheMachineSettingsElseTheShippedDefaults) {
    const std::string instrument = shipped("INSTRUMENT_PASSWORD");
    const std::string development = shipped("DEVELOPMENT_PASSWORD");
    ASSERT_NE(instrument, "<none>");
    ASSERT_NE(development, "<none>");
    {
        // A library run from its build tree finds the file in its sources.
        CInstConfigFile c;
        EXPECT_EQ(c.GetInstrumentPassword(), instrument.c_str());
        EXPECT_EQ(c.GetDevelopmentPassword(), development.c_str());
    }
    const std::string dir = iwtest::scratch().dir().string();
    iwtest::writeFile(dir + "/site.reg",
                      "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_LOCAL_MACHINE\\Software\\Dravix\\Machine Defaults]\n"
                      "\"INSTRUMENT_PASSWORD\"=\"site-file\"\n");
    {
        MachineDefaultsAt file(dir + "/site.reg");
        CInstConfigFile c;
        EXPECT_EQ(c.GetInstrumentPassword(), "site-file");
        EXPECT_EQ(c.GetDevelopmentPassword(), ""); // not in that file: none
    }
    {
        MachineDefaultsAt none(dir + "/absent.reg");
        CInstConfigFile c;
        EXPECT_EQ(c.GetInstrumentPassword(), "");
        EXPECT_EQ(c.GetDevelopmentPassword(), "");
    }
    // The file imported into the store: the store's copy is the one read.
    ionwright::RegFileError error;
    ASSERT_TRUE(ionwright::importRegFile(dir + "/site.reg", error)) << error.text();
    ASSERT_TRUE(iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Machine Defaults",
                                    "INSTRUMENT_PASSWORD", "site-store"));
    {
        CInstConfigFile c;
        EXPECT_EQ(c.GetInstrumentPassword(), "site-store");
        EXPECT_EQ(c.GetDevelopmentPassword(), development.c_str());
    }
    writeMachineSetting("INSTRUMENT_PASSWORD", "site-instrument");
    writeMachineSetting("DEVELOPMENT_PASSWORD", "site-development");
    CInstConfigFile c;
    EXPECT_EQ(c.GetInstrumentPassword(), "site-instrument");
    EXPECT_EQ(c.GetDevelopmentPassword(), "site-development");
}

// The bytes of the sections a program loads (code and data, not the debug information) of an
// ELF file.
std::string loadedBytes(const std::string& file) {
    const std::string elf = iwtest::readFile(file);
    if (elf.size() < sizeof(Elf64_Ehdr))
        return {};
    Elf64_Ehdr header;
    std::memcpy(&header, elf.data(), sizeof header);
    std::string out;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        const size_t at = header.e_shoff + size_t(i) * header.e_shentsize;
        if (at + sizeof section > elf.size())
            break;
        std::memcpy(&section, elf.data() + at, sizeof section);
        if ((section.sh_flags & SHF_ALLOC) && section.sh_type == SHT_PROGBITS &&
            section.sh_offset + section.sh_size <= elf.size())
            out.append(elf, section.sh_offset, section.sh_size);
    }
    return out;
}

TEST(InstConfigDefaults, TheLibraryHoldsNoPassword) {
    Dl_info info{};
    // dladdr finds the loaded object that contains the given address, so the test examines the
    // very library it is running with, wherever that was built. It returns 0 when no object
    // matches.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&ionwright::defaultInstrumentPassword), &info), 0);
    const std::string library = loadedBytes(info.dli_fname);
    // Guards the searches below: in an empty or barely read file nothing would be found, and the
    // test would pass without having checked anything.
    ASSERT_GT(library.size(), 100000u);
    for (const char* name : {"INSTRUMENT_PASSWORD", "DEVELOPMENT_PASSWORD"}) {
        const std::string secret = shipped(name);
        // As a string table holds a literal: between the NULs that end it and the one before.
        const std::string literal = std::string(1, '\0') + secret + std::string(1, '\0');
        // The message gives the setting's name and the library's path but not the password, so a
        // failure does not print it.
        EXPECT_EQ(library.find(literal), std::string::npos) << name << " is in " << info.dli_fname;
    }
}

// Both setters ignore an empty string, whether it is a literal or a default CString. A password
// can therefore be replaced through them but not cleared.
TEST(InstConfigDefaults, AnEmptyPasswordChangesNothing) {
    CInstConfigFile c;
    c.SetInstrumentPassword("first");
    c.SetInstrumentPassword("");
    EXPECT_EQ(c.GetInstrumentPassword(), "first");
    c.SetDevelopmentPassword("second");
    c.SetDevelopmentPassword(CString());
    EXPECT_EQ(c.GetDevelopmentPassword(), "second");
}

TEST_F(ConfigFile, WritesTheLayoutLineByLine) {
    CInstConfigFile c;
    fillEveryField(c);
    ASSERT_EQ(c.Write(), 1);
    std::vector<std::string> lines = iwtest::readLines(main());
    // The file opens with a title line, a blank line, the first general text and another blank
    // line.
    std::vector<std::string> expected = {name(24001), "", name(24002) + ",text a", ""};
    // Appends one "label,value" line. The calls below are joined by comma operators, which run
    // from left to right, so their order is the order of the lines in the file.
    auto e = [&](UINT id, const std::string& v) { expected.push_back(name(id) + "," + v); };
    // The order follows neither the resource numbers nor the members: 24032 closes this group
    // after 24050's neighbours have been passed, and whole lines are compared by position.
    // Exponents have three digits, so 1e-7 is written as 1e-007 and 2e6 as 2e+006.
    e(24030, "5"), e(24031, "6"), e(24039, "7"), e(24040, "8"), e(24041, "36.5"),
        e(24042, "1e-007"), e(24043, "2e+006"), e(24045, "9"), e(24046, "-30.25"), e(24047, "50.5"),
        e(24032, "0.125");
    expected.push_back("");
    e(24005, "11"), e(24006, "3000"), e(24007, "4000000000"), e(24008, "14"), e(24009, "15"),
        e(24010, "Probe C"), e(24011, "Probe D"), e(24018, "-3"), e(24012, "2.5"), e(24019, "-1"),
        e(24021, "2"), e(24013, "18"), e(24014, "19"), e(24015, "20"), e(24016, "21"),
        e(24017, "22"), e(24204, "16"), e(24205, "4"), e(24206, "17"), e(24033, "VN-2291"),
        e(24044, "text b"), e(50733, "alpha"), e(50741, "beta");
    // Each block is a blank line, a start marker, six entries and an end marker. The two integer
    // entries come first, then the four doubles, which is not the order in which fillEveryField
    // sets them.
    for (int k = 0; k < 4; ++k) {
        expected.push_back("");
        expected.push_back("PeakDisplay" + std::to_string(k));
        e(26501, k == 3 ? "2147483646" : std::to_string(30 + k));
        e(26502, std::to_string(40 + k));
        e(26503, ionwright::formatGeneral(1.5 + k));
        e(26504, ionwright::formatGeneral(2.5 + k));
        e(26505, ionwright::formatGeneral(150.0 + k));
        e(26506, ionwright::formatGeneral(1600.0 + k));
        expected.push_back("EndOfPeakDisplay" + std::to_string(k));
    }
    // Comparing the whole list also catches a missing, extra or moved line.
    EXPECT_EQ(lines, expected);
}

TEST_F(ConfigFile, WriteThenReadRestoresEveryField) {
    CInstConfigFile out;
    fillEveryField(out);
    ASSERT_EQ(out.Write(), 1);

    // A second object starts from the defaults, so a value that matches below must have come from
    // the file.
    CInstConfigFile in;
    ASSERT_EQ(in.Read(), 1);
    EXPECT_EQ(in.m_nReadFlag, 1);
    EXPECT_EQ(in.m_strGeneralTextA, "text a");
    EXPECT_EQ(in.m_strGeneralTextB, "text b");
    EXPECT_EQ(in.m_nUnsignedA, 11u);
    EXPECT_EQ(in.m_nUnsignedB, 3000u);
    EXPECT_EQ(in.m_nUnsignedC, 4000000000u);
    EXPECT_EQ(in.m_nUnsignedD, 14u);
    EXPECT_EQ(in.m_nUnsignedE, 15u);
    EXPECT_EQ(in.m_strNameC, "Probe C");
    EXPECT_EQ(in.m_strNameD, "Probe D");
    EXPECT_EQ(in.m_nIntA, -1);
    EXPECT_EQ(in.m_nIntB, 2);
    EXPECT_EQ(in.m_nIntC, -3);
    EXPECT_EQ(in.m_dDoubleA, 2.5);
    EXPECT_EQ(in.m_nIntD, 4);
    EXPECT_EQ(in.m_nUnsignedF, 16u);
    EXPECT_EQ(in.m_nUnsignedG, 17u);
    EXPECT_EQ(in.m_nUnsignedH, 18u);
    EXPECT_EQ(in.m_nUnsignedI, 19u);
    EXPECT_EQ(in.m_nUnsignedJ, 20u);
    EXPECT_EQ(in.m_nUnsignedK, 21u);
    EXPECT_EQ(in.m_nUnsignedL, 22u);
    EXPECT_EQ(in.m_nIntE, 5);
    EXPECT_EQ(in.m_nIntF, 6);
    EXPECT_EQ(in.m_dDoubleB, 0.125);
    EXPECT_EQ(in.GetInstrumentNameIdentifier(), "VN-2291");
    EXPECT_EQ(in.GetInstrumentPassword(), "alpha");
    EXPECT_EQ(in.GetDevelopmentPassword(), "beta");
    EXPECT_EQ(in.m_nIntG, 7);
    EXPECT_EQ(in.m_nIntH, 8);
    EXPECT_EQ(in.m_dDoubleC, 36.5);
    // 1e-7 has no exact binary form, so this check allows a few units in the last place. The other
    // doubles here are exact in binary and are compared with plain equality.
    EXPECT_DOUBLE_EQ(in.m_dDoubleD, 1e-7);
    EXPECT_EQ(in.m_dDoubleE, 2e6);
    EXPECT_EQ(in.m_nIntI, 9);
    EXPECT_EQ(in.m_dDoubleF, -30.25);
    EXPECT_EQ(in.m_dDoubleG, 50.5);
    for (int k = 0; k < 4; ++k) {
        const auto& p = in.m_PeakDisplay[k];
        EXPECT_EQ(p.dValue1, 1.5 + k) << k;
        EXPECT_EQ(p.dValue2, 2.5 + k) << k;
        EXPECT_EQ(p.nValue3, k == 3 ? 2147483646u : UINT(30 + k)) << k;
        EXPECT_EQ(p.nValue4, 40 + k) << k;
        EXPECT_EQ(p.dValue5, 150.0 + k) << k;
        EXPECT_EQ(p.dValue6, 1600.0 + k) << k;
    }
}

TEST_F(ConfigFile, AnEntryMissingFromTheFileKeepsItsValue) {
    iwtest::writeFile(main(), name(24001) + "\n" + name(24006) + ",3000\n");
    CInstConfigFile c;
    c.m_nUnsignedA = 77;
    ASSERT_EQ(c.Read(), 1);
    EXPECT_EQ(c.m_nReadFlag, 1);
    EXPECT_EQ(c.m_nUnsignedB, 3000u);
    EXPECT_EQ(c.m_nUnsignedA, 77u);
    EXPECT_EQ(c.m_nUnsignedC, 240u);
    EXPECT_EQ(c.m_strNameC, "Default");
    EXPECT_EQ(c.m_dDoubleC, 35.0);
    EXPECT_EQ(c.m_PeakDisplay[0].dValue5, 100.0);
}

TEST_F(ConfigFile, AHandWrittenFileWithWindowsLineEndsReads) {
    std::string text = name(24001) + "\n\n" + name(24010) + ",Hand Made\n" + name(24041) +
                       ",12.75\n" + name(24033) + ",XR-7\n\nPeakDisplay1\n" + name(26505) +
                       ",250\nEndOfPeakDisplay1\n";
    iwtest::writeFile(main(), iwtest::crlf(text));
    CInstConfigFile c;
    ASSERT_EQ(c.Read(), 1);
    EXPECT_EQ(c.m_strNameC, "Hand Made");
    EXPECT_EQ(c.m_dDoubleC, 12.75);
    EXPECT_EQ(c.GetInstrumentNameIdentifier(), "XR-7");
    EXPECT_EQ(c.m_PeakDisplay[1].dValue5, 250.0);
}

TEST_F(ConfigFile, APeakDisplayEntryChangesOnlyItsOwnBlock) {
    std::string text = name(24001) + "\n";
    for (int k = 0; k < 4; ++k) {
        text += "\nPeakDisplay" + std::to_string(k) + "\n";
        if (k == 2)
            text += name(26503) + ",7.5\n";
        text += "EndOfPeakDisplay" + std::to_string(k) + "\n";
    }
    iwtest::writeFile(main(), text);
    CInstConfigFile c;
    ASSERT_EQ(c.Read(), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(c.m_PeakDisplay[k].dValue1, k == 2 ? 7.5 : 0.0) << k;
}

TEST_F(ConfigFile, APeakDisplayBlockMissingFromTheFileKeepsItsRecord) {
    iwtest::writeFile(main(), name(24001) + "\n\nPeakDisplay2\n" + name(26503) + ",7.5\n" +
                                  "EndOfPeakDisplay2\n");
    CInstConfigFile c;
    ASSERT_EQ(c.Read(), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(c.m_PeakDisplay[k].dValue1, k == 2 ? 7.5 : 0.0) << k;
}

TEST_F(ConfigFile, AMissingFileChangesNothing) {
    CInstConfigFile c;
    c.m_nIntA = 5;
    EXPECT_EQ(c.Read(), 0);
    // The flag stays 0 after a failed read, so it tells a loaded configuration from one that still
    // holds its starting values.
    EXPECT_EQ(c.m_nReadFlag, 0);
    EXPECT_EQ(c.m_nIntA, 5);
}

TEST_F(ConfigFile, TheBackupGoesToItsOwnFile) {
    OpenConfig c;
    c.m_strNameC = "backed up";
    ASSERT_EQ(c.WriteBackupFile(), 1);
    // The flag is back at 0 once the backup is written. If it stayed set, the Write below could go
    // to the backup path again.
    EXPECT_EQ(c.m_nBackupFlag, 0);
    EXPECT_TRUE(std::filesystem::exists(backup()));
    EXPECT_FALSE(std::filesystem::exists(main()));
    ASSERT_EQ(c.Write(), 1);
    EXPECT_TRUE(std::filesystem::exists(main()));
    // The backup is never read.
    std::filesystem::remove(main());
    // Only the backup is left in the folder now, so a successful read would have to come from it.
    CInstConfigFile fresh;
    EXPECT_EQ(fresh.Read(), 0);
    EXPECT_EQ(fresh.m_strNameC, "Default");
}

TEST_F(ConfigFile, OnlyOwnerAndGroupMayReadTheFiles) {
    iwtest::writeFile(main(), "old\n");
    ::chmod(main().c_str(), 0666);
    CInstConfigFile c;
    ASSERT_EQ(c.Write(), 1);
    ASSERT_EQ(c.WriteBackupFile(), 1);
    for (const std::string& f : {main(), backup()}) {
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0007, 0u) << f;
        EXPECT_EQ(st.st_mode & 0600, 0600u) << f;
    }
}

TEST_F(ConfigFile, PasswordsNeverReachTheTrace) {
    std::vector<std::string> trace;
    // The sink holds a reference to the local list, so it has to be removed before the list goes
    // out of scope.
    ionwright::setTraceSink([&](const std::string& line) { trace.push_back(line); });
    ionwright::setGlobalTraceLevel(5);
    {
        CInstConfigFile c;
        c.SetInstrumentPassword("hunter2-instrument");
        c.SetDevelopmentPassword("hunter2-development");
        ASSERT_EQ(c.Write(), 1);
        CInstConfigFile d;
        ASSERT_EQ(d.Read(), 1);
        // A read that fails may trace different lines from one that succeeds, so both paths are
        // run with the passwords in memory.
        CMSDefinitions::SetDefaultConfigFilepath(CString(dir_ + "/missing/"));
        EXPECT_EQ(d.Read(), 0);
    }
    ionwright::setGlobalTraceLevel(0);
    ionwright::setTraceSink({});
    for (const auto& line : trace)
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

// A disk that fills up and is cleared again: the next Write writes the configuration once, with
// the values it holds then.
TEST_F(ConfigFile, AWriteRetriedAfterAFullDiskWritesTheFileOnce) {
    CInstConfigFile c;
    int result = iwtest::inChildWithFileSizeLimit(200, [&] {
        // The two attempts use different values, so the file shows which one its text was made
        // for.
        c.m_nUnsignedB = 3000;
        if (c.Write() != 0)
            return 10;
        iwtest::liftFileSizeLimit();
        c.m_nUnsignedB = 4000;
        return c.Write() == 1 ? 0 : 11;
    });
    ASSERT_EQ(result, 0);
    std::vector<std::string> lines = iwtest::readLines(main());
    // A second title line would mean that text left over from the failed attempt had been written
    // along with the new one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), name(24001)), 1);
    CInstConfigFile in;
    ASSERT_EQ(in.Read(), 1);
    EXPECT_EQ(in.m_nUnsignedB, 4000u);
}

TEST_F(ConfigFile, AFailedWriteReportsFailure) {
    // As with the HPLC file, Write does not create the folders of its path.
    CMSDefinitions::SetDefaultConfigFilepath(CString(dir_ + "/no/such/folder/"));
    CInstConfigFile c;
    EXPECT_EQ(c.Write(), 0);
}

TEST_F(InstConfigRegistry, InstrumentValuesFallBackAndAreFound) {
    OpenConfig c;
    // With nothing in the sandboxed registry the instrument is "Generic" and a value that cannot
    // be found reads as "0", so callers get a usable string and no error.
    EXPECT_EQ(c.GetInstrument(), "Generic");
    EXPECT_EQ(c.GetInstrumentRegistryValue("NoSuchValue"), "0");

    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Dravix", 0, nullptr, 0,
                             KEY_READ | KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    // A char array, so that sizeof counts the closing NUL: 4 bytes for "XR7". The size passed for
    // REG_SZ data has to include it.
    const char instrument[] = "XR7";
    ASSERT_EQ(RegSetValueEx(key, "Instrument", 0, REG_SZ, reinterpret_cast<const BYTE*>(instrument),
                            sizeof instrument),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Values of an instrument live in a subkey that carries the instrument's name, so the lookup
    // takes two steps: first the name, then the value below it.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Dravix\\XR7", 0, nullptr, 0,
                             KEY_READ | KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    const char value[] = "4";
    ASSERT_EQ(RegSetValueEx(key, "Sources", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // The same object gave the fallback earlier, so the registry is consulted at each call and the
    // first answer is not kept.
    EXPECT_EQ(c.GetInstrument(), "XR7");
    EXPECT_EQ(c.GetInstrumentRegistryValue("Sources"), "4");
    // Here the instrument's key exists and only the value is missing; the result is the same "0"
    // as without a key.
    EXPECT_EQ(c.GetInstrumentRegistryValue("Other"), "0");
}

TEST(InstConfigReport, LinesAreLabelSeparatorsAndValue) {
    OpenConfig c;
    // Without a count one separator is written. The last argument is the number of decimals, so 0
    // in the next line gives "2" with no decimal point.
    EXPECT_EQ(c.MakeParamString(24010u, ':', 2.345, 2u), name(24010) + ":2.35");
    EXPECT_EQ(c.MakeParamString(24010u, 3u, '.', 2.0, 0u), name(24010) + "...2");
    // MakeString writes a double with one decimal. 3.25 is exact in binary and lies halfway, so it
    // is rounded to the even digit, 3.2, while 3.26 gives 3.3.
    EXPECT_EQ(c.MakeString("Label", ' ', 2, 3.25), "Label  3.2");
    EXPECT_EQ(c.MakeString("Label", ' ', 0, 3.26), "Label3.3");
    CString text = "value";
    // A negative count writes no separator at all, the same as 0.
    EXPECT_EQ(c.MakeString("Label", '-', -1, text), "Labelvalue");
    EXPECT_EQ(c.MakeString("Label", '-', 2, text), "Label--value");
}

TEST(InstConfigReport, EachPrintingListReplacesTheLast) {
    CInstConfigFile c;
    CStringList* first = c.GetPrintingStrings(':');
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsEmpty());
    first->AddTail("line");
    // The line added to the first list must not appear in this one. The test does not touch the
    // first pointer after this call, and neither should a caller.
    CStringList* second = c.GetPrintingStrings(':');
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsEmpty());
}

} // namespace

namespace {

TEST(InstConfigCommand, ShowsTheExampleWithPasswordsMasked) {
    auto r = iwtest::runTool({"config", "show", "--dir", iwtest::example("")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(name(24010) + std::string(32 - name(24010).size(), ' ') + " ESI Probe\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(name(50733)), std::string::npos);
    EXPECT_NE(r.out.find("********"), std::string::npos);
    EXPECT_EQ(r.out.find("change-me"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PeakDisplay3\n"), std::string::npos);
}

TEST(InstConfigCommand, WritesTheConfigurationAndItsBackup) {
    std::string dir = iwtest::scratch().dir().string();
    std::filesystem::copy_file(iwtest::example("config.dat"), dir + "/config.dat");
    EXPECT_EQ(iwtest::runTool({"config", "write", "--backup", "--dir", dir}).status, 0);
    ASSERT_TRUE(std::filesystem::exists(dir + "/config.sav"));
    CMSDefinitions::SetDefaultConfigFilepath(CString(dir + "/"));
    std::filesystem::rename(dir + "/config.sav", dir + "/config.dat");
    CInstConfigFile c;
    ASSERT_EQ(c.Read(), 1);
    EXPECT_EQ(c.m_strNameC, "ESI Probe");
    EXPECT_EQ(c.GetDevelopmentPassword(), "change-me-too");
    EXPECT_EQ(c.m_PeakDisplay[3].dValue6, 10000.0);

    std::string fresh = iwtest::scratch().path("new");
    EXPECT_EQ(iwtest::runTool({"config", "write", "--dir", fresh}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(fresh + "/config.dat"));
}

// A configuration that cannot be read is neither shown as defaults nor replaced by them: its
// passwords would go with it. --force writes the defaults over it.
TEST(InstConfigCommand, AConfigurationItCannotReadIsKept) {
    std::string utf16 = "\xFF\xFE";
    for (char c : iwtest::readFile(iwtest::example("config.dat")))
        utf16 += std::string(1, c) + '\0';
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"saved as UTF-16", utf16},
        {"empty", ""},
        {"some other file", "[Settings]\nColour=blue\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        iwtest::Scratch scratch(c.what); // a fresh folder for each
        const std::string dir = scratch.dir();
        iwtest::writeFile(dir + "/config.dat", c.bytes);
        auto shown = iwtest::runTool({"config", "show", "--dir", dir});
        EXPECT_NE(shown.status, 0) << shown.out;
        EXPECT_EQ(shown.out.find("********"), std::string::npos) << shown.out;
        for (bool backup : {false, true}) {
            std::vector<std::string> words = {"config", "write", "--dir", dir};
            if (backup)
                words.push_back("--backup");
            EXPECT_NE(iwtest::runTool(words).status, 0);
            EXPECT_EQ(iwtest::readFile(dir + "/config.dat"), c.bytes);
            EXPECT_FALSE(std::filesystem::exists(dir + "/config.sav"));
        }
        EXPECT_EQ(iwtest::runTool({"config", "write", "--dir", dir, "--force"}).status, 0);
        EXPECT_EQ(iwtest::runTool({"config", "show", "--dir", dir}).status, 0);
    }
}

} // namespace
