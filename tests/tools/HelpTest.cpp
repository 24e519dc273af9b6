// Every command of the tool, and every sub-command, answers --help and -h with its usage, and
// the manual page has a section for each. The commands are taken from the tool's own list, so
// commands added later are covered too.
#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Splits at newlines and drops them. A closing newline adds no empty last entry, and an empty text
// gives an empty vector.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Tells command names from placeholders and options: "regedit4" and "a-b" pass, while "KEY",
// "--help" and the empty string do not.
bool isLowerWord(const std::string& w) {
    if (w.empty() || w[0] < 'a' || w[0] > 'z')
        return false;
    for (char c : w)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

// The usage lines of every command in "ionwright --help", by command name, the sub-commands
// those lines name, and the entries that have no description.
struct Listing {
    std::map<std::string, std::vector<std::string>> usage;
    std::map<std::string, std::set<std::string>> subs;
    std::vector<std::string> undescribed;
};

// Descriptions start in this column, beside the usage or on the lines below it.
constexpr size_t kColumn = 25;

Listing listing() {
    Listing l;
    auto r = iwtest::runTool({"--help"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ')
            continue;
        if (!isLowerWord(line.substr(2, line.find(' ', 2) - 2)))
            continue;
        // Two spaces before the column only pad: the words of a usage have one between them.
        bool described = line.size() > kColumn && line.compare(kColumn - 2, 2, "  ") == 0 &&
                         line[kColumn] != ' ';
        for (size_t j = i + 1; !described && j < lines.size() && lines[j].rfind("   ", 0) == 0; ++j)
            described = lines[j].size() > kColumn && lines[j].find_first_not_of(' ') == kColumn;
        if (!described)
            l.undescribed.push_back(line);
        std::istringstream words(line);
        std::string name, second;
        words >> name >> second;
        if (!isLowerWord(name))
            continue;
        l.usage[name].push_back(line);
        const size_t after = 2 + name.size();
        if (isLowerWord(second) && line.size() > after + 1 && line[after + 1] != ' ')
            l.subs[name].insert(second);
    }
    return l;
}

TEST(Help, EveryCommandAndSubCommand) {
    const Listing l = listing();
    ASSERT_GE(l.usage.size(), 10u); // reg, paramfile, method, ... at the least
    EXPECT_TRUE(l.undescribed.empty()) << l.undescribed.front();
    EXPECT_TRUE(l.usage.count("vacuum"));
    ASSERT_TRUE(l.subs.count("reg"));
    EXPECT_TRUE(l.subs.at("reg").count("list"));
    EXPECT_TRUE(l.subs.at("method").count("report")); // registered by a file of its own

    for (const auto& [name, lines] : l.usage) {
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(name + " " + flag);
            auto r = iwtest::runTool({name, flag});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.rfind("usage:\n", 0), 0u) << r.out;
            for (const std::string& line : lines)
                EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line;
        }
        if (!l.subs.count(name))
            continue;
        for (const std::string& sub : l.subs.at(name)) {
            const std::string own = "  " + name + " " + sub;
            std::string first;
            for (const Words& words :
                 {Words{name, sub, "--help"}, Words{name, sub, "-h"}, Words{"help", name, sub}}) {
                SCOPED_TRACE(words[0] + " " + words[1] + " " + words[2]);
                auto r = iwtest::runTool(words);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_NE(r.out.find(own), std::string::npos) << r.out;
                for (const std::string& other : l.subs.at(name)) {
                    if (other != sub && other.rfind(sub, 0) != 0) {
                        EXPECT_EQ(r.out.find("  " + name + " " + other + " "), std::string::npos)
                            << other;
                    }
                }
                if (first.empty())
                    first = r.out;
                EXPECT_EQ(r.out, first);
            }
        }
    }
    // Help ran no command: none took "--help" for a file name.
    EXPECT_FALSE(std::filesystem::exists("--help"));
    EXPECT_FALSE(std::filesystem::exists("-h"));
}

TEST(Help, OptionsBelongToTheirSubCommands) {
    struct Case {
        Words words;
        std::vector<std::string> shown, hidden;
    } cases[] = {
        {{"reg", "--help"}, {"--dword", "--regedit4", "KEY is"}, {}},
        {{"reg", "set", "-h"}, {"--dword", "KEY is"}, {"--regedit4", "reg get"}},
        {{"reg", "export", "--help"}, {"--regedit4", "KEY is"}, {"--dword", "reg set"}},
        {{"paramfile", "dump", "--help"}, {"--delim"}, {"--cache", "--section"}},
        {{"paramfile", "get", "FILE", "--help"}, {"--delim", "--cache", "--section", "--end"}, {}},
        {{"status", "set", "--help"},
         {"[--int | --float | --string]", "--int ", "--float ", "--string "},
         {"status get"}},
        {{"method", "print", "--help"}, {"--pdf OUT", "--point-size N"}, {"--functions"}},
    };
    for (const Case& c : cases) {
        std::string cmd;
        for (const auto& w : c.words)
            cmd += w + " ";
        auto r = iwtest::runTool(c.words);
        EXPECT_EQ(r.status, 0) << cmd << r.err;
        for (const auto& s : c.shown)
            EXPECT_NE(r.out.find(s), std::string::npos) << cmd << "lacks " << s << "\n" << r.out;
        for (const auto& h : c.hidden)
            EXPECT_EQ(r.out.find(h), std::string::npos) << cmd << "shows " << h << "\n" << r.out;
    }
}

// The test below really stores a value with "reg set", so it runs on the registry sandbox; the
// tests above just ask for help.
class HelpData : public iwtest::RegistrySandbox {};

TEST_F(HelpData, UnknownNamesFailAndLaterDashHIsData) {
    struct Case {
        Words words;
        int status;
        std::string err;
    } cases[] = {
        {{"nosuch", "--help"}, 2, "unknown command \"nosuch\""},
        {{"help", "nosuch"}, 2, "unknown command \"nosuch\""},
        {{"reg", "frob", "--help"}, 2, "reg: unknown sub-command \"frob\""},
        {{"help", "reg", "frob"}, 2, "reg: unknown sub-command \"frob\""},
        {{"help", "print", "x"}, 2, "print: unknown sub-command \"x\" (print has none)"},
    };
    for (const Case& c : cases) {
        auto r = iwtest::runTool(c.words);
        EXPECT_EQ(r.status, c.status) << c.words[0] << " " << c.words[1];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // "-h" past the sub-command is an argument like any other.
    auto set = iwtest::runTool({"reg", "set", "HKCU\\Software\\T", "v", "-h"});
    EXPECT_EQ(set.status, 0) << set.err;
    auto get = iwtest::runTool({"reg", "get", "HKCU\\Software\\T", "v"});
    EXPECT_EQ(get.out, "-h\n");
}

// The manual page is written from the tool's help at build time: a section for every command,
// holding that command's usage lines.
TEST(Help, ManualPageHasEveryCommand) {
    const Listing l = listing();
    const auto page =
        std::filesystem::path(std::getenv("IONWRIGHT_CLI")).parent_path() / "man" / "ionwright.1";
    std::ifstream in(page);
    ASSERT_TRUE(in) << page << " is missing: build the ionwright_man target";
    ASSERT_GE(std::filesystem::last_write_time(page),
              std::filesystem::last_write_time(std::getenv("IONWRIGHT_CLI")))
        << page << " is older than the tool";
    // roff writes "-" as "\-" and "\" as "\e".
    auto plain = [](std::string text) {
        for (auto [from, to] : {std::pair{"\\-", "-"}, std::pair{"\\e", "\\"}})
            for (size_t at; (at = text.find(from)) != std::string::npos;)
                text.replace(at, 2, to);
        return text;
    };
    std::map<std::string, std::string> sections;
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SS ", 0) == 0)
            current = plain(line.substr(4));
        else if (line.rfind(".SH", 0) == 0)
            current.clear();
        else if (!current.empty())
            sections[current] += plain(line) + "\n";
    }
    for (const auto& [name, lines] : l.usage) {
        ASSERT_TRUE(sections.count(name)) << "the manual page lacks " << name;
        for (const std::string& line : lines)
            EXPECT_NE(sections[name].find(line), std::string::npos) << name << ": " << line;
    }
    EXPECT_EQ(sections.size(), l.usage.size());
}

} // namespace
