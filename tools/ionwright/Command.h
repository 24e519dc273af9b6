#pragma once
// The tool's grammar: every command declares its sub-commands, options and arguments once, in
// the file that implements it, and the parser, the help texts and the manual page are all made
// from those declarations.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace ionwright::cli {

using Args = std::vector<std::string>;

// "--name VALUE" (also "--name=VALUE"), or a switch "--name" when value is empty.
struct Option {
    std::string name;        // "--pdf"
    std::string value = {};  // the value's name in help, "OUT"; empty for a switch
    std::string help = {};   // one line
    bool repeatable = false; // may be given more than once; every value is kept
    bool required = false;   // the command cannot run without it
};

enum class Arity { Required, Optional, Repeatable };

struct Positional {
    std::string name; // "FILE"
    Arity arity = Arity::Required;
};

// The words of one call, sorted by the declaration.
struct Parsed {
    Args args;                         // the positional arguments, in order
    std::map<std::string, Args> given; // each option given, with its values ("" for a switch)

    bool has(const std::string& option) const { return given.count(option) != 0; }
    // The value of an option; `otherwise` when it was not given.
    std::string value(const std::string& option, const std::string& otherwise = {}) const {
        auto it = given.find(option);
        return it == given.end() || it->second.empty() ? otherwise : it->second.back();
    }
    // Every value of a repeatable option, in the order given.
    Args values(const std::string& option) const {
        auto it = given.find(option);
        return it == given.end() ? Args() : it->second;
    }
};

// One command, or one sub-command of a command ("method print"). Sub-commands of one command
// may be declared in files of their own; a command has sub-commands or arguments, not both.
//
// The parser refuses, with exit status 2, an unknown option, an option without its value, an
// option given twice that is not repeatable, a missing required option, options that exclude
// each other, and too few or too many arguments. "--" ends the options: later words are
// arguments even when they start with "--". A word starting with a single "-" is an argument
// ("-5", "-h" past the command's name). "--help" anywhere before "--", or "-h" right after the
// command or sub-command, prints its help instead.
struct Command {
    std::string name;     // "method"
    std::string sub = {}; // "print"; empty for a command without sub-commands
    std::vector<Positional> args = {};
    std::vector<Option> options = {};
    // Options of which at most one may be given; help shows them as "[--pdf OUT | --printer NAME]".
    std::vector<std::vector<std::string>> exclusive = {};
    std::string help = {};  // what it does, a sentence or two
    std::string notes = {}; // shown below the options in its help
    // Gets the parsed words; returns the exit status. Errors go to standard error.
    std::function<int(const Parsed&)> run = {};
};

struct Register {
    Register(std::initializer_list<Command> commands);
};

const std::vector<Command>& commands();

// Prints "ionwright: <message>" to standard error and returns the status (1 unless given).
int fail(const std::string& message, int status = 1);

// The grammar at work, for main.
namespace grammar {

// Problems with the declarations themselves (a name declared twice, an option without help);
// empty when every command is declared well.
std::vector<std::string> problems();
// "ionwright --help".
std::string overview();
// "ionwright NAME --help" when sub is empty, else "ionwright NAME SUB --help".
std::string help(const std::string& name, const std::string& sub);
// "method print FILE [--pdf OUT | --printer NAME] [--point-size N]".
std::string usageLine(const Command& c);
// The declarations under a name, in the order they were registered; empty when unknown.
std::vector<const Command*> named(const std::string& name);
// Sorts the words of a call to c; false with the message printed and status 2.
bool parse(const Command& c, const Args& words, Parsed& out);

} // namespace grammar

} // namespace ionwright::cli
