#pragma once
// Lays an array of text lines out on printer pages in a fixed-pitch font: a ruled header with
// "Page n of m" and the caller's header lines on every page, a title on the first, tab stops,
// bold, underlined and page-break flags per line, page breaks when a page is full and a split
// of over-long lines. A counting pass on a memory context finds the page count first.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/printing/PrintDestination.h>

// Line flags.
constexpr unsigned int DXPRINT_BOLD = 0x1;
constexpr unsigned int DXPRINT_UNDERLINE = 0x4;
constexpr unsigned int DXPRINT_NEWPAGE = 0x8;

class CDXPrinting {
public:
    CDXPrinting();
    virtual ~CDXPrinting();
    CDXPrinting(const CDXPrinting&) = delete;
    CDXPrinting& operator=(const CDXPrinting&) = delete;

    // Chooses the printer (the print dialog, or the default with useDefaults) and makes its
    // device context; 1 ready, 0 cancelled.
    int Initialise(CString& documentName, int useDefaults, CWnd* parent);
    // Margins in inches, kept in the printer's pixels.
    void SetupMargins(double left, double right, double top, double bottom);
    // Tab stops in inches from the left margin, kept in the printer's pixels.
    void SetupTabPositions(unsigned int count, double* positions);
    void SetHeader(CArray<CString, CString>& lines);
    void SetTitle(CString& title);
    void SetTitleSize(double factor);
    // Prints the lines in the point size given; lineFlags (one per line) may be null.
    // 1 once both passes ran, 0 without a device context.
    int Print(int pointSize, CArray<CString, CString>& lines, unsigned int* lineFlags);

    // Our own: where the last Initialise sends the pages, and why the last job did not reach
    // it (empty when it did, or when there was no printer to reach).
    const ionwright::PrintDestination& GetDestination() const { return m_destination; }
    const CString& GetJobError() const { return m_strJobError; }
    // The CUPS job of the last Print; 0 for a file or when nothing was sent.
    int GetJobId() const { return m_nJobId; }
    int GetPageCount() const { return m_nPageCount; }

protected:
    void PrintPages(int output, CArray<CString, CString>& lines, unsigned int* lineFlags);
    unsigned int PrintHeader();
    unsigned int PrintTitle();
    int CheckForOverlappedLine(CString& line, CString& rest, int width, int averageCharWidth);

    CString m_strDocumentName;
    CString m_strTitle;
    int m_nCurrentX = 0;
    int m_nCurrentY = 0;
    int m_nLeftMargin = 0;
    int m_nRightMargin = 0;
    int m_nTopMargin = 0;
    int m_nBottomMargin = 0;
    unsigned int m_nTabStopCount = 0;
    int* m_pTabStops = nullptr;
    CArray<CString, CString> m_aHeaderLines;
    LOGFONT m_lfReportFont;
    double m_dTitleSize = 1.2;
    int m_nPageNumber = 1;
    int m_nPageCount = 0;
    CDC* m_pDC = nullptr;

private:
    ionwright::PrintDestination m_destination;
    CString m_strJobError;
    int m_nJobId = 0;
};
