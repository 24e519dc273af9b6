// ionwright method print FILE: prints a method's report pages through the report printer,
// each page of the report on a page of its own.
#include "PrintSupport.h"

#include <ionwright/method/BasicAcquisitionExperiment.h>

#include <exception>

namespace {

using namespace ionwright;
using namespace ionwright::cli;

// These are bits of one flag word per printed line and can be combined: a bold title that starts a
// new page has the flags 9.
constexpr unsigned kBold = 1, kNewPage = 8;

int methodPrint(const Parsed& p) {
    const Args& args = p.args;
    int status = 0;
    PrintJob job;
    PrintDestination destination;
    if (!takePointSize(p, job.pointSize, status))
        return status;
    if (!takeDestination(p, destination, status))
        return status;
    CBasicAcquisitionExperiment experiment;
    CString path(args[0].c_str());
    bool read = false;
    try {
        read = experiment.Read(path) == 1;
    } catch (const std::exception& e) {
        return fail(args[0] + ": not a readable method: " + e.what());
    }
    if (!read)
        return fail(args[0] + ": not a readable method");

    job.documentName = args[0];
    job.title = std::string(experiment.GetPrintTitle());
    job.header = {args[0]};
    // Labels, then values; a line with several separators reaches the later stops.
    job.tabs = {2.5, 3.5, 4.5, 5.5};
    long page = 0;
    bool first = true;
    do {
        CString title;
        CArray<CString, CString>* lines = experiment.GetPrintContents(&page, &title);
        if (!lines)
            break;
        unsigned pageFlag = first ? 0 : kNewPage;
        if (!title.IsEmpty()) {
            job.lines.push_back(std::string(title));
            job.flags.push_back(kBold | pageFlag);
            pageFlag = 0;
        }
        for (const auto& line : *lines) {
            std::string text(line);
            // A report's empty line is a line feed of its own.
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            job.lines.push_back(text);
            job.flags.push_back(pageFlag);
            pageFlag = 0;
        }
        first = false;
    } while (page != 0);
    return printJob(job, destination);
}

const Register reg{{
    .name = "method",
    .sub = "print",
    .args = {{"FILE"}},
    .options = {pdfOption(), printerOption(), pointSizeOption()},
    .exclusive = {{"--pdf", "--printer"}},
    .help = "prints the report pages of a method",
    .notes = "Without --pdf or --printer the pages go where IONWRIGHT_PRINTER says, else to the "
             "CUPS default printer.",
    .run = methodPrint,
}};

} // namespace
