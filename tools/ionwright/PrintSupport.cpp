/*
 * Turns the shared print options into a destination and a font size, then runs a filled PrintJob
 * through CDXPrinting. A command calls takePointSize and takeDestination first; each reports its
 * own error and sets the exit status when it returns false. printJob then answers the print dialog
 * in code with the chosen destination, copies the job into the printing class's own types and
 * prints it. Two process-wide settings, the dialog presenter and the message box switch, are
 * changed for a single call each and put back straight after.
 */
#include "PrintSupport.h"

#include <ionwright/printing/DXMessageBox.h>
#include <ionwright/printing/DXPrinting.h>
#include <ionwright/printing/PrintDialog.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace ionwright::cli {

Option pdfOption() {
    return {"--pdf", "OUT", "write the pages to a PDF file"};
}
Option printerOption() {
    return {"--printer", "NAME", "send them to a CUPS queue"};
}
Option pointSizeOption() {
    return {"--point-size", "N", "the size of the fixed-pitch font (10)"};
}

bool takeDestination(const Parsed& p, PrintDestination& destination, int& status) {
    const std::string pdf = p.value("--pdf"), printer = p.value("--printer");
    const bool hasPdf = p.has("--pdf"), hasPrinter = p.has("--printer");
    // The grammar refuses the two together, and either without its value.
    std::string why;
    // A PDF file is looked at first, then a named printer, then the default. `destination` is for
    // use only when the result is true.
    if (hasPdf) {
        if (pdf.empty()) {
            status = fail("--pdf needs a file name", 2);
            return false;
        }
        destination = pdfDestination(pdf);
        return true;
    }
    if (hasPrinter) {
        if (!printerDestination(printer, destination, why)) {
            status = fail(why);
            return false;
        }
        return true;
    }
    // Neither option was given, so the reason for having no default is joined with the ways to
    // name one.
    if (!defaultDestination(destination, why)) {
        status = fail(why + "; nothing printed (name a printer with --printer or "
                            "IONWRIGHT_PRINTER, or write a file with --pdf)");
        return false;
    }
    return true;
}

bool takePointSize(const Parsed& p, int& pointSize, int& status) {
    // Without the option pointSize keeps the caller's value, which is 10 in a fresh PrintJob.
    if (!p.has("--point-size"))
        return true;
    const std::string text = p.value("--point-size");
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "12pt" stops at the "p" and is refused, as are 0 and 73.
    if (text.empty() || errno || *end || v < 1 || v > 72) {
        status = fail("--point-size takes a whole number from 1 to 72, not \"" + text + "\"", 2);
        return false;
    }
    pointSize = int(v);
    return true;
}

int printJob(const PrintJob& job, const PrintDestination& destination) {
    // The destination is the print dialog's answer.
    auto previous = setPrintDialogPresenter([&destination](const PrintDialogRequest&) {
        return PrintDialogAnswer{IDOK, destination};
    });
    CDXPrinting printing;
    CString documentName(job.documentName.c_str());
    int ready = printing.Initialise(documentName, 0, nullptr);
    // Put back before `ready` is tested, so that the early return also leaves the former presenter
    // in place. The lambda refers to `destination` by reference and must not outlive this call.
    setPrintDialogPresenter(std::move(previous));
    if (ready != 1)
        return fail("printing cancelled");

    printing.SetupMargins(job.margins[0], job.margins[1], job.margins[2], job.margins[3]);
    // Copied because the job is const while the call takes a pointer to changeable values; with no
    // tabs it gets a count of 0 and a null pointer.
    std::vector<double> tabs = job.tabs;
    printing.SetupTabPositions(unsigned(tabs.size()), tabs.empty() ? nullptr : tabs.data());
    CArray<CString, CString> header, lines;
    for (const auto& h : job.header)
        header.Add(CString(h.c_str()));
    lines.Reserve(int(job.lines.size()));
    for (const auto& l : job.lines)
        lines.Add(CString(l.c_str()));
    printing.SetHeader(header);
    CString title(job.title.c_str());
    printing.SetTitle(title);
    std::vector<unsigned> flags = job.flags;
    // Gives Print one flag for each line: missing flags become 0, and surplus ones are cut off.
    flags.resize(job.lines.size());
    // A failed job is told once, by the error below, rather than by a box as well.
    const int boxes = IsDXMessageBoxEnabled();
    // Switched off around Print alone and restored before its result is looked at, so no return
    // path leaves the boxes off.
    DXMessageBoxSetEnabled(0);
    const int printed = printing.Print(job.pointSize, lines, flags.data());
    DXMessageBoxSetEnabled(boxes);
    if (printed != 1)
        return fail("nothing printed");
    // Print can return 1 and still leave an error for the job, so both are checked before success
    // is reported.
    if (!printing.GetJobError().IsEmpty())
        return fail("not printed on " + destination.describe() + ": " +
                    std::string(printing.GetJobError()));
    const int pages = printing.GetPageCount();
    std::cout << "printed " << pages << (pages == 1 ? " page" : " pages") << " to "
              << destination.describe();
    // The job number is shown only when there is one above 0.
    if (printing.GetJobId() > 0)
        std::cout << " (job " << printing.GetJobId() << ")";
    std::cout << "\n";
    return 0;
}

} // namespace ionwright::cli
