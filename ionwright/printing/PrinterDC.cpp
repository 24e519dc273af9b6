/*
 * Prints by writing a PDF through PageDC and, for a queue, submitting that file when the document
 * ends. StartDoc remembers a failure, and EndDoc reports it or goes on to finish and deliver the
 * file. The outcome stays in jobId_ and jobError_ until the next StartDoc or EndDoc.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/platform/Paths.h>
#include <ionwright/printing/DXMessageBox.h>
#include <ionwright/printing/PrinterDC.h>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace ionwright {
namespace {

constexpr UINT kWarningStyle = 0x10030;

// A spool file of this process for one job; the name keeps the document's readable part.
std::string spoolPath() {
    // Atomic, so threads printing at once get different names, such as job-4321-1.pdf and
    // job-4321-2.pdf.
    static std::atomic<int> counter{0};
    std::string dir = homeDir() + "/print-jobs";
    makeDirs(dir);
    char name[64];
    std::snprintf(name, sizeof name, "/job-%d-%d.pdf", int(getpid()), ++counter);
    return dir + name;
}

PageSetup setupFor(const PrintDestination& d) {
    PageSetup s;
    s.kind = PageKind::Pdf;
    s.path = d.isFile() ? d.path : spoolPath();
    s.widthPoints = d.paper.widthPoints;
    s.heightPoints = d.paper.heightPoints;
    s.dpiX = d.dpiX;
    s.dpiY = d.dpiY;
    s.marginLeft = d.marginLeft;
    s.marginTop = d.marginTop;
    s.marginRight = d.marginRight;
    s.marginBottom = d.marginBottom;
    return s;
}

} // namespace

// The base is built first, so it takes the parameter; destination_ does not exist yet.
PrinterDC::PrinterDC(const PrintDestination& destination)
    : PageDC(setupFor(destination)), destination_(destination) {}

PrinterDC::~PrinterDC() = default;

void PrinterDC::report(const std::string& what) {
    jobError_ = what;
    if (GetGlobalTraceLogLevel() >= 2)
        TraceLine("Printing \"%s\": %s", documentName().c_str(), what.c_str());
    std::string text =
        "\"" + documentName() + "\" was not printed on " + destination_.describe() + ": " + what;
    DXMessageBox(text.c_str(), "Printing", kWarningStyle);
}

int PrinterDC::StartDoc(LPDOCINFO docInfo) {
    jobId_ = 0;
    jobError_.clear();
    int result = PageDC::StartDoc(docInfo);
    // Told at EndDoc, once for the job, which is where a host looks for the outcome.
    startError_ = result > 0            ? ""
                  : lastError().empty() ? "the document could not be started"
                                        : lastError();
    return result;
}

int PrinterDC::EndDoc() {
    jobId_ = 0;
    jobError_.clear();
    if (!startError_.empty()) {
        // The base is still ended. report reads startError_ by reference, so the clear has to come
        // after it.
        PageDC::EndDoc();
        report(startError_);
        startError_.clear();
        return SP_ERROR;
    }
    int result = PageDC::EndDoc();
    if (result <= 0) {
        report(lastError().empty() ? "the document could not be written" : lastError());
        return result;
    }
    // For a file destination the written PDF is the delivery, so jobId_ stays 0.
    if (!destination_.isPrinter() || files().empty())
        return result;
    const std::string& file = files().front();
    std::string why;
    jobId_ = submitPdfJob(destination_.name, file, documentName(), why);
    if (jobId_ <= 0) {
        jobId_ = 0;
        // The spool file is not removed on this path, and the message tells the user where the
        // pages are.
        report(why + ". The pages are kept in " + file);
        return SP_ERROR;
    }
    // Removed only once submitPdfJob has sent the whole file and returned a job id.
    std::remove(file.c_str());
    if (GetGlobalTraceLogLevel() >= 2)
        TraceLine("Printing \"%s\": job %d on %s", documentName().c_str(), jobId_,
                  destination_.name.c_str());
    return result;
}

// Callers get an object in both cases and need no null check.
std::unique_ptr<CDC> createPrinterDC(const PrintDestination& destination) {
    if (destination.kind == PrintDestination::Kind::None)
        return std::make_unique<CDC>();
    return std::make_unique<PrinterDC>(destination);
}

} // namespace ionwright
