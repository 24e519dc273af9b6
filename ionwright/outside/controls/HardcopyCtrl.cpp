/*
 * Implements a button window class that copies its parent window to a printer or a file, together
 * with the functions that do the copying. A click sends HCM_PRINT, which leads to
 * printWindowHardcopy; HCM_SAVE leads to saveWindowHardcopy, which builds a PDF page from
 * windowPicture or hands other file names to renderWindow. The window procedure records the
 * outcome per window, and HCM_GETLASTERROR reads it back. These reasons and the installed printer
 * function share one mutex. CHardcopyCtrl's methods only send the messages, so a window made
 * without the wrapper behaves the same.
 */
#include <ionwright/outside/controls/HardcopyCtrl.h>
#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/gdi/PageDC.h>
#include <ionwright/platform/windows/display/Render.h>
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/WindowClass.h>

#include <algorithm>
#include <cairo.h>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

IMPLEMENT_DYNAMIC(CHardcopyCtrl, CWnd)

namespace ionwright {
namespace {

// Shared by all windows of the class. Reasons are keyed by window handle because a control made
// from a dialog template may have no C++ object to hold them.
struct ControlState {
    std::mutex mutex;
    std::map<HWND, std::string> lastError;
    HardcopyPrinter printer;
};

ControlState& state() {
    // Built on first use, so it is ready even if another source file's static initialiser installs
    // a printer before this file's own statics are set up.
    static ControlState s;
    return s;
}

void setLastError(HWND hwnd, const std::string& why) {
    std::lock_guard lock(state().mutex);
    state().lastError[hwnd] = why;
}

std::string windowText(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    std::string text(size_t(std::max(n, 0)) + 1, '\0');
    GetWindowText(hwnd, text.data(), n + 1);
    // The reported length can exceed the text actually copied, so the string is cut at its
    // terminator.
    text.resize(std::strlen(text.c_str()));
    return text;
}

void paintFace(HWND hwnd, bool pressed) {
    PAINTSTRUCT ps;
    // BeginPaint marks the area as painted, and EndPaint must follow even when no CDC is found,
    // which is why it stands outside the if.
    HDC hdc = BeginPaint(hwnd, &ps);
    if (CDC* dc = CDC::FromHandle(hdc)) {
        CRect r;
        GetClientRect(hwnd, &r);
        dc->FillSolidRect(&r, systemColor(COLOR_BTNFACE));
        dc->DrawEdge(&r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        std::string caption = windowText(hwnd);
        if (caption.empty())
            caption = "Print";
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(systemColor(COLOR_BTNTEXT));
        dc->SelectStockObject(DEFAULT_GUI_FONT);
        if (pressed)
            r.OffsetRect(1, 1);
        dc->DrawText(caption.c_str(), int(caption.size()), &r,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    EndPaint(hwnd, &ps);
}

bool endsWithPdf(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold in non-ASCII paths.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".pdf";
}

LRESULT CALLBACK hardcopyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        // Holding the mouse capture is the pressed state; no separate flag is kept.
        paintFace(hwnd, GetCapture() == hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
        // With the capture, the button-up message arrives even when the mouse has left the window,
        // so releasing outside cancels the click.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() != hwnd)
            return 0;
        // Released before printing, since HCM_PRINT runs to its end inside SendMessage and the
        // capture would otherwise hold the mouse and the pressed look throughout.
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        RECT r;
        GetClientRect(hwnd, &r);
        // Captured coordinates can be negative. The cast to short keeps the sign, so 0xFFFB reads
        // as -5 and not 65531.
        const POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            SendMessage(hwnd, HCM_PRINT, 0, 0);
        return 0;
    }
    case HCM_PRINT:
    case HCM_SAVE: {
        HWND parent = GetParent(hwnd);
        std::string why;
        bool ok = false;
        if (!parent)
            why = "the hard-copy control has no parent window";
        else if (message == HCM_PRINT)
            ok = printWindowHardcopy(parent, why);
        else if (!lParam)
            why = "no file named";
        else
            ok = saveWindowHardcopy(parent, reinterpret_cast<const char*>(lParam), why);
        // A success stores an empty reason, which clears the one left by an earlier failure.
        setLastError(hwnd, ok ? "" : why);
        return ok ? TRUE : FALSE;
    }
    case HCM_GETLASTERROR: {
        std::string why;
        {
            // The reason is copied under the lock, and the lock is gone before the caller's buffer
            // is touched.
            std::lock_guard lock(state().mutex);
            auto it = state().lastError.find(hwnd);
            if (it != state().lastError.end())
                why = it->second;
        }
        char* buffer = reinterpret_cast<char*>(lParam);
        if (buffer && wParam > 0) {
            // One byte is kept for the terminator: a 20-character reason in an 8-byte buffer gives
            // 7 characters, while the result is still 20, so the caller can tell it was cut.
            size_t n = std::min(why.size(), size_t(wParam) - 1);
            std::memcpy(buffer, why.data(), n);
            buffer[n] = '\0';
        }
        return LRESULT(why.size());
    }
    // Handles can be reused, so the entry goes with the window; otherwise a later control could
    // report a reason that is not its own.
    case WM_NCDESTROY: {
        std::lock_guard lock(state().mutex);
        state().lastError.erase(hwnd);
        break;
    }
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Registers the class during static initialisation, so dialog templates can name it without a
// prior call.
const bool g_registered = registerHardcopyControl();

} // namespace

bool registerHardcopyControl() {
    // Makes repeated calls harmless: the load-time initialiser and each Create come through here.
    if (isWindowClassRegistered(HARDCOPY_CONTROL_CLASS))
        return true;
    WNDCLASS wc{};
    wc.lpfnWndProc = hardcopyProc;
    wc.lpszClassName = HARDCOPY_CONTROL_CLASS;
    RegisterClass(&wc);
    return isWindowClassRegistered(HARDCOPY_CONTROL_CLASS);
}

void setHardcopyPrinter(HardcopyPrinter printer) {
    std::lock_guard lock(state().mutex);
    state().printer = std::move(printer);
}

bool printWindowHardcopy(HWND window, std::string& why) {
    HardcopyPrinter printer;
    {
        std::lock_guard lock(state().mutex);
        // Copied so that the call below runs without the lock. A printer function that called
        // setHardcopyPrinter would otherwise deadlock, as std::mutex is not recursive.
        printer = state().printer;
    }
    if (!printer) {
        why = "no printer support in this process";
        return false;
    }
    return printer(window, why);
}

std::unique_ptr<ImageDC> windowPicture(HWND window, std::string& why) {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // The pixel count is checked as well as the size, because the copy below reads width times
    // height entries.
    if (!IsWindow(window) || !captureWindow(window, width, height, pixels) || width <= 0 ||
        height <= 0 || pixels.size() < size_t(width) * size_t(height)) {
        why = "the window cannot be drawn";
        return nullptr;
    }
    auto image = std::make_unique<ImageDC>(width, height, 96);
    cairo_surface_t* surface = image->surface();
    // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards, or
    // it may work from stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are copied one at a time because the surface's stride may be larger than width times 4
    // bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + size_t(y) * size_t(stride), &pixels[size_t(y) * size_t(width)],
                    size_t(width) * 4);
    cairo_surface_mark_dirty(surface);
    return image;
}

bool saveWindowHardcopy(HWND window, const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "no file named";
        return false;
    }
    if (!endsWithPdf(path)) {
        if (renderWindow(window, path.c_str(), &why))
            return true;
        // A reason given by renderWindow is kept; the general one only fills a gap.
        if (why.empty())
            why = "cannot write " + path;
        return false;
    }
    auto picture = windowPicture(window, why);
    if (!picture)
        return false;
    // One page the size of the window, at the 96 pixels per inch it is drawn at.
    const int w = picture->width(), h = picture->height();
    // The page size is in points, 72 to the inch: a window 960 pixels wide gives 960 * 72 / 96 =
    // 720 points, or 10 inches.
    auto page = createPageDC(PageKind::Pdf, path, w * 72.0 / 96, h * 72.0 / 96, 96);
    std::string name = windowText(window);
    DOCINFO info{};
    info.cbSize = sizeof info;
    info.lpszDocName = name.empty() ? "Window" : name.c_str();
    // The chain stops at the first step that fails, so nothing is drawn on a page that did not
    // start.
    bool ok = page->StartDoc(&info) > 0 && page->StartPage() > 0 &&
              page->BitBlt(0, 0, w, h, picture.get(), 0, 0, SRCCOPY) && page->EndPage() > 0;
    if (!ok) {
        why = page->lastError().empty() ? "cannot write " + path : page->lastError();
        page->AbortDoc();
        return false;
    }
    // The copy counts as made only once EndDoc succeeds, since finishing the document can fail
    // too.
    if (page->EndDoc() <= 0) {
        why = page->lastError().empty() ? "cannot write " + path : page->lastError();
        return false;
    }
    return true;
}

} // namespace ionwright

CHardcopyCtrl::CHardcopyCtrl() = default;
CHardcopyCtrl::~CHardcopyCtrl() = default;

BOOL CHardcopyCtrl::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    ionwright::registerHardcopyControl();
    // WS_CHILD is added whatever the caller passes, because printing and saving act on the parent
    // window.
    return CWnd::Create(HARDCOPY_CONTROL_CLASS, caption, style | WS_CHILD, rect, parent, id);
}

BOOL CHardcopyCtrl::PrintParent() {
    return BOOL(SendMessage(HCM_PRINT, 0, 0));
}

BOOL CHardcopyCtrl::SaveParent(LPCTSTR path) {
    return BOOL(SendMessage(HCM_SAVE, 0, reinterpret_cast<LPARAM>(path)));
}

CString CHardcopyCtrl::GetLastError() const {
    char buffer[1024];
    // Reasons longer than 1023 characters are cut to fit. The cast is there because SendMessage is
    // not const.
    const_cast<CHardcopyCtrl*>(this)->SendMessage(HCM_GETLASTERROR, sizeof buffer,
                                                  reinterpret_cast<LPARAM>(buffer));
    return CString(buffer);
}
