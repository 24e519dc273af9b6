#pragma once
// Subcommands register themselves here, one file each, so the tool grows without a central list.
#include <functional>
#include <string>
#include <vector>

namespace ionwright::cli {

using Args = std::vector<std::string>;

struct Command {
    std::string name;    // first word, e.g. "paramfile"
    std::string summary; // one line per usage, for --help
    // Gets the words after the name; returns the exit status. Errors go to standard error.
    std::function<int(const Args&)> run;
    // When set, the command takes only "name sub ...", so a file of its own can add a second
    // word to a command that another file owns; run then gets the words after sub.
    std::string sub = {};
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
