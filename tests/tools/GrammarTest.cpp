// The tool's grammar: what it refuses before any command runs, with the word at fault named and
// exit status 2, and the forms it takes ("--opt=value", "--" before words that look like options).
#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Runs the tool through iwtest::runTool and judges it from outside by its exit status, output and
// error text. Each test starts in the registry sandbox with a fresh call to SetUp, which has the
// tool itself make a method file, so a refused command that names it is refused for its wording
// and not for a missing file. One test walks a table of refusals. The other walks accepted forms,
// writing a registry value with one command and reading it back with a second.
class Grammar : public iwtest::RegistrySandbox {
protected:
    void SetUp() override {
        iwtest::RegistrySandbox::SetUp();
        // The variable must be set by now, because building a std::string from a null getenv
        // result is undefined. The base SetUp therefore comes first.
        dir = std::string(std::getenv("IONWRIGHT_HOME")) + "/grammar";
        std::filesystem::create_directories(dir);
        method = dir + "/m.exp";
        auto made = iwtest::runTool({"method", "new", method, "--functions", "1"});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    std::string dir, method;
};

TEST_F(Grammar, RefusesWithTheCulpritNamed) {
    // Were a refused option taken as absent, the pages would go to the default printer: make
    // that a file, and see that nothing reaches it.
    const std::string fallback = dir + "/default-printer.pdf";
    // The checks from here to the unsetenv at the end are all EXPECTs, so a failing case does not
    // return early and leave the variable set for a later test.
    setenv("IONWRIGHT_PRINTER", ("pdf:" + fallback).c_str(), 1);
    const std::string usage = "\nusage: ionwright ";
    // err is the start of the expected error text without its "ionwright: " prefix. An entry
    // ending in a newline pins the whole first line, one with the usage text also pins what
    // follows it, and one without either leaves the rest open.
    struct Case {
        Words words;
        std::string err;
    } cases[] = {
        // An option without its value: last, or followed by another option.
        {{"method", "print", method, "--pdf"}, "method print: option --pdf needs its value OUT\n"},
        {{"method", "print", method, "--pdf", "--point-size", "9"},
         "method print: option --pdf needs its value OUT\n"},
        {{"print", method, "--header", "--", "x"}, "print: option --header needs its value LINE\n"},
        {{"paramfile", "get", method, "N", "--section"},
         "paramfile get: option --section needs its value S\n"},
        // Unknown options, commands and sub-commands.
        {{"tune", "--bogus"},
         "tune: unknown option \"--bogus\" (ionwright tune --help lists its options)\n"},
        {{"method", "print", method, "--pdf=x.pdf", "--bogus=1"},
         "method print: unknown option \"--bogus\" (ionwright method print --help lists its "
         "options)\n"},
        {{"--bogus"}, "unknown option \"--bogus\" (ionwright --help lists the commands)\n"},
        {{"bogus"}, "unknown command \"bogus\" (ionwright --help lists the commands)\n"},
        {{"bogus", "--pdf"}, "unknown command \"bogus\" (ionwright --help lists the commands)\n"},
        {{"method", "frob", method},
         "method: unknown sub-command \"frob\" (one of: show, new, check, set, print, report)\n"},
        {{"reg"},
         "reg: a sub-command is needed (one of: get, set, list, delete, import, "
         "export)\n"},
        {{"status", "--int"}, "status: unknown sub-command \"--int\" (one of: get, set)\n"},
        // Options given wrongly.
        {{"reg", "set", "HKCU\\Software\\G", "v", "1", "--dword=1"},
         "reg set: option --dword takes no value\n"},
        {{"raw", "show", "f.raw", "--scans", "--scans"}, "raw show: option --scans given twice\n"},
        {{"method", "print", method, "--pdf", "a.pdf", "--printer", "q"},
         "method print: --pdf and --printer exclude each other\n"},
        {{"status", "set", "1", "2", "--int", "--string"},
         "status set: --int and --string exclude each other\n"},
        {{"acquire", method}, "acquire: missing option --out FILE.raw" + usage + "acquire METHOD"},
        // Too few or too many arguments.
        {{"method", "print", "--pdf", "a.pdf"},
         "method print: missing argument FILE" + usage +
             "method print FILE [--pdf OUT | --printer "
             "NAME] [--point-size N]\n"},
        {{"dialog", "show", "x.rc"}, "dialog show: missing argument ID" + usage + "dialog show"},
        {{"reg", "set", "HKCU\\Software\\G", "v"}, "reg set: missing argument DATA"},
        {{"tune", "extra"}, "tune: unexpected argument \"extra\"" + usage + "tune "},
        {{"reg", "get", "HKCU\\Software\\G", "v", "w"}, "reg get: unexpected argument \"w\""},
        {{"samplelist", "show", "1", "2"}, "samplelist show: unexpected argument \"2\""},
        {{"share", "dump", "--", "--x"}, "share dump: unexpected argument \"--x\""},
        {{"help", "reg", "get", "x"}, "help: unexpected argument \"x\"\n"},
    };
    for (const Case& c : cases) {
        std::string cmd;
        for (const auto& w : c.words)
            cmd += w + " ";
        auto r = iwtest::runTool(c.words);
        EXPECT_EQ(r.status, 2) << cmd << r.err;
        EXPECT_EQ(r.out, "") << cmd;
        // rfind with position 0 can match at the very start alone, so it gives 0 for a prefix and
        // npos otherwise. Text after the expected part is allowed.
        EXPECT_EQ(r.err.rfind("ionwright: " + c.err, 0), 0u) << cmd << "\n" << r.err;
    }
    // An unknown command is named, not answered with the whole list.
    EXPECT_EQ(iwtest::runTool({"bogus"}).err.find("acquire"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(fallback)) << "a refused command printed";
    // The name is relative, as in the cases that pass a.pdf, so this looks in the test's own
    // working directory.
    EXPECT_FALSE(std::filesystem::exists("a.pdf"));
    unsetenv("IONWRIGHT_PRINTER");
}

TEST_F(Grammar, TakesValuesAfterEqualsAndWordsAfterDoubleDash) {
    const std::string pdf = dir + "/equals.pdf";
    auto printed = iwtest::runTool({"method", "print", method, "--pdf=" + pdf, "--point-size=9"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_TRUE(std::filesystem::exists(pdf));

    const std::string key = "HKCU\\Software\\Grammar";
    // set stores the data and stored is what "reg get" must print for it, newline included. With
    // --dword, -5 wraps to 32 bits: 4294967296 - 5 = 4294967291.
    struct Case {
        Words set;
        std::string stored;
    } cases[] = {
        {{"reg", "set", key, "a", "--", "--not-an-option"}, "--not-an-option\n"},
        {{"reg", "set", key, "a", "-5"}, "-5\n"}, // one dash: an argument
        {{"reg", "set", "--dword", key, "a", "--", "-5"}, "4294967291\n"},
        {{"reg", "set", key, "a", "--", "--help"}, "--help\n"}, // data, not a question
    };
    for (const Case& c : cases) {
        auto set = iwtest::runTool(c.set);
        // The cases share one key and value name, so after a failed set the read below would show
        // the data of the case before.
        EXPECT_EQ(set.status, 0) << c.set.back() << ": " << set.err;
        EXPECT_EQ(iwtest::runTool({"reg", "get", key, "a"}).out, c.stored) << c.set.back();
    }
    // A value may itself start with one dash, or be empty.
    auto dump = iwtest::runTool({"paramfile", "dump", method, "--delim", "-"});
    EXPECT_EQ(dump.status, 0) << dump.err;
    // An empty word still counts as a value, so this gets past the "needs its value" refusal and
    // is turned down for the file name itself, with the same status 2.
    auto empty = iwtest::runTool({"print", method, "--pdf", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--pdf needs a file name"), std::string::npos) << empty.err;
}

} // namespace
