/*
 * Hosts the hard-copy control as a child window and supplies the routine that prints a window's
 * picture. That routine is handed to setHardcopyPrinter during static initialisation, so nothing
 * here calls it by name. It takes the picture first, then asks for a destination, scales to the
 * page and runs a one-page document, returning false with a reason in why when a step fails.
 */
#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/printing/Hardcopy.h>
#include <ionwright/printing/PrintDialog.h>
#include <ionwright/printing/PrinterDC.h>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CHardcopy, CWnd)

CHardcopy::CHardcopy() = default;
CHardcopy::~CHardcopy() = default;

BOOL CHardcopy::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, CCreateContext*) {
    // The control lives in the parent's window; there is no hard copy of nothing.
    if (!parent || !parent->GetSafeHwnd() || !ionwright::registerHardcopyControl())
        return FALSE;
    return CWnd::Create(HARDCOPY_CONTROL_CLASS, windowName, style | WS_CHILD, rect, parent, id,
                        nullptr);
}

namespace ionwright {
namespace {

// The window's picture on one page of the current destination: at its on-screen size where it
// fits, else scaled down to the printable area, centred across the top half-inch margin.
bool printPicture(HWND window, std::string& why) {
    auto picture = windowPicture(window, why);
    if (!picture)
        return false;
    char title[256] = "";
    GetWindowText(window, title, sizeof title);
    PrintDialogRequest request;
    request.owner = window;
    request.flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                    PD_NOSELECTION | PD_RETURNDC;
    request.documentName = *title ? title : "Window";
    PrintDialogAnswer answer = showPrintDialog(request);
    if (answer.result != IDOK) {
        why = "printing cancelled";
        return false;
    }
    // Has to come before createPrinterDC, which for Kind::None returns a context on no surface,
    // where the page would be drawn to nothing.
    if (answer.destination.kind == PrintDestination::Kind::None) {
        why = "no printer";
        return false;
    }
    auto dc = createPrinterDC(answer.destination);
    auto* printer = dynamic_cast<PrinterDC*>(dc.get());
    const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    const int pageW = dc->GetDeviceCaps(HORZRES), pageH = dc->GetDeviceCaps(VERTRES);
    const int marginX = dpiX / 2, marginY = dpiY / 2;
    // Window pixels count as 1/96 inch: a picture 960 wide becomes 6000 device pixels at 600 dpi.
    // On a page 4800 wide with margins of 300, 4200 remain, so fit is 0.7 for both sides if the
    // height allows it; the 1.0 keeps small pictures from being enlarged.
    double w = picture->width() * dpiX / 96.0, h = picture->height() * dpiY / 96.0;
    const double fit = std::min({1.0, (pageW - 2.0 * marginX) / w, (pageH - 2.0 * marginY) / h});
    w *= fit;
    h *= fit;
    DOCINFO info{};
    info.cbSize = sizeof info;
    info.lpszDocName = request.documentName.c_str();
    // The chain stops at the first failed step, and AbortDoc below then drops the document.
    bool ok = dc->StartDoc(&info) > 0 && dc->StartPage() > 0 &&
              dc->StretchBlt(int((pageW - w) / 2), marginY, int(w), int(h), picture.get(), 0, 0,
                             picture->width(), picture->height(), SRCCOPY) &&
              dc->EndPage() > 0;
    if (!ok) {
        dc->AbortDoc();
        why = printer && !printer->lastError().empty() ? printer->lastError()
                                                       : "the page could not be drawn";
        return false;
    }
    // A PrinterDC delivers the document in EndDoc, so a job the queue refuses fails here, after
    // the page was drawn without error.
    if (dc->EndDoc() <= 0) {
        why = printer ? printer->jobError() : "the job could not be finished";
        return false;
    }
    return true;
}

const bool g_printerInstalled = [] {
    setHardcopyPrinter(printPicture);
    return true;
}();

} // namespace
} // namespace ionwright
