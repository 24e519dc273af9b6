#include "Command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <iostream>

namespace ionwright::cli {

static std::vector<Command>& table() {
    static std::vector<Command> t;
    return t;
}

Register::Register(Command c) {
    table().push_back(std::move(c));
}
const std::vector<Command>& commands() {
    return table();
}

int fail(const std::string& message, int status) {
    std::cerr << "ionwright: " << message << "\n";
    return status;
}

bool takeOption(Args& args, const std::string& name, std::string& value) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size())
                return false;
            value = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            return true;
        }
    }
    return false;
}

bool takeFlag(Args& args, const std::string& name) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            args.erase(args.begin() + long(i));
            return true;
        }
    }
    return false;
}

static void usage(std::ostream& out) {
    out << "usage: ionwright <command> [arguments]\n\n"
           "  --help                 this text\n"
           "  --version              the library version\n"
           "  COMMAND [SUB] --help   one command's usage and options (also -h, or\n"
           "                         ionwright help COMMAND [SUB])\n";
    std::vector<const Command*> sorted;
    for (const auto& c : commands())
        sorted.push_back(&c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Command* a, const Command* b) { return a->name < b->name; });
    for (const Command* c : sorted)
        out << c->summary << "\n";
}

// Help for one command, taken from its usage entries and option lines (see Command.h).
namespace help {

struct Block {
    std::string key;  // the sub-command of a usage entry; the first word of an option line
    std::string text; // its lines, each with its line feed
    bool option = false;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

size_t indent(const std::string& line) {
    size_t n = line.find_first_not_of(' ');
    return n == std::string::npos ? line.size() : n;
}

bool isSubWord(const std::string& w) {
    if (w.empty() || w[0] < 'a' || w[0] > 'z')
        return false;
    return std::all_of(w.begin(), w.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::string word(const std::string& line, size_t from) {
    size_t end = line.find(' ', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The usage entries of a command, each keyed by its sub-command ("" when it has none).
std::vector<Block> usageEntries(const Command& c) {
    std::vector<Block> out;
    const std::string head = "  " + c.name;
    for (const std::string& line : lines(c.summary)) {
        const bool starts = line.compare(0, head.size(), head) == 0 &&
                            (line.size() == head.size() || line[head.size()] == ' ');
        if (!starts && !out.empty() && indent(line) > 2) {
            out.back().text += line + "\n";
            continue;
        }
        Block b;
        if (starts) {
            // One space before a sub-command; two or more start the description.
            const bool adjacent = line.size() > head.size() + 1 && line[head.size() + 1] != ' ';
            std::string second = adjacent ? word(line, head.size() + 1) : std::string();
            b.key = !c.sub.empty() ? c.sub : isSubWord(second) ? second : "";
        }
        b.text = line + "\n";
        out.push_back(std::move(b));
    }
    return out;
}

// Option lines and notes: an option line starts with '-' after its indent, deeper lines
// continue the line before them.
std::vector<Block> optionBlocks(const Command& c) {
    std::vector<Block> out;
    size_t blockIndent = 0;
    for (const std::string& line : lines(c.options)) {
        const size_t in = indent(line);
        if (!out.empty() && in > blockIndent && in < line.size()) {
            out.back().text += line + "\n";
            continue;
        }
        Block b;
        b.option = in < line.size() && line[in] == '-';
        if (b.option)
            b.key = word(line, in);
        b.text = line + "\n";
        blockIndent = in;
        out.push_back(std::move(b));
    }
    return out;
}

// True when one of the names of an option line ("--int|--float", "-n, --number") appears in
// the usage text as a word of its own.
bool mentioned(const std::string& key, const std::string& usage) {
    size_t at = 0;
    while (at < key.size()) {
        size_t end = key.find_first_of("|,", at);
        if (end == std::string::npos)
            end = key.size();
        const std::string name = key.substr(at, end - at);
        for (size_t p = usage.find(name); !name.empty() && p != std::string::npos;
             p = usage.find(name, p + 1)) {
            const size_t after = p + name.size();
            if (after >= usage.size() || !(std::isalnum((unsigned char)usage[after]) ||
                                           usage[after] == '-' || usage[after] == '_'))
                return true;
        }
        at = end + 1;
    }
    return false;
}

std::vector<const Command*> named(const std::string& name) {
    std::vector<const Command*> out;
    for (const auto& c : commands())
        if (c.name == name)
            out.push_back(&c);
    // The command that owns the first word first, then the second words other files add.
    std::stable_partition(out.begin(), out.end(), [](const Command* c) { return c->sub.empty(); });
    return out;
}

bool hasSub(const std::string& name, const std::string& sub) {
    for (const Command* c : named(name))
        for (const Block& b : usageEntries(*c))
            if (b.key == sub)
                return true;
    return false;
}

bool hasSubs(const std::string& name) {
    for (const Command* c : named(name))
        for (const Block& b : usageEntries(*c))
            if (!b.key.empty())
                return true;
    return false;
}

int print(const std::string& name, const std::string& sub) {
    const std::vector<const Command*> cs = named(name);
    if (cs.empty()) {
        usage(std::cerr);
        return fail("unknown command: " + name, 2);
    }
    std::string text;
    for (const Command* c : cs)
        for (const Block& b : usageEntries(*c))
            if (sub.empty() || b.key == sub)
                text += b.text;
    if (text.empty())
        return fail("unknown " + name + " command: " + sub, 2);
    std::string options;
    for (const Command* c : cs)
        for (const Block& b : optionBlocks(*c))
            if (sub.empty() || !b.option || mentioned(b.key, text))
                options += b.text;
    std::cout << "usage:\n" << text;
    if (!options.empty())
        std::cout << "\n" << options;
    return 0;
}

// "NAME --help", "NAME -h", "NAME SUB --help", "NAME SUB -h", or "--help" later among the
// arguments of a command or sub-command. "-h" counts only right after the name or sub-command,
// since later it may be data.
bool wanted(const Args& args, std::string& sub) {
    auto isHelp = [](const std::string& w) { return w == "--help" || w == "-h"; };
    if (args.size() < 2 || named(args[0]).empty())
        return false;
    sub.clear();
    if (isHelp(args[1]))
        return true;
    size_t from = 1;
    if (hasSub(args[0], args[1])) {
        sub = args[1];
        if (args.size() > 2 && args[2] == "-h")
            return true;
        from = 2;
    } else if (hasSubs(args[0])) {
        return false; // an unknown sub-command: the command says so
    }
    return std::find(args.begin() + long(from), args.end(), "--help") != args.end();
}

} // namespace help

} // namespace ionwright::cli

int main(int argc, char** argv) {
    using namespace ionwright::cli;
    Args args(argv + 1, argv + argc);
    if (args.empty()) {
        usage(std::cerr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
        usage(std::cout);
        return 0;
    }
    if (args[0] == "help")
        return help::print(args[1], args.size() > 2 ? args[2] : "");
    if (std::string sub; help::wanted(args, sub))
        return help::print(args[0], sub);
    if (args[0] == "--version") {
        std::cout << "ionwright " << IONWRIGHT_VERSION << "\n";
        return 0;
    }
    // A command of two words wins over the one that owns the first word.
    const Command* chosen = nullptr;
    for (const auto& c : commands())
        if (c.name == args[0] && !c.sub.empty() && args.size() > 1 && c.sub == args[1])
            chosen = &c;
    if (chosen) {
        try {
            return chosen->run(Args(args.begin() + 2, args.end()));
        } catch (const std::exception& e) {
            return fail(e.what());
        } catch (...) {
            return fail("unexpected error");
        }
    }
    for (const auto& c : commands()) {
        if (c.name == args[0] && c.sub.empty()) {
            try {
                return c.run(Args(args.begin() + 1, args.end()));
            } catch (const std::exception& e) {
                return fail(e.what());
            } catch (...) {
                return fail("unexpected error");
            }
        }
    }
    usage(std::cerr);
    return fail("unknown command: " + args[0], 2);
}
