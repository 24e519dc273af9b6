// ionwright printers: the CUPS destinations, the default, and where IONWRIGHT_PRINTER sends
// printed pages.
#include "Command.h"

#include <ionwright/printing/PrintDestination.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

using namespace ionwright;
using namespace ionwright::cli;

// Makes two separate enquiries, the list of printers and the default destination. A failed list
// goes to stderr, and the default is still worked out and shown.
int printers(const Parsed&) {
    std::vector<PrinterInfo> list;
    std::string why;
    bool reached = listPrinters(list, why);
    if (reached) {
        for (const auto& p : list) {
            std::cout << (p.isDefault ? "* " : "  ") << p.name << "\t" << p.state
                      << (p.accepting ? "" : ", not accepting jobs");
            if (!p.info.empty())
                std::cout << "\t" << p.info;
            std::cout << "\n";
        }
        // An empty list is an answer, not an error, so the exit status stays 0.
        if (list.empty())
            std::cout << "no printers\n";
    } else {
        std::cerr << "ionwright: " << why << "\n";
    }
    // Where a job goes now: the setting, else the CUPS default.
    PrintDestination d;
    std::string whyDefault;
    // Read only to label the output; defaultDestination makes the choice itself. A variable set to
    // an empty string gets no label.
    const char* setting = std::getenv("IONWRIGHT_PRINTER");
    if (defaultDestination(d, whyDefault))
        std::cout << "default: " << d.describe() << " (" << d.paper.name << ", " << d.dpiX
                  << " dpi)" << (setting && *setting ? " from IONWRIGHT_PRINTER" : "") << "\n";
    else
        std::cout << "default: none (" << whyDefault << ")\n";
    // Only a failed listing makes the command fail; having no default destination does not.
    return reached ? 0 : 1;
}

const Register reg{{
    .name = "printers",
    .help = "the CUPS printers, * the default, and where jobs go",
    .run = printers,
}};

} // namespace
