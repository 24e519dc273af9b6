// The parser and the help texts, both read off the commands' declarations (see Command.h).
#include "Command.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>

namespace ionwright::cli {

// Holds every declared command in one table and derives both parsing and help from it. Register
// objects in the command files fill the table while the program is still initializing its globals;
// as a local static it is built on first use, so the order in which those files initialize does
// not matter. parse sorts a call's words by one command's declaration, while usagePieces feeds the
// usage lines of the help texts and of parse's refusals. problems checks the declarations for what
// parse and the help rely on. Pointers handed out point into the table, so they hold only as long
// as nothing more is registered.
static std::vector<Command>& table() {
    static std::vector<Command> t;
    return t;
}

// Commands of one list keep their order, but the order between source files is not fixed by the
// language; overview therefore sorts by name.
Register::Register(std::initializer_list<Command> commands) {
    for (const Command& c : commands)
        table().push_back(c);
}

const std::vector<Command>& commands() {
    return table();
}

int fail(const std::string& message, int status) {
    std::cerr << "ionwright: " << message << "\n";
    return status;
}

namespace grammar {
namespace {

// Descriptions start in this column; lines end before kWidth.
constexpr size_t kColumn = 25;
constexpr size_t kWidth = 80;

// Splits at any white space, so line breaks and double spaces in a help text do not survive into
// the output.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The words of text filled into lines that start in column `indent`; the first line's start
// is `first` characters in already.
std::string fill(const std::string& text, size_t indent, size_t first) {
    std::string out;
    size_t at = first;
    bool lineEmpty = true;
    for (const std::string& w : wordsOf(text)) {
        // With at = 74 a word of four letters ends at 79 and stays; one of five would reach 80 and
        // moves down. A word too long for any line is still placed when the line is empty, so no
        // blank line comes before it.
        if (!lineEmpty && at + 1 + w.size() >= kWidth) {
            out += "\n" + std::string(indent, ' ');
            at = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++at;
        }
        out += w;
        at += w.size();
        lineEmpty = false;
    }
    return out;
}

// "  HEAD                   description", the description beside HEAD when there is room,
// else on the lines below it.
std::string entry(const std::string& head, const std::string& description) {
    std::string out = head;
    // Length of head's last line, as usageEntry may have wrapped it: "ab\ncdef" has 7 characters
    // with the break at 2, giving 7 - 3 = 4.
    size_t lastLine =
        head.size() - (head.rfind('\n') == std::string::npos ? 0 : head.rfind('\n') + 1);
    if (description.empty())
        return out + "\n";
    // At least two spaces must separate head and description: a last line of 23 gets exactly two,
    // one of 24 sends the description to the next line.
    if (lastLine + 2 <= kColumn)
        out += std::string(kColumn - lastLine, ' ');
    else
        out += "\n" + std::string(kColumn, ' ');
    return out + fill(description, kColumn, kColumn) + "\n";
}

std::string title(const Command& c) {
    return c.sub.empty() ? c.name : c.name + " " + c.sub;
}

// The pointer leads into c.options and lives no longer than c; null means the command does not
// declare the name.
const Option* findOption(const Command& c, const std::string& name) {
    for (const Option& o : c.options)
        if (o.name == name)
            return &o;
    return nullptr;
}

std::string optionText(const Option& o) {
    return o.value.empty() ? o.name : o.name + " " + o.value;
}

// The usage's pieces after the name: arguments, then options in their declared order, those
// that exclude each other in one bracket where the first of them is declared.
std::vector<std::string> usagePieces(const Command& c) {
    std::vector<std::string> pieces;
    // By arity the argument FILE reads "FILE", "[FILE]" or "FILE...".
    for (const Positional& p : c.args)
        pieces.push_back(p.arity == Arity::Required   ? p.name
                         : p.arity == Arity::Optional ? "[" + p.name + "]"
                                                      : p.name + "...");
    // Names already written, so the later members of a group are not listed again by themselves.
    std::set<std::string> done;
    for (const Option& o : c.options) {
        if (done.count(o.name))
            continue;
        const std::vector<std::string>* group = nullptr;
        for (const auto& g : c.exclusive)
            if (std::find(g.begin(), g.end(), o.name) != g.end())
                group = &g;
        if (group) {
            std::string text = "[";
            for (const std::string& name : *group) {
                const Option* member = findOption(c, name);
                // text starts as "[", so a size above 1 means a member is already in it and a
                // separator is due. An undeclared name is shown bare; problems reports it.
                text += (text.size() > 1 ? " | " : "") + (member ? optionText(*member) : name);
                done.insert(name);
            }
            pieces.push_back(text + "]");
            continue;
        }
        done.insert(o.name);
        // A required option stands without brackets, "--out FILE.raw", an optional one with them,
        // "[--sample N]"; a repeatable one gets "..." after that.
        std::string text = o.required ? optionText(o) : "[" + optionText(o) + "]";
        pieces.push_back(o.repeatable ? text + "..." : text);
    }
    return pieces;
}

// "  method print FILE [--pdf OUT | --printer NAME]", wrapped with its later lines indented
// past the name.
std::string usageEntry(const Command& c) {
    const std::string head = "  " + title(c);
    // Later lines start under the first piece: "  config show" is 13 characters, so they are
    // indented by 14.
    const size_t indent = head.size() + 1;
    std::string out = head;
    size_t at = head.size();
    for (const std::string& piece : usagePieces(c)) {
        // Pieces are moved whole, never split between an option and its value as fill would do.
        // The test against indent keeps a first piece that is too long beside the name instead of
        // leaving the name alone on its line.
        if (at + 1 + piece.size() >= kWidth && at > indent) {
            out += "\n" + std::string(indent, ' ') + piece;
            at = indent + piece.size();
        } else {
            out += " " + piece;
            at += 1 + piece.size();
        }
    }
    return out;
}

// Gives "a", "a and b" or "a, b and c".
std::string namesOf(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

// The first character must be a letter, so "lock-mass" passes and "2d" does not. The ranges are
// spelled out, which keeps the result independent of the locale.
bool isLowerWord(const std::string& w) {
    return !w.empty() && w[0] >= 'a' && w[0] <= 'z' && std::all_of(w.begin(), w.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
    });
}

} // namespace

// Unlike usageEntry this never wraps; it is the one-line form that parse adds to a refusal.
std::string usageLine(const Command& c) {
    std::string line = title(c);
    for (const std::string& piece : usagePieces(c))
        line += " " + piece;
    return line;
}

// The pointers lead into the table itself, where a later registration could move the commands.
std::vector<const Command*> named(const std::string& name) {
    std::vector<const Command*> out;
    for (const Command& c : commands())
        if (c.name == name)
            out.push_back(&c);
    return out;
}

// Gathers everything it finds instead of stopping at the first problem.
std::vector<std::string> problems() {
    std::vector<std::string> out;
    std::set<std::pair<std::string, std::string>> seen;
    std::map<std::string, std::set<bool>> withSubs;
    for (const Command& c : commands()) {
        const std::string who = title(c) + ": ";
        if (!isLowerWord(c.name) || (!c.sub.empty() && !isLowerWord(c.sub)))
            out.push_back(who + "names are lower-case words");
        if (!seen.insert({c.name, c.sub}).second)
            out.push_back(who + "declared twice");
        // The set holds true for a form with a sub-command and false for one without, so a size of
        // 2 means the name is used both ways.
        withSubs[c.name].insert(!c.sub.empty());
        if (withSubs[c.name].size() > 1)
            out.push_back(c.name + ": has sub-commands and a form without one");
        if (c.help.empty())
            out.push_back(who + "no help");
        if (!c.run)
            out.push_back(who + "nothing to run");
        // Fresh for each command: two commands may declare the same option, one command may not do
        // so twice.
        std::set<std::string> names;
        for (const Option& o : c.options) {
            // The length test refuses a bare "--", which parse takes as the end of the options. A
            // name with '=' could never match, since parse cuts the word there.
            if (o.name.size() < 3 || o.name.compare(0, 2, "--") != 0 ||
                o.name.find('=') != std::string::npos)
                out.push_back(who + "option " + o.name + " is not a --word");
            if (!names.insert(o.name).second)
                out.push_back(who + "option " + o.name + " declared twice");
            if (o.help.empty())
                out.push_back(who + "option " + o.name + " has no help");
        }
        // parse refuses undeclared options, so such a name could never be given and its part of
        // the exclusion would have no effect.
        for (const auto& g : c.exclusive)
            for (const std::string& name : g)
                if (!findOption(c, name))
                    out.push_back(who + "excludes the undeclared option " + name);
        // Required arguments first, then optional ones or one repeatable one, so that the
        // words always fall to the arguments in one way.
        Arity last = Arity::Required;
        // Anything after a repeatable argument is reported, and so is a required or repeatable one
        // after an optional one. parse relies on this order, as it checks only how many words
        // there are.
        for (const Positional& p : c.args) {
            if (last == Arity::Repeatable ||
                (last == Arity::Optional && p.arity != Arity::Optional))
                out.push_back(who + "argument " + p.name + " cannot follow an optional one");
            last = p.arity;
        }
    }
    return out;
}

std::string overview() {
    std::string out = "usage: ionwright <command> [arguments]\n\n"
                      "  --help                 this text\n"
                      "  --version              the library version\n"
                      "  COMMAND [SUB] --help   one command's usage and options (also -h, or\n"
                      "                         ionwright help COMMAND [SUB])\n\n";
    std::vector<const Command*> sorted;
    for (const Command& c : commands())
        sorted.push_back(&c);
    // Sorts pointers, leaving the table as it is. Being stable, it keeps the sub-commands of one
    // command in the order they were registered.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Command* a, const Command* b) { return a->name < b->name; });
    for (const Command* c : sorted)
        out += entry(usageEntry(*c), c->help);
    return out;
}

// An empty sub takes in every form under the name. An unknown name gives just the "usage:"
// heading, so the caller has to check for it.
std::string help(const std::string& name, const std::string& sub) {
    std::vector<const Command*> forms;
    for (const Command* c : named(name))
        if (sub.empty() || c->sub == sub)
            forms.push_back(c);
    std::string usage, options, notes;
    // Compares whole texts, not option names: an option that two forms describe alike appears
    // once, but one whose description differs appears for each. Notes are filtered through the
    // same set.
    std::set<std::string> shown;
    for (const Command* c : forms)
        usage += entry(usageEntry(*c), c->help);
    for (const Command* c : forms) {
        for (const Option& o : c->options) {
            std::string text = entry("  " + optionText(o), o.help);
            if (shown.insert(text).second)
                options += text;
        }
    }
    for (const Command* c : forms)
        if (!c->notes.empty() && shown.insert(c->notes).second)
            notes += "  " + fill(c->notes, 2, 2) + "\n";
    std::string out = "usage:\n" + usage;
    if (!options.empty())
        out += "\n" + options;
    if (!notes.empty())
        out += "\n" + notes;
    return out;
}

// out is added to, not cleared, so it should come in empty; after a refusal it may be partly
// filled. Words are sorted first, and only then are required options, exclusions and the number of
// arguments checked, as these need the complete call.
bool parse(const Command& c, const Args& words, Parsed& out) {
    auto refuse = [&](const std::string& message, bool withUsage) {
        fail(title(c) + ": " + message +
                 (withUsage ? "\nusage: ionwright " + usageLine(c) : std::string()),
             2);
        return false;
    };
    // compare looks at no more characters than the word has, so "", "-" and "-5" are simply not
    // option words.
    auto isOptionWord = [](const std::string& w) { return w.compare(0, 2, "--") == 0; };
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Once "--" has been seen every word lands here, a second "--" included.
        if (optionsEnded || !isOptionWord(w)) {
            out.args.push_back(w);
            continue;
        }
        if (w == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the first '=' counts: "--out=a=b" has the name "--out" and the value "a=b". Without
        // one, equals is npos and substr returns the whole word.
        const size_t equals = w.find('=');
        const std::string name = w.substr(0, equals);
        const Option* o = findOption(c, name);
        if (!o)
            return refuse("unknown option \"" + name + "\" (ionwright " + title(c) +
                              " --help lists its options)",
                          false);
        std::string value;
        if (o->value.empty()) {
            if (equals != std::string::npos)
                return refuse("option " + name + " takes no value", false);
        } else if (equals != std::string::npos) {
            // This form takes any value, including an empty one or one that starts with "--",
            // which the form with a separate word refuses.
            value = w.substr(equals + 1);
        } else {
            // An option word where the value should be means the value was left out.
            if (i + 1 >= words.size() || isOptionWord(words[i + 1]))
                return refuse("option " + name + " needs its value " + o->value, false);
            // Steps past the value so that the loop does not take it for an argument.
            value = words[++i];
        }
        // Creates an empty list on first use, so a list with something in it means the option was
        // given before. A switch stores "", which is what makes has() true for it.
        Args& values = out.given[name];
        if (!values.empty() && !o->repeatable)
            return refuse("option " + name + " given twice", false);
        values.push_back(value);
    }
    for (const Option& o : c.options)
        if (o.required && !out.has(o.name))
            return refuse("missing option " + optionText(o), true);
    for (const auto& group : c.exclusive) {
        std::vector<std::string> given;
        for (const std::string& name : group)
            if (out.has(name))
                given.push_back(name);
        if (given.size() > 1)
            return refuse(namesOf(given) + " exclude each other", false);
    }
    // A repeatable argument needs at least one word and has no upper limit: words.size() + 1 is
    // more than out.args can ever hold. For FILE.rc and ID both bounds come to 2.
    size_t least = 0, most = 0;
    for (const Positional& p : c.args) {
        least += p.arity == Arity::Optional ? 0 : 1;
        most = p.arity == Arity::Repeatable ? words.size() + 1 : most + 1;
    }
    if (out.args.size() < least)
        return refuse("missing argument " + c.args[out.args.size()].name, true);
    if (out.args.size() > most)
        return refuse("unexpected argument \"" + out.args[most] + "\"", true);
    return true;
}

} // namespace grammar

} // namespace ionwright::cli
