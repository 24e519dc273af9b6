#pragma once
// Device contexts whose surfaces are pages: a PDF or PostScript file, or one PNG file per page.
// A document is written to a temporary beside its target and renamed over it at EndDoc, so an
// aborted or failed job leaves no file and never a half-written one.
#include <ionwright/platform/gdi/DC.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ionwright {

enum class PageKind { Pdf, PostScript, Png };

struct PageSetup {
    PageKind kind = PageKind::Pdf;
    // The output file. For PNG pages a "%d" (or "%03d" and the like) takes the page number;
    // without one, "-<page>" goes before the extension. DOCINFO::lpszOutput overrides it.
    std::string path;
    // Paper size in points (1/72 inch); A4 by default.
    double widthPoints = 595.2756;
    double heightPoints = 841.8898;
    int dpiX = 600;
    int dpiY = 600;
    // Unprintable margins in points: logical (0, 0) is the top left of the printable area.
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    // Called by EndDoc with the files written and the document name; false fails EndDoc.
    std::function<bool(const std::vector<std::string>& files, const std::string& documentName)>
        onDocumentDone;
};

class PageDC : public CDC {
public:
    explicit PageDC(PageSetup setup);
    ~PageDC() override;

    int StartDoc(LPDOCINFO docInfo) override;
    using CDC::StartDoc;
    int StartPage() override;
    int EndPage() override;
    int EndDoc() override;
    int AbortDoc() override;

    const PageSetup& setup() const { return setup_; }
    const std::string& documentName() const { return documentName_; }
    // Pages ended in the current or last document.
    int pageCount() const { return pages_; }
    // The files the last finished document wrote.
    const std::vector<std::string>& files() const { return files_; }
    // Why the last call that failed did so.
    const std::string& lastError() const { return error_; }

    struct Job; // a started document

private:
    bool fail(const std::string& why);
    PageSetup setup_;
    std::string documentName_;
    int pages_ = 0;
    std::vector<std::string> files_;
    std::string error_;
    std::unique_ptr<Job> job_;
};

std::unique_ptr<PageDC> createPageDC(PageKind kind, const std::string& path, double widthPoints,
                                     double heightPoints, int dpi);

} // namespace ionwright
