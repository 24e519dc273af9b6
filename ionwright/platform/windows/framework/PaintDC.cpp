// Device contexts on windows for host code: CPaintDC, CClientDC, CWindowDC.
#include <ionwright/platform/windows/framework/PaintDC.h>
#include <ionwright/platform/windows/core/detail/Surface.h>

#include <cairo.h>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {
// A context of its own on the window's picture, so the host's drawing state stays apart from
// the one the window system erased with.
void attach(CDC& dc, HWND hwnd, const std::vector<RECT>& clip, bool window) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    SIZE size;
    RECT damage;
    cairo_t* cr = windowCairo(*w, clip, window, &size, &damage);
    if (!cr)
        return;
    dc.AttachCairo(cr, 96, 96, size.cx, size.cy);
    cairo_destroy(cr);
    selectWindowFont(hwnd, dc);
}
void detach(CDC& dc, HWND hwnd, bool reportDamage) {
    if (cairo_t* cr = dc.DetachCairo()) {
        (void)cr;
    }
    if (reportDamage && IsWindow(hwnd)) {
        // The damage is reported by EndPaint / ReleaseDC of the window system's own context.
    }
}
} // namespace

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
    if (!m_hWnd)
        return;
    ::BeginPaint(m_hWnd, &m_ps);
    std::vector<RECT> clip;
    bool window = false;
    HWND h = nullptr;
    if (m_ps.hdc && paintRecord(m_ps.hdc, &h, &clip, &window))
        attach(*this, m_hWnd, clip, window);
}

CPaintDC::~CPaintDC() {
    detach(*this, m_hWnd, false);
    if (m_hWnd)
        ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
    if (m_hWnd)
        attach(*this, m_hWnd, {}, false);
}

CClientDC::~CClientDC() {
    detach(*this, m_hWnd, true);
    if (m_hWnd) {
        // What was drawn reaches the display like a paint of the whole client area.
        if (HDC dc = ::GetDC(m_hWnd))
            ::ReleaseDC(m_hWnd, dc);
    }
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
    if (m_hWnd)
        attach(*this, m_hWnd, {}, true);
}

CWindowDC::~CWindowDC() {
    detach(*this, m_hWnd, true);
    if (m_hWnd) {
        if (HDC dc = ::GetWindowDC(m_hWnd))
            ::ReleaseDC(m_hWnd, dc);
    }
}

CDC* CWnd::GetDC() {
    HDC h = ::GetDC(m_hWnd);
    return h ? CDC::FromHandle(h) : nullptr;
}
CDC* CWnd::GetWindowDC() {
    HDC h = ::GetWindowDC(m_hWnd);
    return h ? CDC::FromHandle(h) : nullptr;
}
int CWnd::ReleaseDC(CDC* dc) {
    return dc ? ::ReleaseDC(m_hWnd, dc->GetSafeHdc()) : 0;
}
CDC* CWnd::BeginPaint(LPPAINTSTRUCT paint) {
    HDC h = ::BeginPaint(m_hWnd, paint);
    return h ? CDC::FromHandle(h) : nullptr;
}
void CWnd::EndPaint(LPPAINTSTRUCT paint) {
    ::EndPaint(m_hWnd, paint);
}
void CWnd::SetFont(CFont* font, BOOL redraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? HFONT(*font) : nullptr), redraw);
}
CFont* CWnd::GetFont() const {
    HFONT f = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    return f ? CFont::FromHandle(f) : nullptr;
}
