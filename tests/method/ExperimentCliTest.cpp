// ionwright method new, show, check and set on real files.
// What the tests look for may be said on either output: they read all the tool wrote.
#include "common/Scratch.h"
#include "common/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

using iwtest::runTool;

// The search goes on one character after a hit, so overlapping matches count as well: aa is found
// twice in aaa.
size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// The steps build on each other: each command works on the file as the one before left it, so
// their order matters.
TEST(ExperimentCli, NewShowCheckAndSetRoundTrip) {
    std::string file = iwtest::scratch().path("example.exp");
    iwtest::ToolResult made = runTool({"method", "new", file, "--functions", "5"});
    ASSERT_EQ(made.status, 0) << made.text();

    iwtest::ToolResult shown = runTool({"method", "show", file});
    ASSERT_EQ(shown.status, 0) << shown.text();
    EXPECT_NE(shown.text().find("GENERAL INFORMATION"), std::string::npos);
    EXPECT_NE(shown.text().find("Experiment Name: Example method"), std::string::npos);
    EXPECT_NE(shown.text().find("ExperimentExtension: TIMED_EVENTS_EXTENSION"), std::string::npos);
    EXPECT_NE(shown.text().find("Number Of Functions: 5"), std::string::npos);
    // The newline in front ties the number to the start of a line, so a 1 elsewhere in the listing
    // does not match.
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(shown.text().find("\n" + std::to_string(n) + "\tScan Type "), std::string::npos)
            << n;
    // One function carries the extension; a count of two would mean it was attached or printed
    // twice.
    EXPECT_EQ(count(shown.text(), "\tAUTOTUNE_EXTENSION"), 1u) << shown.text();
    EXPECT_EQ(count(shown.text(), "\tRIO_OPTIMIZE_EXTENSION"), 1u) << shown.text();

    iwtest::ToolResult checked = runTool({"method", "check", file});
    EXPECT_EQ(checked.status, 0) << checked.text();
    EXPECT_NE(checked.text().find("5 functions read"), std::string::npos) << checked.text();
    EXPECT_EQ(checked.text().find("missing"), std::string::npos) << checked.text();

    // A later start time moves the function to its place in time.
    iwtest::ToolResult set = runTool({"method", "set", file, "1", "start-time", "30"});
    ASSERT_EQ(set.status, 0) << set.text();
    // Functions are numbered by start time. The first of five, moved to 30, comes last and becomes
    // 5, while the others move up by one.
    EXPECT_NE(set.text().find("function 1 is now function 5"), std::string::npos) << set.text();
    // The number refers to the new order: 2 is now the function that was third before the move.
    iwtest::ToolResult ion = runTool({"method", "set", file, "2", "ion-mode", "APPI-"});
    ASSERT_EQ(ion.status, 0) << ion.text();
    shown = runTool({"method", "show", file});
    // The end time is still 12.00, because set changes the one value it was asked for. The check
    // below accepts such a function.
    EXPECT_NE(shown.text().find("\n5\tScan Type 1, Time 30.00 to 12.00"), std::string::npos)
        << shown.text();
    EXPECT_NE(shown.text().find("APPI-"), std::string::npos) << shown.text();
    EXPECT_EQ(runTool({"method", "check", file}).status, 0);

    const std::string before = iwtest::readFile(file);
    // Functions count from 1, so 0 is refused just like 9 in a method of five. The last two
    // numbers are 2^32 + 1 and 2^64 + 1: cut to 32 or 64 bits both would become 1, and the edit
    // would silently hit function 1.
    const Words bads[] = {{"1", "start-mass", "lots"},
                          {"9", "start-mass", "1"},
                          {"1", "colour", "red"},
                          {"1", "ion-mode", "ICP-"},
                          {"0", "scan-time", "1"},
                          {"4294967297", "start-mass", "1"},
                          {"18446744073709551617", "start-mass", "1"}};
    for (const Words& bad : bads) {
        Words words{"method", "set", file};
        words.insert(words.end(), bad.begin(), bad.end());
        iwtest::ToolResult r = runTool(words);
        const std::string said = iwtest::joined(bad);
        EXPECT_NE(r.status, 0) << said;
        EXPECT_NE(r.text().find("ionwright: "), std::string::npos) << said;
        // EXPECT_TRUE on the comparison keeps two whole files out of the failure message.
        EXPECT_TRUE(iwtest::readFile(file) == before) << said << ": the method was changed";
    }
}

TEST(ExperimentCli, CheckNamesWhatFailed) {
    std::string dir = iwtest::scratch().dir();
    std::string file = dir + "/broken.exp";
    // Two functions are announced but one type is listed, and there is no run time. A single check
    // has to report both and the failed read.
    iwtest::writeFile(file, "GENERAL INFORMATION\nExperiment Name,broken\n"
                            "Number Of Functions,2\nFunction Types,Scan Type 1\n");
    iwtest::ToolResult r = runTool({"method", "check", file});
    EXPECT_EQ(r.status, 1) << r.text();
    EXPECT_NE(r.text().find("Function Types"), std::string::npos) << r.text();
    EXPECT_NE(r.text().find("Run Time: missing"), std::string::npos) << r.text();
    EXPECT_NE(r.text().find("read failed"), std::string::npos) << r.text();

    std::string ext = dir + "/ext.exp";
    iwtest::writeFile(ext, "GENERAL INFORMATION\nNumber Of Functions,1\n"
                           "Function Types,Scan Type 1\n\nFUNCTION 1\n"
                           "FunctionExtension,AUTOTUNE_EXTENSION\n"
                           "FunctionExtensionData,1,2\n");
    r = runTool({"method", "check", ext});
    EXPECT_EQ(r.status, 1) << r.text();
    // The status alone would not show which entry was at fault, so the extension's name is looked
    // for too.
    EXPECT_NE(r.text().find("AUTOTUNE_EXTENSION"), std::string::npos) << r.text();

    r = runTool({"method", "show", dir + "/absent.exp"});
    EXPECT_NE(r.status, 0);
    // Status 2 stands for a wrong command line, 1 for a method that fails its check. An oversized
    // function count belongs to the first kind.
    EXPECT_EQ(runTool({"method"}).status, 2);
    EXPECT_EQ(runTool({"method", "new"}).status, 2);
    EXPECT_EQ(runTool({"method", "new", dir + "/x.exp", "--functions", "2000"}).status, 2);
}

// Entries this library does not know (a host's own settings, the bottle text of a host that
// stores it) would be dropped by writing the method back; set refuses unless told to go on.
TEST(ExperimentCli, SetNeverDropsEntriesSilently) {
    std::string file = iwtest::scratch().path("host.exp");
    ASSERT_EQ(runTool({"method", "new", file, "--functions", "2"}).status, 0);
    std::string text = iwtest::readFile(file);
    // With a newline on both sides the patterns match whole lines. The first Start Mass in the
    // file is the one of function 1.
    const std::string version = "\nVersion,1.0\n", mass = "\nStart Mass,50\n";
    ASSERT_NE(text.find(version), std::string::npos);
    ASSERT_NE(text.find(mass), std::string::npos);
    // The pattern ends with the newline, so the new entry starts on a line of its own. The place
    // for the second one is searched again afterwards, since this insertion has shifted the text.
    text.insert(text.find(version) + version.size(), "Bottle,12\n");
    text.insert(text.find(mass) + mass.size(), "Laser Energy,40\n");
    iwtest::writeFile(file, text);

    iwtest::ToolResult r = runTool({"method", "set", file, "1", "end-mass", "1300"});
    EXPECT_NE(r.status, 0) << r.text();
    EXPECT_NE(r.text().find("GENERAL INFORMATION: Bottle"), std::string::npos) << r.text();
    EXPECT_NE(r.text().find("FUNCTION 1: Laser Energy"), std::string::npos) << r.text();
    EXPECT_EQ(iwtest::readFile(file), text) << "the method was changed";
    // Both entries are named in one message, not in one message each.
    EXPECT_EQ(count(r.text(), "ionwright: "), 1u) << r.text();
    // A function that moves takes its entries along; what it drops is named where it was read.
    r = runTool({"method", "set", file, "1", "start-time", "30"});
    EXPECT_NE(r.status, 0) << r.text();
    // The function would become number 2, but the message has to use the number it has in the
    // file. No move may be announced, because nothing was written.
    EXPECT_EQ(count(r.text(), "FUNCTION "), 1u) << r.text();
    EXPECT_NE(r.text().find("FUNCTION 1: Laser Energy"), std::string::npos) << r.text();
    EXPECT_EQ(r.text().find("is now function"), std::string::npos) << r.text();
    EXPECT_EQ(iwtest::readFile(file), text) << "the method was changed";

    // With --force the edit goes through and the unknown entries are lost.
    r = runTool({"method", "set", file, "1", "end-mass", "1300", "--force"});
    EXPECT_EQ(r.status, 0) << r.text();
    std::string written = iwtest::readFile(file);
    EXPECT_NE(written.find("\nEnd Mass,1300\n"), std::string::npos);
    EXPECT_EQ(written.find("Laser Energy"), std::string::npos);
    // Nothing is left beside the method.
    EXPECT_EQ(iwtest::scratch().names(), Words{"host.exp"});

    // A method whose every entry is written back needs no switch.
    EXPECT_EQ(runTool({"method", "set", file, "2", "scan-time", "0.75"}).status, 0);
}

} // namespace

namespace {

// Files that are no method: every command that reads one says so and fails, and a run of one
// records nothing.
TEST(ExperimentCli, GarbageIsNoMethod) {
    const std::string dir = iwtest::scratch().dir();
    std::string random;
    // A shift-and-xor generator with a fixed start value gives the same 4096 bytes on each run, so
    // a failure can be repeated.
    uint32_t x = 2463534242u;
    for (int i = 0; i < 4096; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        random += char(x);
    }
    // UTF-16LE text: the byte order mark FF FE, then each character followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("GENERAL INFORMATION\r\nFunction Count,0\r\n"))
        utf16 += std::string(1, c) + '\0';
    const struct {
        const char* name;
        // A std::string, because a plain C string would end at the first zero byte of the UTF-16
        // text.
        std::string text;
    } files[] = {
        {"empty.exp", ""},
        {"random.exp", random},
        {"longline.exp", std::string(10 * 1024 * 1024, 'x')},
        {"utf16.exp", utf16},
        {"notes.exp", "Shopping\nmilk,2\neggs,12\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = dir + "/" + f.name;
        iwtest::writeFile(path, f.text);
        for (const char* command : {"show", "check", "report"}) {
            if (f.text.size() > 1000000 && std::string(command) != "check")
                continue; // the same read; a big file costs time
            iwtest::ToolResult r = runTool({"method", command, path});
            EXPECT_NE(r.status, 0) << command << "\n" << r.text();
            // Catches garbage that is taken for a method with no functions.
            EXPECT_EQ(r.text().find("0 functions read"), std::string::npos) << r.text();
        }
        iwtest::ToolResult check = runTool({"method", "check", path});
        // The empty file is fine here: compare at position 0 of an empty string does not throw, it
        // just reports a difference.
        if (f.text.compare(0, 2, "\xFF\xFE") == 0)
            EXPECT_NE(check.text().find("UTF-16LE"), std::string::npos) << check.text();
        else
            EXPECT_NE(check.text().find("not a method"), std::string::npos) << check.text();
        const std::string raw = dir + "/" + f.name + ".raw";
        iwtest::ToolResult run = runTool({"acquire", path, "--out", raw, "--scans", "5"});
        EXPECT_NE(run.status, 0) << run.text();
        // The run has to refuse the method before it creates its output.
        EXPECT_FALSE(std::filesystem::exists(raw));
    }
}

} // namespace

namespace {

// In a fresh process nothing is known of the instrument yet: a method with timed events still
// reads on a damaged registry store, with one line saying why the defaults are the hard ones.
TEST(ExperimentCli, AMethodReadsOnADamagedRegistryStore) {
    const std::string dir = iwtest::scratch().dir();
    const std::string file = dir + "/m.exp";
    // Made before the damaged store exists and without the options below, so the method itself is
    // sound.
    ASSERT_EQ(runTool({"method", "new", file}).status, 0);
    std::filesystem::create_directories(dir + "/store");
    iwtest::writeFile(dir + "/store/machine.db", std::string(5000, 'x'));
    iwtest::RunOptions damaged;
    damaged.env["IONWRIGHT_REGISTRY_DIR"] = dir + "/store";
    for (const char* command : {"show", "check", "report"}) {
        iwtest::ToolResult r = runTool({"method", command, file}, damaged);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.text();
        // The whole output is searched, paths included. That is why the damaged folder is called
        // store and not registry.
        EXPECT_EQ(count(r.text(), "registry"), 1u) << r.text();
        EXPECT_EQ(count(r.text(), "the database is damaged"), 1u) << r.text();
    }
}

} // namespace
