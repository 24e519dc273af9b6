#include "Command.h"

#include <exception>
#include <iostream>

namespace {

using namespace ionwright::cli;

bool isHelp(const std::string& w) {
    return w == "--help" || w == "-h";
}

std::string subsOf(const std::vector<const Command*>& forms) {
    std::string out;
    for (const Command* f : forms)
        out += (out.empty() ? "" : ", ") + f->sub;
    return out;
}

bool hasSubs(const std::vector<const Command*>& forms) {
    return !forms.empty() && !forms.front()->sub.empty();
}

int unknownCommand(const std::string& name) {
    return fail("unknown command \"" + name + "\" (ionwright --help lists the commands)", 2);
}

int unknownSub(const std::string& name, const std::vector<const Command*>& forms,
               const std::string& sub) {
    if (!hasSubs(forms))
        return fail(name + ": unknown sub-command \"" + sub + "\" (" + name + " has none)", 2);
    return fail(name + ": unknown sub-command \"" + sub + "\" (one of: " + subsOf(forms) + ")", 2);
}

// "ionwright help NAME [SUB]", and "NAME [SUB] --help".
int showHelp(const std::string& name, const std::string& sub) {
    const std::vector<const Command*> forms = grammar::named(name);
    if (forms.empty())
        return unknownCommand(name);
    if (!sub.empty()) {
        bool known = false;
        for (const Command* f : forms)
            known = known || f->sub == sub;
        if (!known)
            return unknownSub(name, forms, sub);
    }
    std::cout << grammar::help(name, sub);
    return 0;
}

int run(const Command& c, const Args& words) {
    // Help is asked for by "-h" right after the name, or "--help" before any "--"; later a
    // "-h" is data like any other word.
    if (!words.empty() && words.front() == "-h")
        return showHelp(c.name, c.sub);
    for (const std::string& w : words) {
        if (w == "--")
            break;
        if (w == "--help")
            return showHelp(c.name, c.sub);
    }
    Parsed parsed;
    if (!grammar::parse(c, words, parsed))
        return 2;
    try {
        return c.run(parsed);
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected error");
    }
}

} // namespace

int main(int argc, char** argv) {
    // A declaration the grammar cannot use would make every help text and refusal wrong.
    if (const auto problems = grammar::problems(); !problems.empty()) {
        for (const std::string& p : problems)
            fail("declaration: " + p);
        return 70;
    }
    const Args args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << grammar::overview();
        return 2;
    }
    const std::string& first = args[0];
    if (isHelp(first) || (first == "help" && args.size() == 1)) {
        std::cout << grammar::overview();
        return 0;
    }
    if (first == "--version") {
        std::cout << "ionwright " << IONWRIGHT_VERSION << "\n";
        return 0;
    }
    if (first == "help") {
        if (args.size() > 3)
            return fail("help: unexpected argument \"" + args[3] + "\"", 2);
        return showHelp(args[1], args.size() > 2 ? args[2] : "");
    }
    if (first.compare(0, 1, "-") == 0)
        return fail("unknown option \"" + first + "\" (ionwright --help lists the commands)", 2);

    const std::vector<const Command*> forms = grammar::named(first);
    if (forms.empty())
        return unknownCommand(first);
    if (!hasSubs(forms))
        return run(*forms.front(), Args(args.begin() + 1, args.end()));
    if (args.size() < 2)
        return fail(first + ": a sub-command is needed (one of: " + subsOf(forms) + ")", 2);
    if (isHelp(args[1]))
        return showHelp(first, "");
    for (const Command* f : forms)
        if (f->sub == args[1])
            return run(*f, Args(args.begin() + 2, args.end()));
    return unknownSub(first, forms, args[1]);
}
