// ionwright method report FILE: the report pages of a method, as they would be printed.
#include "Command.h"

#include <ionwright/method/BasicAcquisitionExperiment.h>

#include <exception>
#include <iostream>

namespace {

using namespace ionwright::cli;

int report(const Parsed& p) {
    const Args& args = p.args;
    CBasicAcquisitionExperiment experiment;
    CString path(args[0]);
    bool read = false;
    try {
        read = experiment.Read(path) == 1;
    } catch (const std::exception& e) {
        return fail(args[0] + ": not a readable method: " + e.what());
    }
    if (!read)
        return fail(args[0] + ": not a readable method");

    std::cout << experiment.GetPrintTitle() << "\n";
    long page = 0;
    do {
        CString title;
        CArray<CString, CString>* lines = experiment.GetPrintContents(&page, &title);
        if (!lines)
            break;
        std::cout << "\n";
        if (!title.IsEmpty())
            std::cout << title << "\n";
        for (const auto& line : *lines) {
            std::cout << line;
            // An empty line of the page is a line feed of its own.
            if (line.IsEmpty() || line[line.GetLength() - 1] != '\n')
                std::cout << "\n";
        }
    } while (page != 0);
    return 0;
}

const Register reg{{
    .name = "method",
    .sub = "report",
    .args = {{"FILE"}},
    .help = "the report pages of a method",
    .run = report,
}};

} // namespace
