/*
 * Checks how CSampleListInterface saves and reads samples as name=value lines under a [Sample]
 * heading or numbered [SampleN] headings, and how CFileAccess supplies the user name. Most tests
 * write a file from neededEntries plus the lines they are about, read it and compare the fields.
 * Read() takes the whole file and also fetches masses, while Read(n) starts at one numbered block.
 * Some tests depend on status items, the registry or the environment, which reach beyond one
 * object, and clear or restore them at the end. The last test runs the command-line tool on the
 * shipped example.
 */
#include "InstFilesTestUtil.h"

#include <ionwright/instrument/SampleListInterface.h>
#include <ionwright/outside/FileAccess.h>
#include <ionwright/outside/shm/StatusShare.h>

#include <ionwright/platform/MessageBox.h>

#include "common/RegistrySandbox.h"

#include <ionwright/definitions/MSDefinitions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using ionwright::MessageBoxRecorder;

// The needed entries of one sample, with the names the shipped resources give them.
std::string neededEntries(const std::string& tag) {
    // The tag is part of each filled value, so a field shows which sample block it was read from.
    // Fields 3 to 5 are present but empty. Bottle has to stay last, because ReadsSampleNOfSeveral
    // removes it by cutting the text from there to its end.
    return "Method File=" + tag +
           "_method\n"
           "Sample Field 1=" +
           tag +
           "_f1\n"
           "Sample Field 2=" +
           tag +
           "_f2\n"
           "Sample Field 3=\n"
           "Sample Field 4=\n"
           "Sample Field 5=\n"
           "Sample Field 6=" +
           tag +
           "_f6\n"
           "User Name=" +
           tag +
           "_user\n"
           "Sample Field 7=" +
           tag +
           "_f7\n"
           "Bottle=" +
           tag + "_bottle\n";
}

TEST(SampleList, SaveThenReadRestoresEveryWrittenField) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    CSampleListInterface out{CString(path)};
    out.m_strMethodFile = "C:\\Proj.PRO\\ACQUDB\\run.exp";
    out.m_nSampleNumber = 42;
    // The number in a member's name is not the field number in the file: m_strText27005 is Sample
    // Field 1, m_strText27015 is Sample Field 8 and m_strText27038 is Sample Field 10. Each value
    // repeats the end of its member's name, so two swapped fields would show up.
    out.m_strText27005 = "f5";
    out.m_strText27006 = "f6";
    out.m_strText27007 = "f7";
    out.m_strText27008 = "f8";
    out.m_strText27009 = "f9";
    out.m_strText27010 = "f10";
    out.m_strUserName = "LAB\\someone";
    out.m_strText27013 = "f13";
    out.m_strBottle = "1:A,3";
    out.m_strText27015 = "f15";
    out.m_strSampleNumberText = "forty-two";
    out.m_strText27038 = "f38";
    ASSERT_EQ(out.Save(), 1);

    std::vector<std::string> lines = iwtest::readLines(path);
    // The heading and one line for each of the 14 members set above.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "[Sample]");
    EXPECT_EQ(lines[1], "Method File=C:\\Proj.PRO\\ACQUDB\\run.exp");
    EXPECT_EQ(lines[2], "Sample Number=42");
    EXPECT_EQ(lines[13], "Sample Number Text=forty-two");
    EXPECT_EQ(lines[14], "Sample Field 10=f38");

    MessageBoxRecorder log;
    CSampleListInterface in{CString(path)};
    ASSERT_EQ(in.Read(), 1);
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(in.m_strMethodFile, "C:\\Proj.PRO\\ACQUDB\\run.exp");
    EXPECT_EQ(in.m_nSampleNumber, 42u);
    EXPECT_EQ(in.m_strText27005, "f5");
    EXPECT_EQ(in.m_strText27006, "f6");
    EXPECT_EQ(in.m_strText27007, "f7");
    EXPECT_EQ(in.m_strText27008, "f8");
    EXPECT_EQ(in.m_strText27009, "f9");
    EXPECT_EQ(in.m_strText27010, "f10");
    EXPECT_EQ(in.m_strUserName, "LAB\\someone");
    EXPECT_EQ(in.m_strText27013, "f13");
    EXPECT_EQ(in.GetBottle(), "1:A,3");
    EXPECT_EQ(in.m_strText27015, "f15");
    EXPECT_EQ(in.m_strSampleNumberText, "forty-two");
    EXPECT_EQ(in.m_strText27038, "f38");
    EXPECT_EQ(in.m_saSpares.GetSize(), 0);
}

// A disk that fills up and is cleared again: the next Save writes the sample once, with the
// values it holds then.
TEST(SampleList, ASaveRetriedAfterAFullDiskWritesTheSampleOnce) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    CSampleListInterface s{CString(path)};
    // The limit applies to a whole process, so the two saves run in a child and the other tests
    // keep writing freely. 20 bytes do not hold even the heading and the first entry, so the first
    // Save must return 0. The outcome comes back as a number: 10 means that this Save did not
    // fail, 11 that the second one did not succeed.
    int result = iwtest::inChildWithFileSizeLimit(20, [&] {
        s.m_strBottle = "1:A,1";
        if (s.Save() != 0)
            return 10;
        iwtest::liftFileSizeLimit();
        // The value changes between the saves so that text kept back from the failed one would be
        // noticed: the file must hold 1:A,2 under a single heading.
        s.m_strBottle = "1:A,2";
        return s.Save() == 1 ? 0 : 11;
    });
    ASSERT_EQ(result, 0);
    std::vector<std::string> lines = iwtest::readLines(path);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Sample]"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bottle=1:A,2"), 1);
    EXPECT_EQ(lines.size(), 15u);
}

TEST(SampleList, MethodNamesAreNormalised) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A name without an extension gets .EXP in capitals, while an extension that is already there
    // is replaced by .exp in small letters, whatever it was: run.txt becomes run.exp. Only the
    // part after the last backslash counts, so the dot in Proj.PRO is not taken for an extension
    // and C:\Proj.PRO\run still gets .EXP added.
    const Case cases[] = {
        {"run", "run.EXP"},
        {"run.exp", "run.exp"},
        {"run.EXP", "run.exp"},
        {"run.meth", "run.exp"},
        {"run.txt", "run.exp"},
        {"C:\\Proj.PRO\\run", "C:\\Proj.PRO\\run.EXP"},
        {"C:\\Proj.pro\\run", "C:\\Proj.pro\\run.EXP"},
        {"C:\\Proj.PRO\\run.x", "C:\\Proj.PRO\\run.exp"},
        {"", ""}, // no method: an extension alone would name a file without a name
    };
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    for (const Case& c : cases) {
        // The first Method File line wins, so the case goes first.
        iwtest::writeFile(path,
                          std::string("[Sample]\nMethod File=") + c.in + "\n" + neededEntries("a"));
        CSampleListInterface s{CString(path)};
        EXPECT_EQ(s.Read(), 1) << c.in;
        EXPECT_EQ(s.m_strMethodFile, c.out) << c.in;
    }
}

TEST(SampleList, MassesCloseUpOverZeros) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    iwtest::writeFile(path,
                      "[Sample]\n" + neededEntries("a") + "Mass1=500.25\nMass2=0\nMass3=600.5\n");
    CSampleListInterface s{CString(path)};
    ASSERT_EQ(s.Read(), 1);
    // A zero takes up no slot, so Mass3 moves to index 1 and the number in the file is not the
    // index plus one. Indexes past the end or below zero give 0.0, which therefore can only mean
    // that there is no mass.
    EXPECT_EQ(s.GetNumMasses(), 2);
    EXPECT_DOUBLE_EQ(s.GetMassEntry(0), 500.25);
    EXPECT_DOUBLE_EQ(s.GetMassEntry(1), 600.5);
    EXPECT_EQ(s.GetMassEntry(2), 0.0);
    EXPECT_EQ(s.GetMassEntry(30), 0.0);
    EXPECT_EQ(s.GetMassEntry(-1), 0.0);
}

TEST(SampleList, OptionalEntriesAreRead) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    iwtest::writeFile(path, "[Sample]\n" + neededEntries("a") +
                                "Sample Number=7\nHPLC File=grad\nInlet File=if\nInlet Prerun=pre\n"
                                "Inlet Postrun=post\nInlet Switch=sw\nFractionFile=frac\n"
                                "Reinjections=2\nSpares=2\nSpare1=one\nSpare2=two\n"
                                "Sample Field 8=f8\nSample Field 9=f9\nSample Field 10=f10\n");
    CSampleListInterface s{CString(path)};
    ASSERT_EQ(s.Read(), 1);
    EXPECT_EQ(s.m_nSampleNumber, 7u);
    EXPECT_EQ(s.GetHPLCFilename(), "grad");
    EXPECT_EQ(s.m_strInletFile, "if");
    EXPECT_EQ(s.m_strInletPrerun, "pre");
    EXPECT_EQ(s.m_strInletPostrun, "post");
    EXPECT_EQ(s.m_strInletSwitch, "sw");
    EXPECT_EQ(s.m_strFractionFile, "frac");
    // The number of reinjections is kept as text, unlike the sample number, which is converted.
    EXPECT_EQ(s.m_strReinjections, "2");
    // Spares announces how many SpareN lines to look for. They are numbered from 1 in the file and
    // from 0 in the array, so Spare2 is element 1.
    ASSERT_EQ(s.m_saSpares.GetSize(), 2);
    EXPECT_EQ(s.m_saSpares[1], "two");
    EXPECT_EQ(s.m_strText27015, "f8");
    EXPECT_EQ(s.m_strText27018, "f9");
    EXPECT_EQ(s.m_strText27038, "f10");
}

TEST(SampleList, ASpareMissingFromTheCountFailsWithTheMessage) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    iwtest::writeFile(path, "[Sample]\n" + neededEntries("a") + "Spares=2\nSpare1=one\n");
    MessageBoxRecorder log;
    CSampleListInterface s{CString(path)};
    EXPECT_EQ(s.Read(), 0);
    // The array has the announced size even though Spare2 is absent; its element stays empty. What
    // was read is kept after a failure, so the result of Read is what tells whether the sample is
    // complete.
    ASSERT_EQ(s.m_saSpares.GetSize(), 2);
    EXPECT_EQ(s.m_saSpares[0], "one");
    EXPECT_EQ(s.m_saSpares[1], "");
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.shown()[0].text,
              "The sample list file " + path + " is missing required entries.");
    EXPECT_EQ(log.shown()[0].caption, "Sample List");
    EXPECT_EQ(log.shown()[0].style & ~MB_SYSTEMMODAL, MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

TEST(SampleList, AbsurdSpareCountsFailAtOnce) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    MessageBoxRecorder log;
    // A count that is huge, negative or not a number has to be refused before the array is sized
    // by it. The time limit catches a Read that would look for a billion spares one after the
    // other.
    for (const char* count : {"1000000000", "-3", "many"}) {
        iwtest::writeFile(path, "[Sample]\n" + neededEntries("a") + "Spares=" + count + "\n");
        CSampleListInterface s{CString(path)};
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(s.Read(), 0) << count;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(s.m_saSpares.GetSize(), 0) << count;
    }
}

TEST(SampleList, EveryNeededEntryIsNeeded) {
    const char* needed[] = {"Method File", "Sample Field 1", "Sample Field 6",
                            "User Name",   "Sample Field 7", "Bottle"};
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    MessageBoxRecorder log;
    for (const char* name : needed) {
        std::string text = neededEntries("a");
        size_t at = text.find(std::string(name) + "=");
        // Removes one entry together with its line end, so the text has no empty line in its
        // place: the length runs from the name up to and including the next line feed.
        text.erase(at, text.find('\n', at) + 1 - at);
        iwtest::writeFile(path, "[Sample]\n" + text);
        CSampleListInterface s{CString(path)};
        EXPECT_EQ(s.Read(), 0) << name;
        // Read goes on after a missing entry. Bottle stands last in the text and is still filled
        // when an earlier entry is absent, although the result is 0.
        EXPECT_EQ(s.GetBottle(), std::string(name) == "Bottle" ? "" : "a_bottle") << name;
    }
    // One recorder spans the whole loop, so this asks for exactly one message from each failed
    // read.
    EXPECT_EQ(log.count(), std::size(needed));
}

TEST(SampleList, AMissingFileFailsWithoutTheSampleListMessage) {
    MessageBoxRecorder log;
    CSampleListInterface s{CString(iwtest::scratch().path("absent.txt"))};
    EXPECT_EQ(s.Read(), 0);
    EXPECT_EQ(s.Read(1), 0);
    EXPECT_EQ(s.NumOfSamples(), 0);
    // Other boxes may appear for a file that cannot be opened, but not the one about missing
    // entries, which would mislead the user.
    for (const auto& m : log.shown())
        EXPECT_NE(m.caption, "Sample List");
}

TEST(SampleList, CountsSampleBlocksUpToTheFirstGap) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    CSampleListInterface s{CString(path)};
    iwtest::writeFile(path, "[Sample1]\n" + neededEntries("one") + "[Sample3]\n" +
                                neededEntries("three"));
    // Headings are looked up as 1, 2, 3 and so on until one is absent. Without [Sample2] the count
    // stops at 1, and the third block is not counted.
    EXPECT_EQ(s.NumOfSamples(), 1);
    iwtest::writeFile(path, "[Sample1]\n" + neededEntries("1") + "[Sample2]\n" +
                                neededEntries("2") + "[Sample3]\n" + neededEntries("3") +
                                "[Sample10]\n");
    // [Sample10] must not add to the count: 4 is the first absent number, so the answer is 3.
    EXPECT_EQ(s.NumOfSamples(), 3);
    iwtest::writeFile(path, "[Sample]\n" + neededEntries("x"));
    // An unnumbered heading is not counted, so 0 does not mean that the file has no sample; Read
    // still accepts such a file.
    EXPECT_EQ(s.NumOfSamples(), 0);
}

TEST(SampleList, ReadsSampleNOfSeveral) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    std::string two = neededEntries("two");
    // Bottle is the last entry, so cutting to the end removes that line alone and leaves sample 2
    // incomplete.
    two.erase(two.find("Bottle="));
    iwtest::writeFile(path, iwtest::crlf("[Sample1]\n" + neededEntries("one") +
                                         "Mass1=100\n[Sample2]\n" + two + "[Sample3]\n" +
                                         neededEntries("three") + "Spares=1\nSpare1=s3\n"));
    CSampleListInterface s{CString(path)};
    ASSERT_EQ(s.Read(2), 1);
    // The tag's method name has no extension, so the normal form adds .EXP.
    EXPECT_EQ(s.m_strMethodFile, "two_method.EXP");
    EXPECT_EQ(s.m_strText27005, "two_f1");
    EXPECT_EQ(s.m_strUserName, "two_user");
    // Missing from sample 2, found in the sample after it.
    EXPECT_EQ(s.GetBottle(), "three_bottle");
    // The spare belongs to sample 3 as well: the search starts at the chosen heading and does not
    // stop at the next one. An entry left out of one sample is thus silently taken from a later
    // one.
    EXPECT_EQ(s.m_saSpares.GetSize(), 1);
    // Masses belong to the whole-file read only.
    EXPECT_EQ(s.GetNumMasses(), 0);

    // A second read of the same object starts again at its own heading and replaces the earlier
    // values.
    ASSERT_EQ(s.Read(1), 1);
    EXPECT_EQ(s.GetBottle(), "one_bottle");
}

TEST(SampleList, SampleNOfASingleSampleFileIsTheSample) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    iwtest::writeFile(path, "[Sample]\n" + neededEntries("only"));
    CSampleListInterface s{CString(path)};
    // There is no [Sample2] here. Any number falls back to the single unnumbered block instead of
    // failing, so success does not prove that a sample of that number exists.
    ASSERT_EQ(s.Read(2), 1);
    EXPECT_EQ(s.GetBottle(), "only_bottle");
}

TEST(SampleList, InitialiseClearsOnlyItsOwnFields) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    iwtest::writeFile(path, "[Sample]\n" + neededEntries("a") +
                                "HPLC File=grad\nSample Number=9\n"
                                "Mass1=12\n");
    CSampleListInterface s{CString(path)};
    ASSERT_EQ(s.Read(), 1);
    ASSERT_EQ(s.GetNumMasses(), 1);
    iwtest::writeFile(path, "[Sample]\n" + neededEntries("b"));
    // The file now lacks the three optional entries, so what remains of them shows what a read
    // resets. The HPLC name becomes empty, the sample number becomes 1 instead of keeping 9, and
    // the mass slots go to zero. As the count of masses is kept, it may describe an earlier read
    // after Read(n).
    ASSERT_EQ(s.Read(1), 1);
    EXPECT_EQ(s.GetHPLCFilename(), "");
    EXPECT_EQ(s.m_nSampleNumber, 1u);
    EXPECT_EQ(s.GetMassEntry(0), 0.0);
    EXPECT_EQ(s.GetNumMasses(), 1); // the count is left to the next whole-file read
}

using SampleListFolder = iwtest::RegistrySandbox;

TEST_F(SampleListFolder, TheFileNameComesFromStatusItem83) {
    // An object made without a path takes its folder from this status item when asked for the name
    // and adds a backslash and the fixed file name.
    OBStatusSetString(83, "C:\\Orbanta\\SampleDB");
    EXPECT_EQ(CSampleListInterface().GetSampleListFilename(),
              "C:\\Orbanta\\SampleDB\\SampleListInterface.txt");
    // A chromatography-system folder already ends in its separator.
    ASSERT_TRUE(iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix", "Keldane", "TRUE"));
    OBStatusSetString(83, "C:\\Keldane\\Queue\\");
    // Called after the registry value is written, so that IsKeldaneSystem answers by the new
    // setting. The same pair of steps below puts it back for the tests that follow.
    CMSDefinitions::SetKeldaneDataPaths();
    ASSERT_EQ(CMSDefinitions::IsKeldaneSystem(), 1);
    EXPECT_EQ(CSampleListInterface().GetSampleListFilename(),
              "C:\\Keldane\\Queue\\SampleListInterface.txt");
    ASSERT_TRUE(iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix", "Keldane", "FALSE"));
    CMSDefinitions::SetKeldaneDataPaths();
    OBStatusSetString(83, "");
}

// Turns file security on for each test, in which case the user name comes from the status items or
// the session and not from the file. Items 89 and 90 are cleared afterwards so that no test
// inherits the user of the one before it.
class SecuredSampleList : public ::testing::Test {
protected:
    void SetUp() override { env_.set("IONWRIGHT_FILE_SECURITY", "1"); }
    void TearDown() override {
        env_.restore();
        OBStatusSetString(89, "");
        OBStatusSetString(90, "");
    }
    iwtest::ScopedEnv env_;
};

TEST_F(SecuredSampleList, TheUserIsTheSessionOwnerWhenStatus90IsEmpty) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    // The file names a_user, which must not come through: with security on, the session owner
    // takes its place.
    iwtest::writeFile(path, "[Sample]\n" + neededEntries("a"));
    OBStatusSetString(90, "");
    CSampleListInterface s{CString(path)};
    ASSERT_EQ(s.Read(), 1);
    CString owner = CFileAccess::GetCurrentSessionOwner();
    ASSERT_FALSE(owner.IsEmpty());
    EXPECT_EQ(s.m_strUserName, owner);
}

TEST_F(SecuredSampleList, TheUserIsStatus89And90) {
    std::string path = iwtest::scratch().path("SampleListInterface.txt");
    std::string text = neededEntries("a");
    // The user's line is taken out, and Read still succeeds: with security on, User Name is no
    // longer a needed entry. The name is item 89, a backslash and item 90.
    text.erase(text.find("User Name="), std::string("User Name=a_user\n").size());
    iwtest::writeFile(path, "[Sample]\n" + text);
    OBStatusSetString(89, "LAB");
    OBStatusSetString(90, "operator");
    CSampleListInterface s{CString(path)};
    ASSERT_EQ(s.Read(), 1);
    EXPECT_EQ(s.m_strUserName, "LAB\\operator");
}

TEST(FileAccess, SecurityIsOffUnlessTheSettingTurnsItOn) {
    iwtest::ScopedEnv env;
    env.unset("IONWRIGHT_FILE_SECURITY");
    EXPECT_EQ(CFileAccess::IsSecurityEnabled(), 0);
    // The setting is looked up at each call, since the answer changes within one process. Capitals
    // do not matter in the words that turn it on, and an empty value counts as off just like an
    // unset one.
    for (const char* on : {"1", "on", "TRUE", "yes"}) {
        env.set("IONWRIGHT_FILE_SECURITY", on);
        EXPECT_EQ(CFileAccess::IsSecurityEnabled(), 1) << on;
    }
    for (const char* off : {"0", "off", ""}) {
        env.set("IONWRIGHT_FILE_SECURITY", off);
        EXPECT_EQ(CFileAccess::IsSecurityEnabled(), 0) << off;
    }
}

TEST(FileAccess, TheOwnerIsHostBackslashUserAndFitsItsBuffer) {
    char owner[256];
    ASSERT_TRUE(CFileAccess::GetCurrentSessionOwner(owner, sizeof owner));
    std::string o = owner;
    ASSERT_NE(o.find('\\'), std::string::npos);
    // At least one character has to follow the backslash, so a host without a user would fail
    // here.
    EXPECT_GT(o.size(), o.find('\\') + 1);
    // The buffer is filled beforehand so that the check below means something: when the name does
    // not fit, the function must write an empty string and not leave old characters or a name cut
    // short.
    char tiny[3] = {'x', 'x', 'x'};
    EXPECT_FALSE(CFileAccess::GetCurrentSessionOwner(tiny, sizeof tiny));
    EXPECT_EQ(tiny[0], '\0');
}

TEST(FileAccess, TrimUserNameTidiesInPlace) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"  LAB\\user \r\n", "LAB\\user"}, Case{"user", "user"},
                          Case{"\t\n", ""}, Case{"", ""}}) {
        char buffer[64];
        // The text is copied into a writable array because TrimUserName changes its argument,
        // which a string literal would not allow.
        std::snprintf(buffer, sizeof buffer, "%s", c.in);
        TrimUserName(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
    // A null pointer must be accepted and ignored; the test passes if the call returns.
    TrimUserName(nullptr);
}

TEST(SampleList, TheShippedExampleReads) {
    std::string path = std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) +
                       "/examples/instrument/SampleListInterface.txt";
    MessageBoxRecorder log;
    CSampleListInterface s{CString(path)};
    EXPECT_EQ(s.NumOfSamples(), 3);
    ASSERT_EQ(s.Read(2), 1);
    EXPECT_EQ(s.GetBottle(), "1:A,2");
    // The masses are checked after a read of the whole file, because Read(2) above does not fetch
    // them.
    ASSERT_EQ(s.Read(), 1);
    EXPECT_EQ(s.GetNumMasses(), 2);
    EXPECT_EQ(log.count(), 0u);
}

} // namespace

namespace {

TEST(SampleListCommand, ShowsAndCountsTheExample) {
    std::string file = iwtest::example("SampleListInterface.txt");
    auto count = iwtest::runTool({"samplelist", "count", "--file", file});
    EXPECT_EQ(count.status, 0);
    EXPECT_EQ(count.out, "3\n");
    auto two = iwtest::runTool({"samplelist", "show", "2", "--file", file});
    EXPECT_EQ(two.status, 0);
    // The spaces are part of the check: names are padded so that the values of all rows start in
    // the same column.
    EXPECT_NE(two.out.find("Bottle                   1:A,2\n"), std::string::npos) << two.out;
    EXPECT_NE(two.out.find("Sample Number Text       SN-0002\n"), std::string::npos) << two.out;
    auto all = iwtest::runTool({"samplelist", "show", "--file", file});
    EXPECT_EQ(all.status, 0);
    // Masses are looked for only in the output without a sample number, since a numbered read
    // leaves them out.
    EXPECT_NE(all.out.find("Mass1                    785.8426\n"), std::string::npos) << all.out;
    // A sample that is not a number is a usage error with status 2, while a file that cannot be
    // read gives 1. NumOfSamples returns 0 for an absent file, yet the count command has to report
    // failure and not just print 0.
    EXPECT_EQ(iwtest::runTool({"samplelist", "show", "x", "--file", file}).status, 2);
    EXPECT_EQ(iwtest::runTool({"samplelist", "count", "--file", file + ".gone"}).status, 1);
}

} // namespace
