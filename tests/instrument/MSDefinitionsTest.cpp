/*
 * Checks the static table of default paths, the instrument type lookup and the registry walk
 * against a sandboxed registry. The table and the looked-up type are process-wide and keep earlier
 * results, so most checks live in named scenarios that run in a fresh process. A test first stores
 * registry values, then run starts the scenario, which calls the library and returns its failures.
 * Expected values that vary by case travel in environment variables. The registry walk keeps no
 * such state and is tested directly in the test process.
 */
#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/outside/Trace.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The table's members are protected; the tests read them as a host's derived class would.
struct Table : CMSDefinitions {
    using CMSDefinitions::m_strCalibrateExperimentFilepath;
    using CMSDefinitions::m_strDefaultConfigFilepath;
    using CMSDefinitions::m_strDefaultConfigpath;
    using CMSDefinitions::m_strDefaultDataFilepath;
    using CMSDefinitions::m_strDefaultExperimentPath;
    using CMSDefinitions::m_strDefaultInstParamFilepath;
    using CMSDefinitions::m_strDefaultInstrumentPath;
    using CMSDefinitions::m_strDefaultMaldiPatternFilename;
    using CMSDefinitions::m_strDefaultQCFilepath;
    using CMSDefinitions::m_strDefaultVxWorksPath;
    using CMSDefinitions::m_strIsKeldane;
    using CMSDefinitions::m_strKeldaneHTMLPath;
    using CMSDefinitions::m_strKeldaneInstrument;
    using CMSDefinitions::m_strProjectPath;
    using CMSDefinitions::m_strTuneExperimentFilepath;
};

// The same subkey is used under the current user and the local machine, and several tests depend
// on which of the two copies is read.
const char* const kUserKey = "Software\\Dravix\\Maldi-TOF\\V1.0";
const char* const kOrbanta = "Software\\Dravix\\Orbanta";
const char* const kControl = "SOFTWARE\\Dravix\\InstrumentControl";
const std::string kHtml = "c:\\Keldane\\Instruments\\HTML\\";

std::string s(const CString& c) {
    return c.str();
}

// Each scenario starts in a process of its own, so the path table holds its load values and
// the instrument type has never been looked up.
iwtest::Scenarios scenarios({
    {"LoadValues",
     [] {
         // No start-up call has been made, so these are the values the static members are
         // initialised with.
         iwtest::Checks c;
         c.eq(s(Table::m_strDefaultConfigpath), "c:\\orbanta\\", "config path");
         c.eq(s(CMSDefinitions::GetDefaultExperimentPath()), "c:\\orbanta\\default.pro\\acqudb\\",
              "experiment path");
         c.eq(s(CMSDefinitions::GetDefaultMaldiPatternFilePath()), "c:\\Orbanta\\Hybrex\\",
              "pattern folder");
         c.eq(s(CMSDefinitions::GetKeldaneInstFilePath()), kHtml, "html folder");
         c.eq(s(CMSDefinitions::GetDefaultDataFilepath()),
              "c:\\orbanta\\default.pro\\data\\default.raw", "built data file");
         c.eq(s(CMSDefinitions::GetDefaultDataPath()), "c:\\orbanta\\default.pro\\data\\",
              "built data path");
         c.eq(s(CMSDefinitions::GetReadiwiseDefaultDataPath()),
              "c:\\orbanta\\Readiwise.pro\\data\\", "readiwise data");
         c.eq(s(CMSDefinitions::GetDefaultInstParamFilepath()),
              "c:\\orbanta\\default.pro\\acqudb\\default.ipr", "inst param file");
         c.eq(s(CMSDefinitions::GetDefaultCalFilepath()),
              "c:\\orbanta\\default.pro\\acqudb\\Uncal.cal", "cal file");
         c.eq(s(CMSDefinitions::GetAutoTuneIPRFilepath()), "c:\\orbanta\\autotune.ipr", "autotune");
         c.eq(s(CMSDefinitions::GetUntitledFilename()), "Untitled.ipr", "untitled");
         // The folder already ends in a backslash and the built name brings its own, so two in a
         // row are expected.
         c.eq(s(CMSDefinitions::GetKeldaneXml2IprFile()), kHtml + "\\XMLtoIPR.xsl", "xsl");
         c.eq(s(CMSDefinitions::GetDeadtimeTable()), "c:\\orbanta\\montecarlo.txt", "deadtime");
         c.eq(s(CMSDefinitions::GetReadiwiseBackupIprFile()),
              "c:\\orbanta\\default.pro\\default.ipr", "readiwise ipr");
         return c.failures;
     }},
    {"NothingSet",
     [] {
         CMSDefinitions::SetMSDefinitions();
         iwtest::Checks c;
         c.eq(s(Table::m_strTuneExperimentFilepath), "c:\\orbanta\\tuneexp.exp", "D member kept");
         // This member differs from the getter of nearly the same name, which builds its answer
         // below the project's acqudb folder, as LoadValues shows.
         c.eq(s(Table::m_strDefaultInstParamFilepath), "c:\\orbanta\\default.ipr", "D member kept");
         // A fresh machine gets the root key made without "Root": R is a lone backslash.
         c.eq(s(Table::m_strProjectPath), "\\default.pro", "project path on an empty root");
         c.eq(s(Table::m_strDefaultInstrumentPath), "\\", "instrument path");
         // Raw bytes are compared because a stored empty string is a single terminator byte, which
         // tells it apart from a value that was never written.
         c.eq(iwtest::readRaw(HKEY_CURRENT_USER, kUserKey, "MS_PARA"), std::string(1, '\0'),
              "empty MS_PARA written to the user key");
         c.eq(s(Table::m_strKeldaneHTMLPath), kHtml, "type 1 with an empty instrument name");
         c.eq(s(Table::m_strKeldaneInstrument), "", "instrument name read as empty");
         c.eq(s(Table::m_strIsKeldane), "FALSE", "flag");
         return c.failures;
     }},
    {"FullStartUp",
     [] {
         CMSDefinitions::SetMSDefinitions();
         iwtest::Checks c;
         // The registry holds d:\inst without a trailing backslash. Start-up adds it, since file
         // names are appended directly to this path.
         c.eq(s(Table::m_strDefaultConfigpath), "d:\\inst\\", "D gets its backslash");
         c.eq(s(Table::m_strTuneExperimentFilepath), "d:\\inst\\tuneexp.exp", "tune experiment");
         c.eq(s(Table::m_strDefaultConfigFilepath), "d:\\inst\\config.dat", "config");
         c.eq(s(Table::m_strDefaultMaldiPatternFilename), "d:\\inst\\line.ptn", "pattern");
         // The instrument path follows the Root value e:\root, while the members checked above
         // follow the parameter folder d:\inst.
         c.eq(s(Table::m_strDefaultInstrumentPath), "e:\\root\\", "R wins over D");
         c.eq(s(Table::m_strDefaultDataFilepath), "e:\\root\\default.pro\\data\\default.raw",
              "data file member");
         c.eq(s(Table::m_strDefaultExperimentPath), "e:\\root\\default.pro\\acqudb\\",
              "experiments");
         c.eq(s(Table::m_strDefaultVxWorksPath), "e:\\root\\VxWorks\\", "vxworks");
         // Neither folder reaches this member, so it keeps its load value even though its
         // neighbours move.
         c.eq(s(Table::m_strDefaultQCFilepath), "c:\\orbanta\\qc.txt", "untouched member");
         c.eq(s(CMSDefinitions::KeldaneAutotuneReportFilePath()), "e:\\root\\Tessary\\Reports",
              "report folder");
         c.eq(s(CMSDefinitions::GetMSRootDrive()), "e:", "drive");
         c.eq(s(CMSDefinitions::GetReferenceDirectory()), "e:\\root\\Ref\\", "reference folder");
         c.eq(s(Table::m_strKeldaneInstrument), "VN", "instrument name");
         // No instrument type is stored in this test, so the instrument name VN supplies both the
         // folder and the file name.
         c.eq(s(CMSDefinitions::GetKeldaneCalFile()), kHtml + "VN\\VN.cal", "unrecognised VN");
         c.eq(CMSDefinitions::IsKeldaneSystem(), 0, "True is not TRUE");
         // The copy is the text as stored, without the backslash that the table member gets.
         c.eq(iwtest::readString(HKEY_CURRENT_USER, kUserKey, "MS_PARA"), "d:\\inst",
              "machine MS_PARA copied to the user key");
         return c.failures;
     }},
    {"UserCopyWins",
     [] {
         CMSDefinitions::SetMSDefinitions();
         iwtest::Checks c;
         c.eq(s(Table::m_strDefaultConfigpath), "u:\\user\\", "user copy read");
         return c.failures;
     }},
    {"RootWithoutValue",
     [] {
         iwtest::Checks c;
         // The two root getters differ when the key exists without a Root value: this one returns
         // a lone backslash, the other falls back to the default folder. The drive is empty
         // because a lone backslash contains none.
         c.eq(s(CMSDefinitions::GetMSRootDir2()), "\\", "GetMSRootDir2");
         c.eq(s(CMSDefinitions::GetMSRootDir()), "C:\\Orbanta\\", "GetMSRootDir");
         c.eq(s(CMSDefinitions::GetMSRootDrive()), "", "no drive");
         return c.failures;
     }},
    {"KeldaneFlag",
     [] {
         CMSDefinitions::SetKeldaneDataPaths();
         iwtest::Checks c;
         c.eq(CMSDefinitions::IsKeldaneSystem(), 1, "TRUE");
         // With the flag set, the getters return bare names without folder or extension.
         c.eq(s(CMSDefinitions::GetDefaultInstParamFilepath()), "Default", "inst param file");
         c.eq(s(CMSDefinitions::GetUntitledFilename()), "Untitled", "untitled");
         return c.failures;
     }},
    {"FolderPerType",
     [] {
         // Called twice on purpose. The folder name is appended to the member rather than rebuilt,
         // so ARX-T1 ends up as ARX-T1ARX-T1 behind the base folder. Code that needs the name once
         // must call this once per process.
         CMSDefinitions::SetKeldaneDataPaths();
         CMSDefinitions::SetKeldaneDataPaths();
         // The parent has to set this variable, because a null pointer cannot be joined to a
         // string.
         const char* want = std::getenv("IWTEST_FOLDER");
         iwtest::Checks c;
         c.eq(s(Table::m_strKeldaneHTMLPath), kHtml + want + want, "appended on each call");
         return c.failures;
     }},
    {"TypeCode",
     [] {
         iwtest::Checks c;
         c.eq(GetRegisteredInstrumentType(), std::atoi(std::getenv("IWTEST_CODE")), "code");
         return c.failures;
     }},
    {"TypeCaching",
     [] {
         iwtest::Checks c;
         // The store starts with ARX-S1, which is code 2, and then changes to ARX-T1, which is
         // code 3. The second answer is therefore 2 with caching and 3 without.
         int first = GetRegisteredInstrumentType();
         iwtest::writeString(HKEY_LOCAL_MACHINE, kControl, "InstrumentType", "ARX-T1");
         int second = GetRegisteredInstrumentType();
         c.eq(first, 2, "first");
         c.eq(second, std::atoi(std::getenv("IWTEST_CODE")), "after the value changed");
         // The two model answers are kept whatever the flag says.
         int tr = IsCorvelTRInstrument();
         iwtest::writeString(HKEY_LOCAL_MACHINE, kControl, "InstrumentType", "CORVEL-TR");
         c.eq(tr, 1, "not a CORVEL-TR");
         c.eq(IsCorvelTRInstrument(), 1, "kept");
         // This function has not been called before, so its first answer comes from the CORVEL-TR
         // value just stored.
         c.eq(IsCorvelTSInstrument(), 1, "TS read now");
         return c.failures;
     }},
    {"Setters",
     [] {
         iwtest::Checks c;
         // Folder and file name are simply joined, so the caller has to supply the trailing
         // backslash: d:\cfg gives d:\cfgconfig.dat.
         CMSDefinitions::SetDefaultConfigFilepath("d:\\cfg");
         c.eq(s(CMSDefinitions::GetDefaultConfigFilepath()), "d:\\cfgconfig.dat",
              "no backslash inserted");
         CMSDefinitions::SetDefaultConfigBackupFilepath("d:\\cfg\\");
         c.eq(s(CMSDefinitions::GetDefaultConfigBackupFilepath()), "d:\\cfg\\config.sav", "backup");
         // One folder drives both names below, the parameter file and the calibration file.
         CMSDefinitions::SetInstParamPath("x:\\ipr\\");
         c.eq(s(CMSDefinitions::GetDefaultInstParamFilepath()), "x:\\ipr\\default.ipr", "ipr");
         c.eq(s(CMSDefinitions::GetDefaultCalFilepath()), "x:\\ipr\\Uncal.cal", "cal");
         CMSDefinitions::SetProjectPath("p:\\proj.pro");
         c.eq(s(CMSDefinitions::GetDefaultDataPath()), "p:\\proj.pro\\data\\", "data path");
         // Takes a complete file name, unlike the folder setters above.
         CMSDefinitions::SetCalibrateExperimentFilepath("q:\\cal.exp");
         c.eq(s(CMSDefinitions::GetCalibrateExperimentFilepath()), "q:\\cal.exp", "calibrate");
         return c.failures;
     }},
    {"UnreachableKey",
     [] {
         std::vector<std::string> lines;
         ionwright::setTraceSink([&](const std::string& l) { lines.push_back(l); });
         std::string what;
         // Start-up reports the unreachable key by throwing. The exception is caught here so that
         // the half-filled table can be examined.
         try {
             CMSDefinitions::SetMSDefinitions();
         } catch (const std::runtime_error& e) {
             what = e.what();
         }
         iwtest::Checks c;
         c.eq(what, "Failed to open registry key", "error text");
         c.eq(lines.size(), size_t(5), "one trace line per attempt");
         // The count check records a failure and goes on, so an empty vector has to be ruled out
         // before its first element is read.
         if (!lines.empty())
             c.eq(lines[0],
                  "Failed to open registry key SOFTWARE\\Dravix\\InstrumentControl, error = 1016",
                  "trace line");
         // The parameter folder comes from the user key, which is still readable, and is handled
         // before the step that throws.
         c.eq(s(Table::m_strDefaultConfigpath), "p:\\para\\", "set before the error");
         // The capital C shows that the default root was applied, as the load value is in lower
         // case.
         c.eq(s(Table::m_strProjectPath), "C:\\Orbanta\\default.pro", "default root used");
         // A lower-case c marks the load value. Had start-up gone on with the default root, this
         // path would begin with a capital C.
         c.eq(s(Table::m_strDefaultVxWorksPath), "c:\\Orbanta\\VxWorks\\", "after the error: kept");
         return c.failures;
     }},
});

class PathTable : public iwtest::RegistrySandbox {
protected:
    // Runs one scenario in its own process against the sandbox registry. An empty failure text
    // means success. A failure is recorded without ending the test, so loops over several cases go
    // on to the next one.
    void run(const std::string& scenario, const std::map<std::string, std::string>& env = {}) {
        auto r = iwtest::runScenario(scenario, env);
        EXPECT_EQ(r.failure(), "") << scenario;
    }
};

TEST_F(PathTable, LoadValuesAndBuiltNames) {
    run("LoadValues");
}

TEST_F(PathTable, EmptyRegistryKeepsParameterFolderMembers) {
    run("NothingSet");
}

TEST_F(PathTable, StartUpBuildsOnParameterFolderAndRoot) {
    // Stored in the machine key only, so that the scenario can show start-up copying it to the
    // user key. The rest of the test depends on it, hence the assertion.
    ASSERT_TRUE(iwtest::writeString(HKEY_LOCAL_MACHINE, kUserKey, "MS_PARA", "d:\\inst"));
    iwtest::writeString(HKEY_LOCAL_MACHINE, kOrbanta, "Root", "e:\\root");
    // Mixed case on purpose: the flag is compared exactly, so this does not count as set.
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix", "Keldane", "True");
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix", "InstrumentName", "VN");
    run("FullStartUp");
    // The next start-up reads the user copy, whatever the machine key says by then.
    iwtest::writeString(HKEY_CURRENT_USER, kUserKey, "MS_PARA", "u:\\user\\");
    iwtest::writeString(HKEY_LOCAL_MACHINE, kUserKey, "MS_PARA", "m:\\changed");
    run("UserCopyWins");
}

TEST_F(PathTable, RootKeyWithoutRootValue) {
    HKEY k = nullptr;
    // The key is created by hand because it has to exist without holding any value.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kOrbanta, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
    run("RootWithoutValue");
}

TEST_F(PathTable, OnlyExactTRUEMarksTheChromatographySystem) {
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix", "Keldane", "TRUE");
    run("KeldaneFlag");
}

TEST_F(PathTable, InstrumentFolderFollowsTheType) {
    struct Case {
        const char* type;
        const char* folder;
    };
    // ARX-G1 adds no folder, K4100 shares the folder of ARX-S1, and lower-case names still match.
    // An unknown type falls back to the instrument name, here VN.
    for (const Case& t :
         {Case{"ARX-G1", ""}, Case{"K4100", "ARX-S1"}, Case{"arx-t1", "ARX-T1"},
          Case{"corvel-ts", "CORVEL-TS"}, Case{"CORVEL-TR", "CORVEL-TR"}, Case{"other", "VN"}}) {
        iwtest::writeString(HKEY_LOCAL_MACHINE, kControl, "InstrumentType", t.type);
        iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix", "InstrumentName", "VN");
        run("FolderPerType", {{"IWTEST_FOLDER", t.folder}});
    }
}

TEST_F(PathTable, InstrumentTypeCodes) {
    struct Case {
        // The cases share one registry value. Each store replaces what the case before it left,
        // and the last one removes the whole key.
        std::function<void()> store;
        const char* code;
    };
    // Case is ignored, so arx-s1 gives 2, but a trailing space is not, so "K4100 " counts as
    // unknown. Unknown text, a number instead of a string and a missing key all give 1.
    const Case cases[] = {
        {[] { iwtest::writeString(HKEY_LOCAL_MACHINE, kControl, "InstrumentType", "arx-s1"); },
         "2"},
        {[] { iwtest::writeString(HKEY_LOCAL_MACHINE, kControl, "InstrumentType", "ARX-G1"); },
         "4"},
        {[] { iwtest::writeString(HKEY_LOCAL_MACHINE, kControl, "InstrumentType", "K4100 "); },
         "1"},
        {[] { iwtest::writeDword(HKEY_LOCAL_MACHINE, kControl, "InstrumentType", 2); }, "1"},
        {[] { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kControl); }, "1"},
    };
    for (const auto& c : cases) {
        c.store();
        run("TypeCode", {{"IWTEST_CODE", c.code}});
    }
}

TEST_F(PathTable, OnlyLowerCaseFalseTurnsTypeCachingOff) {
    // Only the exact text false makes the scenario read the type again and get 3. FALSE leaves
    // caching on, and the first answer 2 stays.
    for (auto [flag, code] : {std::pair{"false", "3"}, std::pair{"FALSE", "2"}}) {
        // Has to be written again in each round, because the scenario leaves CORVEL-TR in the
        // store.
        iwtest::writeString(HKEY_LOCAL_MACHINE, kControl, "InstrumentType", "ARX-S1");
        iwtest::writeString(HKEY_LOCAL_MACHINE, kControl, "Cache InstrumentType", flag);
        run("TypeCaching", {{"IWTEST_CODE", code}});
    }
}

TEST_F(PathTable, UnreachableInstrumentKeyStopsStartUp) {
    // Lies under the current user, so start-up can still read it after the machine store is
    // broken.
    iwtest::writeString(HKEY_CURRENT_USER, kUserKey, "MS_PARA", "p:\\para");
    // The store held by this process is reset before its file is replaced underneath it.
    ionwright::resetRegistryStore();
    std::filesystem::remove(dir() + "/machine.db");
    // A block of plain text is no valid store, so the scenario cannot open the instrument key
    // under the machine root.
    std::ofstream(dir() + "/machine.db") << std::string(4096, 'x');
    run("UnreachableKey");
}

// Only the machine and users roots refuse new keys directly below them; the walk opens its
// first step there and creates every other missing step, under the current user too.
TEST_F(PathTable, RegistryWalkCreatesBelowAnyOtherParent) {
    // Makes sure that Software exists, since the walk can open its first step below the machine
    // root but not create it.
    ASSERT_TRUE(iwtest::writeString(HKEY_LOCAL_MACHINE, "Software", "v", "x"));
    struct Case {
        HKEY parent;
        const char* path;
        bool opens;
    };
    // The same absent path fails under the machine root and succeeds under the user root. A
    // trailing backslash must not add an empty step, and a single step is enough under the user.
    for (const Case& c : {Case{HKEY_LOCAL_MACHINE, "Absent\\Key", false},
                          Case{HKEY_LOCAL_MACHINE, "Software\\Made\\Here", true},
                          Case{HKEY_LOCAL_MACHINE, "Software\\Made\\Here\\", true},
                          Case{HKEY_CURRENT_USER, "Absent\\Key", true},
                          Case{HKEY_CURRENT_USER, "Alone", true}}) {
        // The returned key is open and belongs to the caller, who has to close it.
        HKEY key = CMSDefinitions::GetMSRegistryKey(c.path, c.parent);
        EXPECT_EQ(key != nullptr, c.opens) << c.path;
        if (key)
            RegCloseKey(key);
        // A plain open creates nothing, so it shows what the walk really left behind: a key where
        // it succeeded, none where it returned null.
        HKEY again = nullptr;
        std::string path = c.path;
        // The backslash is dropped so that both spellings of the path are looked up as the same
        // key.
        if (path.back() == '\\')
            path.pop_back();
        EXPECT_EQ(RegOpenKeyExA(c.parent, path.c_str(), 0, KEY_READ, &again) == ERROR_SUCCESS,
                  c.opens)
            << c.path;
        if (again)
            RegCloseKey(again);
    }
}

TEST_F(PathTable, SettersReplaceMembers) {
    // No registry values are prepared, because the scenario never runs the start-up call and works
    // on the load values.
    run("Setters");
}

} // namespace
