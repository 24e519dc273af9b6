// ionwright method new, show, check and set on real files.
#include "MethodTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the command line tool as a child process and judges it by its exit status, its merged
// output and the files it leaves. cli() runs one command through the shell and returns a CliRun,
// and count() tells how often a piece of text occurs in that output. Each test works in a scratch
// directory: it makes or writes a file there, runs commands on it and looks for known phrases.
// Where a command must refuse, the tests compare the file's bytes before and after, or look for
// output that should not exist.
struct CliRun {
    int status;
    std::string out;
};

// The environment variable lets a build name the binary under test; without it the bare name goes
// to the shell, which searches PATH.
const char* tool() {
    const char* t = std::getenv("IONWRIGHT_CLI");
    return t ? t : "ionwright";
}

// `whole` when the arguments are a whole command line of their own.
CliRun cli(const std::string& arguments, bool whole = false) {
    // Standard error is folded into standard output, so one string holds both results and
    // messages. The shell splits the line, which is why callers put paths in single quotes.
    std::string command = (whole ? arguments : std::string(tool()) + " " + arguments) + " 2>&1";
    // The status stays -1 when the command never starts. That is no exit code, so it cannot match
    // an expected 0, 1 or 2.
    CliRun r{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        r.out.append(buffer, n);
    int status = pclose(p);
    // pclose returns a wait status, not the exit code: an exit with 2 arrives as 512 on Linux, and
    // WEXITSTATUS makes it 2 again. An end by signal gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

TEST(ExperimentCli, NewShowCheckAndSetRoundTrip) {
    std::string file = method_test::scratchDir() + "/example.exp";
    CliRun made = cli("method new '" + file + "' --functions 5");
    ASSERT_EQ(made.status, 0) << made.out;

    CliRun shown = cli("method show '" + file + "'");
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find("GENERAL INFORMATION"), std::string::npos);
    EXPECT_NE(shown.out.find("Experiment Name: Example method"), std::string::npos);
    EXPECT_NE(shown.out.find("ExperimentExtension: TIMED_EVENTS_EXTENSION"), std::string::npos);
    EXPECT_NE(shown.out.find("Number Of Functions: 5"), std::string::npos);
    // The newline before the number ties it to the start of a line, so text such as "11" could not
    // stand in for function 1.
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(shown.out.find("\n" + std::to_string(n) + "\tScan Type "), std::string::npos)
            << n;
    EXPECT_EQ(count(shown.out, "\tAUTOTUNE_EXTENSION"), 1u) << shown.out;
    EXPECT_EQ(count(shown.out, "\tRIO_OPTIMIZE_EXTENSION"), 1u) << shown.out;

    CliRun checked = cli("method check '" + file + "'");
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("5 functions read"), std::string::npos) << checked.out;
    EXPECT_EQ(checked.out.find("missing"), std::string::npos) << checked.out;

    // A later start time moves the function to its place in time.
    CliRun set = cli("method set '" + file + "' 1 start-time 30");
    ASSERT_EQ(set.status, 0) << set.out;
    EXPECT_NE(set.out.find("function 1 is now function 5"), std::string::npos) << set.out;
    // The number counts in the new order: after the move, 2 names the function that was 3 before.
    CliRun ion = cli("method set '" + file + "' 2 ion-mode APPI-");
    ASSERT_EQ(ion.status, 0) << ion.out;
    shown = cli("method show '" + file + "'");
    // The start time is changed alone. The end stays at 12.00, and the check further down still
    // expects status 0.
    EXPECT_NE(shown.out.find("\n5\tScan Type 1, Time 30.00 to 12.00"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("APPI-"), std::string::npos) << shown.out;
    EXPECT_EQ(cli("method check '" + file + "'").status, 0);

    const std::string before = method_test::readFile(file);
    // The cases cover a word in place of a number, function numbers outside 1 to 5, an unknown
    // setting and an ion mode that is refused. The two long numbers are 2^32 + 1 and 2^64 + 1: cut
    // to 32 or 64 bits they become 1, and would change function 1 without a word.
    for (const char* bad :
         {"1 start-mass lots", "9 start-mass 1", "1 colour red", "1 ion-mode ICP-", "0 scan-time 1",
          "4294967297 start-mass 1", "18446744073709551617 start-mass 1"}) {
        CliRun r = cli("method set '" + file + "' " + bad);
        EXPECT_NE(r.status, 0) << bad;
        EXPECT_NE(r.out.find("ionwright: "), std::string::npos) << bad;
        // Comparing inside EXPECT_TRUE keeps two whole method files out of the failure message.
        EXPECT_TRUE(method_test::readFile(file) == before) << bad << ": the method was changed";
    }
}

TEST(ExperimentCli, CheckNamesWhatFailed) {
    std::string dir = method_test::scratchDir();
    std::string file = dir + "/broken.exp";
    // The count says two functions but only one type is listed, which fails the read. The absent
    // Run Time must be named in the same output.
    method_test::writeFile(file, "GENERAL INFORMATION\nExperiment Name,broken\n"
                                 "Number Of Functions,2\nFunction Types,Scan Type 1\n");
    CliRun r = cli("method check '" + file + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Function Types"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Run Time: missing"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("read failed"), std::string::npos) << r.out;

    std::string ext = dir + "/ext.exp";
    method_test::writeFile(ext, "GENERAL INFORMATION\nNumber Of Functions,1\n"
                                "Function Types,Scan Type 1\n\nFUNCTION 1\n"
                                "FunctionExtension,AUTOTUNE_EXTENSION\n"
                                "FunctionExtensionData,1,2\n");
    r = cli("method check '" + ext + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("AUTOTUNE_EXTENSION"), std::string::npos) << r.out;

    r = cli("method show '" + dir + "/absent.exp'");
    EXPECT_NE(r.status, 0);
    // Status 2 marks a command line that cannot be carried out: no subcommand, no file name, or a
    // function count of 2000. Status 1 above means the method was looked at and failed the check.
    EXPECT_EQ(cli("method").status, 2);
    EXPECT_EQ(cli("method new").status, 2);
    EXPECT_EQ(cli("method new '" + dir + "/x.exp' --functions 2000").status, 2);
}

// Entries this library does not know (a host's own settings, the bottle text of a host that
// stores it) would be dropped by writing the method back; set refuses unless told to go on.
TEST(ExperimentCli, SetNeverDropsEntriesSilently) {
    std::string file = method_test::scratchDir() + "/host.exp";
    ASSERT_EQ(cli("method new '" + file + "' --functions 2").status, 0);
    std::string text = method_test::readFile(file);
    // The newlines on both sides match whole lines only. find returns the first Start Mass, so the
    // entry added after it belongs to FUNCTION 1.
    const std::string version = "\nVersion,1.0\n", mass = "\nStart Mass,50\n";
    ASSERT_NE(text.find(version), std::string::npos);
    ASSERT_NE(text.find(mass), std::string::npos);
    text.insert(text.find(version) + version.size(), "Bottle,12\n");
    text.insert(text.find(mass) + mass.size(), "Laser Energy,40\n");
    method_test::writeFile(file, text);

    CliRun r = cli("method set '" + file + "' 1 end-mass 1300");
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("GENERAL INFORMATION: Bottle"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FUNCTION 1: Laser Energy"), std::string::npos) << r.out;
    EXPECT_EQ(method_test::readFile(file), text) << "the method was changed";
    // Two entries would be lost, yet the refusal carries the tool's prefix once.
    EXPECT_EQ(count(r.out, "ionwright: "), 1u) << r.out;
    // A function that moves takes its entries along; what it drops is named where it was read.
    r = cli("method set '" + file + "' 1 start-time 30");
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, "FUNCTION "), 1u) << r.out;
    EXPECT_NE(r.out.find("FUNCTION 1: Laser Energy"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("is now function"), std::string::npos) << r.out;
    EXPECT_EQ(method_test::readFile(file), text) << "the method was changed";

    r = cli("method set '" + file + "' 1 end-mass 1300 --force");
    EXPECT_EQ(r.status, 0) << r.out;
    std::string written = method_test::readFile(file);
    EXPECT_NE(written.find("\nEnd Mass,1300\n"), std::string::npos);
    EXPECT_EQ(written.find("Laser Energy"), std::string::npos);
    // Nothing is left beside the method.
    std::string listing;
    // ls -A also lists names that begin with a dot, so a hidden temporary file would show up.
    FILE* p = popen(("ls -A '" + file.substr(0, file.rfind('/')) + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        listing.append(buffer, n);
    pclose(p);
    EXPECT_EQ(listing, "host.exp\n");

    // A method whose every entry is written back needs no switch.
    EXPECT_EQ(cli("method set '" + file + "' 2 scan-time 0.75").status, 0);
}

} // namespace

namespace {

// Files that are no method: every command that reads one says so and fails, and a run of one
// records nothing.
TEST(ExperimentCli, GarbageIsNoMethod) {
    const std::string dir = method_test::scratchDir();
    std::string random;
    // A fixed start value gives the same 4096 bytes in every run, so a failure can be repeated. It
    // must not be zero, because shifts and xors of zero stay zero.
    uint32_t x = 2463534242u;
    for (int i = 0; i < 4096; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        random += char(x);
    }
    // Builds UTF-16LE by hand: the byte order mark FF FE, then each ASCII character followed by a
    // zero byte, so 'G' becomes 47 00.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("GENERAL INFORMATION\r\nFunction Count,0\r\n"))
        utf16 += std::string(1, c) + '\0';
    const struct {
        const char* name;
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
        method_test::writeFile(path, f.text);
        for (const char* command : {"method show", "method check", "method report"}) {
            if (f.text.size() > 1000000 && std::string(command) != "method check")
                continue; // the same read; a big file costs time
            CliRun r = cli(std::string(command) + " '" + path + "'");
            EXPECT_NE(r.status, 0) << command << "\n" << r.out;
            // Garbage must not pass for a valid method that happens to hold no functions.
            EXPECT_EQ(r.out.find("0 functions read"), std::string::npos) << r.out;
        }
        CliRun check = cli("method check '" + path + "'");
        if (f.text.compare(0, 2, "\xFF\xFE") == 0)
            EXPECT_NE(check.out.find("UTF-16LE"), std::string::npos) << check.out;
        else
            EXPECT_NE(check.out.find("not a method"), std::string::npos) << check.out;
        const std::string raw = dir + "/" + f.name + ".raw";
        CliRun run = cli("acquire '" + path + "' --out '" + raw + "' --scans 5");
        EXPECT_NE(run.status, 0) << run.out;
        // The run has to fail before it creates its output, so not even an empty result is left.
        EXPECT_FALSE(std::filesystem::exists(raw));
    }
}

} // namespace

namespace {

// In a fresh process nothing is known of the instrument yet: a method with timed events still
// reads on a damaged registry store, with one line saying why the defaults are the hard ones.
TEST(ExperimentCli, AMethodReadsOnADamagedRegistryStore) {
    const std::string dir = method_test::scratchDir();
    const std::string file = dir + "/m.exp";
    ASSERT_EQ(cli("method new '" + file + "'").status, 0);
    std::filesystem::create_directories(dir + "/store");
    method_test::writeFile(dir + "/store/machine.db", std::string(5000, 'x'));
    for (const char* command : {"method show", "method check", "method report"}) {
        // The variable is set through env, for the child alone. As env has to come first on the
        // line, the command is passed whole and tool() is added by hand.
        CliRun r = cli("env IONWRIGHT_REGISTRY_DIR='" + dir + "/store' " + std::string(tool()) +
                           " " + command + " '" + file + "'",
                       true);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.out;
        // Counting the word, not just finding it, shows that the warning is printed once per
        // command.
        EXPECT_EQ(count(r.out, "registry"), 1u) << r.out;
        EXPECT_EQ(count(r.out, "the database is damaged"), 1u) << r.out;
    }
}

} // namespace
