#pragma once
// Prints a report through CDXPrinting to a PDF file of the test's scratch folder, with the print
// dialog answered by a presenter, and exposes the class's protected parts for checks.
#include "common/Scratch.h"

#include <ionwright/printing/DXPrinting.h>
#include <ionwright/printing/PrintDialog.h>

#include <string>
#include <vector>

namespace iwtest {

class PrintingProbe : public CDXPrinting {
public:
    using CDXPrinting::CheckForOverlappedLine;
    using CDXPrinting::m_lfReportFont;
    using CDXPrinting::m_nBottomMargin;
    using CDXPrinting::m_nCurrentY;
    using CDXPrinting::m_nLeftMargin;
    using CDXPrinting::m_nPageNumber;
    using CDXPrinting::m_nRightMargin;
    using CDXPrinting::m_nTopMargin;
    using CDXPrinting::m_pDC;
    using CDXPrinting::m_pTabStops;
};

// Answers every print dialog with one destination while it lives.
class DestinationChoice {
public:
    explicit DestinationChoice(ionwright::PrintDestination d, int result = IDOK) {
        previous_ = ionwright::setPrintDialogPresenter(
            [d, result, this](const ionwright::PrintDialogRequest& r) {
                requests.push_back(r);
                return ionwright::PrintDialogAnswer{result, d};
            });
    }
    ~DestinationChoice() { ionwright::setPrintDialogPresenter(std::move(previous_)); }
    std::vector<ionwright::PrintDialogRequest> requests;

private:
    ionwright::PrintDialogPresenter previous_;
};

struct Report {
    std::vector<std::string> lines;
    std::vector<unsigned> flags; // empty: no flag array
    std::vector<std::string> header;
    std::string title;
    std::vector<double> tabs;                  // inches
    double margins[4] = {0.75, 0.5, 0.5, 0.5}; // left, right, top, bottom
    int pointSize = 10;
};

// The A4 PDF destination of a file in the test's scratch folder.
inline ionwright::PrintDestination a4File(const std::string& name) {
    ionwright::PrintDestination d;
    d.kind = ionwright::PrintDestination::Kind::PdfFile;
    d.path = scratch().path(name);
    ionwright::paperByName("a4", d.paper);
    return d;
}

// Sets the report up on an initialised printer and prints it; the Print result.
inline int printReport(PrintingProbe& p, const Report& r) {
    p.SetupMargins(r.margins[0], r.margins[1], r.margins[2], r.margins[3]);
    std::vector<double> tabs = r.tabs;
    p.SetupTabPositions(unsigned(tabs.size()), tabs.empty() ? nullptr : tabs.data());
    CArray<CString, CString> header, lines;
    for (const auto& h : r.header)
        header.Add(CString(h.c_str()));
    for (const auto& l : r.lines)
        lines.Add(CString(l.c_str()));
    p.SetHeader(header);
    CString title(r.title.c_str());
    p.SetTitle(title);
    std::vector<unsigned> flags = r.flags;
    return p.Print(r.pointSize, lines, flags.empty() ? nullptr : flags.data());
}

// Prints a report to a PDF file; its path (empty when printing failed).
inline std::string printToPdf(const Report& r, const std::string& name,
                              PrintingProbe* probe = nullptr) {
    DestinationChoice choice(a4File(name));
    PrintingProbe local;
    PrintingProbe& p = probe ? *probe : local;
    CString doc("Report");
    if (p.Initialise(doc, 0, nullptr) != 1)
        return {};
    return printReport(p, r) == 1 ? scratch().path(name) : std::string();
}

} // namespace iwtest
