#pragma once
// The printer device context: a PDF page context at the destination's paper size and
// resolution. For a CUPS queue the document is spooled under $IONWRIGHT_HOME/print-jobs and
// sent to the queue when EndDoc is reached; a refused or failed job is traced and shown in a
// message box, and its file kept so that nothing printed is lost.
#include <ionwright/platform/gdi/PageDC.h>
#include <ionwright/printing/PrintDestination.h>

#include <memory>
#include <string>

namespace ionwright {

class PrinterDC : public PageDC {
public:
    explicit PrinterDC(const PrintDestination& destination);
    ~PrinterDC() override;

    int StartDoc(LPDOCINFO docInfo) override;
    using PageDC::StartDoc;
    // Ends the document and delivers it; SP_ERROR when it did not reach the destination.
    int EndDoc() override;

    const PrintDestination& destination() const { return destination_; }
    // The CUPS job of the last document (0 for a file, or when it was not sent).
    int jobId() const { return jobId_; }
    // Why the last document did not reach its destination; empty when it did.
    const std::string& jobError() const { return jobError_; }

private:
    void report(const std::string& what);
    PrintDestination destination_;
    int jobId_ = 0;
    std::string jobError_;
    std::string startError_;
};

// The context for a destination: a PrinterDC, or for Kind::None a context on no surface, on
// which printing draws nothing.
std::unique_ptr<CDC> createPrinterDC(const PrintDestination& destination);

} // namespace ionwright
