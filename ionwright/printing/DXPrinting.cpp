/*
 * Prints text lines by running one layout routine twice, first on a memory context to count pages,
 * then on the printer. Initialise creates the context, the setup methods convert inches with its
 * resolution, and Print uses it up, so the order is Initialise, margins and tabs, Print. The
 * layout methods share the current context, the pen position and the page number through members,
 * and each leaves the position where the next one starts drawing.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/printing/DXPrinting.h>
#include <ionwright/printing/PrintDialog.h>
#include <ionwright/printing/PrinterDC.h>

#include <cstring>

namespace {

// The print dialog's options: no selection, no page range, copies and collation from the
// device mode, no print-to-file box.
constexpr DWORD kDialogFlags =
    PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION;

} // namespace

CDXPrinting::CDXPrinting() {
    std::memset(&m_lfReportFont, 0, sizeof m_lfReportFont);
}

// The context is still held here only when no Print followed the last Initialise, because Print
// deletes it.
CDXPrinting::~CDXPrinting() {
    delete[] m_pTabStops;
    delete m_pDC;
}

int CDXPrinting::Initialise(CString& documentName, int useDefaults, CWnd* parent) {
    m_strDocumentName = documentName;
    ionwright::PrintDialogAnswer answer;
    if (useDefaults) {
        answer.result = IDOK;
        std::string why;
        // Without a default the context holds no printer and printing draws nothing.
        if (!ionwright::defaultDestination(answer.destination, why) &&
            GetGlobalTraceLogLevel() >= 2)
            TraceLine("Printing \"%s\": %s", static_cast<const char*>(documentName), why.c_str());
    } else {
        ionwright::PrintDialogRequest request;
        request.owner = parent ? parent->GetSafeHwnd() : nullptr;
        request.flags = kDialogFlags | PD_RETURNDC;
        request.documentName = std::string(documentName);
        answer = ionwright::showPrintDialog(request);
        if (answer.result != IDOK)
            return 0;
    }
    // A cancelled dialog returns before this point, so an earlier context and destination survive
    // it. The object owns the new context from release() until Print, another Initialise or the
    // destructor deletes it.
    delete m_pDC;
    m_pDC = ionwright::createPrinterDC(answer.destination).release();
    m_destination = answer.destination;
    m_nCurrentX = m_nLeftMargin;
    m_nCurrentY = m_nTopMargin;
    return 1;
}

// Converts with the resolution of the current context, so it must follow Initialise; without a
// context every margin becomes 0. Fractions of a pixel are cut off: 0.75 inch at 300 dpi gives
// 225.
void CDXPrinting::SetupMargins(double left, double right, double top, double bottom) {
    const int dpiX = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSX) : 0;
    const int dpiY = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSY) : 0;
    m_nLeftMargin = int(left * dpiX);
    m_nRightMargin = int(right * dpiX);
    m_nTopMargin = int(top * dpiY);
    m_nBottomMargin = int(bottom * dpiY);
}

// Replaces the earlier stops; a zero count or null array leaves none. Like the margins, the stops
// need the context to exist, or they all become 0.
void CDXPrinting::SetupTabPositions(unsigned int count, double* positions) {
    delete[] m_pTabStops;
    m_pTabStops = nullptr;
    m_nTabStopCount = 0;
    if (count == 0 || !positions)
        return;
    const int dpiX = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSX) : 0;
    m_pTabStops = new int[count];
    for (unsigned int i = 0; i < count; ++i)
        m_pTabStops[i] = int(positions[i] * dpiX);
    m_nTabStopCount = count;
}

void CDXPrinting::SetHeader(CArray<CString, CString>& lines) {
    m_aHeaderLines.Copy(lines);
}

void CDXPrinting::SetTitle(CString& title) {
    m_strTitle = title;
}

void CDXPrinting::SetTitleSize(double factor) {
    m_dTitleSize = factor;
}

int CDXPrinting::Print(int pointSize, CArray<CString, CString>& lines, unsigned int* lineFlags) {
    m_nPageCount = 0;
    m_strJobError.Empty();
    m_nJobId = 0;
    if (!m_pDC)
        return 0;
    CFont reportFont;
    // CreatePointFont takes tenths of a point, so 10 points is passed as 100; the context supplies
    // the resolution for the pixel height.
    reportFont.CreatePointFont(pointSize * 10, "Courier", m_pDC);
    CFont* previous = m_pDC->SelectObject(&reportFont);
    // Paper is white: boxes behind the text would change nothing on the page but cost a fill
    // for every run of text in the document.
    const int previousBkMode = m_pDC->SetBkMode(TRANSPARENT);

    int result = 0;
    CDC memory;
    if (memory.CreateCompatibleDC(m_pDC)) {
        // The counting pass lays the pages out on the memory context exactly as the printing
        // pass will, so its last page number is the page count of the header.
        CFont* memoryPrevious = memory.SelectObject(&reportFont);
        memory.SetBkMode(TRANSPARENT);
        CDC* printer = m_pDC;
        // The layout methods draw through m_pDC, so swapping the pointer redirects the whole pass.
        // It must be put back before the end, where m_pDC is deleted: the memory context is a
        // local and must not be.
        m_pDC = &memory;
        PrintPages(0, lines, lineFlags);
        m_pDC = printer;
        // The pass leaves its last page number behind. Its own headers still said "of 0", which
        // does not matter because that text is right-aligned on one line and moves nothing below
        // it.
        m_nPageCount = m_nPageNumber;
        memory.SelectObject(memoryPrevious);

        PrintPages(1, lines, lineFlags);
        result = 1;
        // The job's outcome has to be copied now, since the context holding it is deleted below.
        // For another kind of context the error stays empty and the id 0, as cleared at the start.
        if (auto* printerDC = dynamic_cast<ionwright::PrinterDC*>(m_pDC)) {
            m_strJobError = printerDC->jobError().c_str();
            m_nJobId = printerDC->jobId();
        }
    }

    m_pDC->SelectObject(previous);
    m_pDC->SetBkMode(previousBkMode);
    reportFont.DeleteObject();
    memory.DeleteDC();
    delete m_pDC;
    m_pDC = nullptr;
    return result;
}

// Runs one complete layout. With output 0 only the document and page calls are skipped; measuring,
// drawing and page counting stay the same, and any difference between the passes would make the
// page total wrong.
void CDXPrinting::PrintPages(int output, CArray<CString, CString>& lines, unsigned int* lineFlags) {
    TEXTMETRIC tm{};
    m_pDC->GetTextMetrics(&tm);
    if (CFont* current = m_pDC->GetCurrentFont())
        current->GetLogFont(&m_lfReportFont);
    // Overwrites the requested values with the metrics of the font actually in use, so that the
    // bold, underlined and title fonts derive from it.
    m_lfReportFont.lfHeight = tm.tmHeight;
    m_lfReportFont.lfWidth = tm.tmMaxCharWidth;
    m_lfReportFont.lfWeight = tm.tmWeight;
    m_lfReportFont.lfItalic = tm.tmItalic;
    m_lfReportFont.lfUnderline = tm.tmUnderlined;
    m_lfReportFont.lfPitchAndFamily = tm.tmPitchAndFamily;

    LOGFONT lf = m_lfReportFont;
    CFont underlineFont, boldFont, boldUnderlineFont;
    lf.lfUnderline = TRUE;
    underlineFont.CreateFontIndirect(&lf);
    lf.lfUnderline = m_lfReportFont.lfUnderline;
    lf.lfWeight = FW_BOLD;
    boldFont.CreateFontIndirect(&lf);
    lf.lfUnderline = TRUE;
    boldUnderlineFont.CreateFontIndirect(&lf);
    CFont* passFont = m_pDC->GetCurrentFont();

    m_nCurrentX = m_nLeftMargin;
    m_nCurrentY = m_nTopMargin;
    m_nPageNumber = 1;

    // This is also where PrintHeader draws the bottom rule, so text must end at or above it.
    const int pageLimit = m_pDC->GetDeviceCaps(VERTRES) - m_nBottomMargin;
    const int textWidth = m_pDC->GetDeviceCaps(HORZRES) - m_nLeftMargin - m_nRightMargin;
    const int averageCharWidth = tm.tmAveCharWidth;

    if (output) {
        DOCINFO info{};
        info.cbSize = sizeof info;
        info.lpszDocName = m_strDocumentName;
        m_pDC->StartDoc(&info);
        m_pDC->StartPage();
    }

    PrintHeader();
    PrintTitle();

    const int count = lines.GetSize();
    for (int i = 0; i < count; ++i) {
        const unsigned int flags = lineFlags ? lineFlags[i] : 0;
        bool flagFont = false;
        if (lineFlags) {
            const bool bold = flags & DXPRINT_BOLD, underline = flags & DXPRINT_UNDERLINE;
            CFont* font = bold && underline ? &boldUnderlineFont
                          : bold            ? &boldFont
                          : underline       ? &underlineFont
                                            : nullptr;
            if (font) {
                m_pDC->SelectObject(font);
                flagFont = true;
            }
        }

        // Measured after the line's font is selected, and from fixed text so that an empty line
        // advances the position too.
        const int lineHeight = m_pDC->GetTextExtent(CString("Ag")).cy;
        CString line = lines[i], rest;
        // The split comes before the page test so that both halves count. With a limit of 3000, a
        // height of 40 and the position at 2940, a whole line ends at 2980 and fits, while a split
        // one would end at 3020 and moves to the next page complete.
        const int needed = line.IsEmpty()
                               ? lineHeight
                               : CheckForOverlappedLine(line, rest, textWidth, averageCharWidth);

        if (m_nCurrentY + needed > pageLimit || (lineFlags && (flags & DXPRINT_NEWPAGE))) {
            if (output) {
                m_pDC->EndPage();
                m_pDC->StartPage();
            }
            ++m_nPageNumber;
            // The header keeps the pass font even when the line that breaks the page is bold
            // or underlined (same metrics, so the layout does not change).
            CFont* lineFont = flagFont ? m_pDC->SelectObject(passFont) : nullptr;
            PrintHeader();
            if (lineFont)
                m_pDC->SelectObject(lineFont);
        }

        m_pDC->TabbedTextOut(m_nCurrentX, m_nCurrentY, line, int(m_nTabStopCount), m_pTabStops,
                             m_nCurrentX);
        m_nCurrentY += lineHeight;
        if (!rest.IsEmpty()) {
            m_pDC->TabbedTextOut(m_nCurrentX, m_nCurrentY, rest, int(m_nTabStopCount), m_pTabStops,
                                 m_nCurrentX);
            m_nCurrentY += lineHeight;
            rest.Empty();
        }
        // A line without flags selects no font, so it would otherwise inherit this one.
        if (flagFont)
            m_pDC->SelectObject(passFont);
    }

    if (output) {
        m_pDC->EndPage();
        m_pDC->EndDoc();
    }
    underlineFont.DeleteObject();
    boldFont.DeleteObject();
    boldUnderlineFont.DeleteObject();
}

// Starts at the top margin and leaves the position below the second rule. With a margin of 100, a
// text height of 40 and no header lines, the page number is drawn at 110, the rule at 190, and the
// body starts at 270.
unsigned int CDXPrinting::PrintHeader() {
    TEXTMETRIC tm{};
    m_pDC->GetTextMetrics(&tm);
    const int h = tm.tmHeight;
    const int W = m_pDC->GetDeviceCaps(HORZRES);
    const int H = m_pDC->GetDeviceCaps(VERTRES);

    m_nCurrentX = m_nLeftMargin;
    m_nCurrentY = m_nTopMargin;
    m_pDC->MoveTo(m_nLeftMargin, m_nTopMargin);
    m_pDC->LineTo(W - m_nRightMargin, m_nTopMargin);
    m_nCurrentY += h / 4;

    CString page;
    page.Format("Page %d of %d", m_nPageNumber, m_nPageCount);
    const CSize pageExtent = m_pDC->GetTextExtent(page);
    m_pDC->TextOut(W - m_nRightMargin - pageExtent.cx, m_nCurrentY, page);
    m_nCurrentY += h;

    // A header line too wide for the page takes two rows, so long headers leave less room for the
    // body on every page.
    for (int i = 0; i < m_aHeaderLines.GetSize(); ++i) {
        CString line = m_aHeaderLines[i], rest;
        CheckForOverlappedLine(line, rest, W - m_nLeftMargin - m_nRightMargin, tm.tmAveCharWidth);
        m_pDC->TabbedTextOut(m_nCurrentX, m_nCurrentY, line, int(m_nTabStopCount), m_pTabStops,
                             m_nCurrentX);
        m_nCurrentY += h;
        if (!rest.IsEmpty()) {
            m_pDC->TabbedTextOut(m_nCurrentX, m_nCurrentY, rest, int(m_nTabStopCount), m_pTabStops,
                                 m_nCurrentX);
            m_nCurrentY += h;
        }
    }

    m_nCurrentY += h;
    m_pDC->MoveTo(m_nCurrentX, m_nCurrentY);
    m_pDC->LineTo(W - m_nRightMargin, m_nCurrentY);
    m_nCurrentY += 2 * h;
    m_pDC->MoveTo(m_nCurrentX, H - m_nBottomMargin);
    m_pDC->LineTo(W - m_nRightMargin, H - m_nBottomMargin);
    return unsigned(m_nCurrentY);
}

// Needs m_lfReportFont, which PrintPages fills in first, and the position left by PrintHeader. A
// report height of 40 with factor 1.2 gives a title height of 48.
unsigned int CDXPrinting::PrintTitle() {
    LOGFONT lf = m_lfReportFont;
    lf.lfHeight = LONG(lf.lfHeight * m_dTitleSize);
    lf.lfWidth = LONG(lf.lfWidth * m_dTitleSize);
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = TRUE;
    CFont titleFont;
    titleFont.CreateFontIndirect(&lf);
    CFont* previous = m_pDC->SelectObject(&titleFont);

    const int W = m_pDC->GetDeviceCaps(HORZRES);
    const CSize extent = m_pDC->GetTextExtent(m_strTitle);
    // Centred on the full printable width, not between the margins: a title 600 wide on 2400
    // starts at 900.
    m_pDC->TextOut(int((W - extent.cx) * 0.5), m_nCurrentY, m_strTitle);
    // One title height for the text and two of blank space before the body.
    const int height = 3 * extent.cy;
    m_nCurrentY += height;
    m_nCurrentX = m_nLeftMargin;

    m_pDC->SelectObject(previous);
    titleFont.DeleteObject();
    return unsigned(height);
}

// Cuts an over-wide line in two, shortening `line` in place and moving its tail to `rest`, and
// returns the height needed. The cut is estimated from the average character width: 1100 pixels in
// a width of 1000 at 20 per character moves the last 5 characters. The tail is not measured again.
int CDXPrinting::CheckForOverlappedLine(CString& line, CString& rest, int width,
                                        int averageCharWidth) {
    rest.Empty();
    const CSize extent = m_pDC->GetTabbedTextExtent(line, int(m_nTabStopCount), m_pTabStops);
    const short w = short(extent.cx);
    const short t = short(extent.cy);
    if (w > width) {
        // A context without a font has no character width; the line then stays whole.
        int n = averageCharWidth > 0 ? (w - width) / averageCharWidth : 0;
        // Tabs can make a line far wider than its characters; the rest is at most all of it.
        n = n > line.GetLength() ? line.GetLength() : n;
        rest = line.Right(n);
        line = line.Left(line.GetLength() - n);
        return 2 * t;
    }
    return t;
}
