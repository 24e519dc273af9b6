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

int methodPrint(const Args& argsIn) {
    Args args = argsIn;
    int status = 0;
    PrintJob job;
    PrintDestination destination;
    // When an option is wrong the helper returns false and status holds the exit code to pass on.
    // Both helpers run before the words are counted, so only FILE should be left.
    if (!takePointSize(args, job.pointSize, status))
        return status;
    if (!takeDestination(args, destination, status))
        return status;
    // A remaining word that starts with a dash is taken for an unknown option, not for a file
    // name.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return fail("usage: ionwright method print FILE [--pdf OUT | --printer NAME] "
                    "[--point-size N]",
                    2);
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
    // page is passed by address: each call reads which page is wanted and leaves the number of the
    // next one, with 0 after the last. That is why the loop tests it at the end.
    long page = 0;
    bool first = true;
    do {
        CString title;
        CArray<CString, CString>* lines = experiment.GetPrintContents(&page, &title);
        if (!lines)
            break;
        // The first page gets no break, which would put an empty page in front of the report. On
        // later pages the flag goes to the first line added and is then cleared: a title and two
        // lines get 9, 0, 0, and the same lines without a title get 8, 0.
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
            // lines and flags run in parallel, so every line added needs exactly one flag word.
            job.lines.push_back(text);
            job.flags.push_back(pageFlag);
            pageFlag = 0;
        }
        first = false;
    } while (page != 0);
    return printJob(job, destination);
}

// The fourth field names the subcommand, so this entry stands beside the general method entry
// under the same command name.
const Register reg({"method",
                    "  method print FILE [--pdf OUT | --printer NAME] [--point-size N]\n"
                    "                         prints the report pages of a method",
                    methodPrint, "print",
                    "  --pdf OUT              write the pages to a PDF file\n"
                    "  --printer NAME         send them to a CUPS queue\n"
                    "  --point-size N         the size of the fixed-pitch font (10)\n"});

} // namespace
