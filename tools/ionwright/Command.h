#pragma once
// Subcommands register themselves here, one file each, so the tool grows without a central list.
#include <functional>
#include <string>
#include <vector>

namespace ionwright::cli {

using Args = std::vector<std::string>;

// Help comes from the texts below, so a command gets "ionwright NAME --help", "ionwright NAME
// SUB --help" (and -h, and "ionwright help NAME [SUB]") without code of its own: main answers
// them before `run` is called, on standard output with exit status 0.
//
// `summary` is the command's usage, one entry per form, as "ionwright --help" lists it:
//     "  NAME [SUB] ARGUMENTS   what it does\n"
// An entry starts with two spaces and the name; lines indented deeper continue it. When the
// word right after the name and one space is a lower-case word ("reg list KEY") it names a
// sub-command (two or more spaces start the description), and
// "NAME SUB --help" prints the entries of that sub-command only.
//
// `options`, when set, follows the usage in "NAME --help": lines "  --option ARG   meaning"
// (continued by deeper indented lines), shown for a sub-command when its usage names the
// option, and notes (any other line), shown with every sub-command.
struct Command {
    std::string name;    // first word, e.g. "paramfile"
    std::string summary; // the usage entries, see above
    // Gets the words after the name; returns the exit status. Errors go to standard error.
    std::function<int(const Args&)> run;
    // When set, the command takes only "name sub ...", so a file of its own can add a second
    // word to a command that another file owns; run then gets the words after sub.
    std::string sub = {};
    std::string options = {}; // what the options mean, see above
};

struct Register {
    explicit Register(Command c);
};

const std::vector<Command>& commands();

// Prints "ionwright: <message>" to standard error and returns 2 (usage) or the given status.
int fail(const std::string& message, int status = 1);

// Finds "--name VALUE" in args; removes both words when found.
bool takeOption(Args& args, const std::string& name, std::string& value);
// Finds a "--name" switch; removes it when found.
bool takeFlag(Args& args, const std::string& name);

} // namespace ionwright::cli
