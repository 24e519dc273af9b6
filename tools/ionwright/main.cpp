#include "Command.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

namespace ionwright::cli {

static std::vector<Command>& table() {
    static std::vector<Command> t;
    return t;
}

Register::Register(Command c) { table().push_back(std::move(c)); }
const std::vector<Command>& commands() { return table(); }

int fail(const std::string& message, int status) {
    std::cerr << "ionwright: " << message << "\n";
    return status;
}

bool takeOption(Args& args, const std::string& name, std::string& value) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) return false;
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
           "  --version              the library version\n";
    std::vector<const Command*> sorted;
    for (const auto& c : commands()) sorted.push_back(&c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Command* a, const Command* b) { return a->name < b->name; });
    for (const Command* c : sorted) out << c->summary << "\n";
}

} // namespace ionwright::cli

int main(int argc, char** argv) {
    using namespace ionwright::cli;
    Args args(argv + 1, argv + argc);
    if (args.empty()) {
        usage(std::cerr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        usage(std::cout);
        return 0;
    }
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
