// The static class: text, frames, rectangles and etched lines; clicks reach the parent only
// with SS_NOTIFY.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

namespace ionwright::detail {

namespace {

// Paints static text, rectangles, frames and etched lines as the window style asks, and tells the
// parent of clicks. paintStatic first offers the style's type to paintShape and goes on to
// background and text only when that declines. staticProc builds a small Static for the message at
// hand, while the image handle lives in the window's StaticState between messages.
struct StaticState : ControlState {
    HICON icon = nullptr;
};

// The style's text format for DrawText.
UINT textFormat(DWORD style) {
    UINT fmt = DT_EXPANDTABS;
    // The types are numbers under a mask, not separate flags, so they are compared whole; the
    // options further down are single bits.
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        fmt |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        fmt |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
        fmt |= DT_LEFT | DT_SINGLELINE;
        break;
    case SS_LEFTNOWORDWRAP:
        fmt |= DT_LEFT;
        break;
    default:
        fmt |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX)
        fmt |= DT_NOPREFIX;
    // DrawText centres vertically only on a single line, so word breaking has to go. SS_CENTER
    // with SS_CENTERIMAGE ends as DT_EXPANDTABS, DT_CENTER, DT_VCENTER and DT_SINGLELINE.
    if (style & SS_CENTERIMAGE)
        fmt = (fmt & ~DT_WORDBREAK) | DT_VCENTER | DT_SINGLELINE;
    if (style & SS_ENDELLIPSIS)
        fmt |= DT_END_ELLIPSIS;
    return fmt;
}

// Rectangles, frames and etched lines; false for the types that show text or an image.
bool paintShape(CDC& dc, DWORD type, RECT r) {
    switch (type) {
    case SS_BLACKRECT:
        dc.FillSolidRect(&r, GetSysColor(COLOR_WINDOWFRAME));
        return true;
    case SS_GRAYRECT:
        dc.FillSolidRect(&r, GetSysColor(COLOR_BTNSHADOW));
        return true;
    case SS_WHITERECT:
        dc.FillSolidRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT));
        return true;
    case SS_BLACKFRAME:
        drawFrame(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        return true;
    case SS_GRAYFRAME:
        drawFrame(dc, r, GetSysColor(COLOR_BTNSHADOW));
        return true;
    case SS_WHITEFRAME:
        drawFrame(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT));
        return true;
    case SS_ETCHEDHORZ: {
        // An etched edge is two pixels thick, so the line sits in the top two rows however tall
        // the control is.
        RECT e{r.left, r.top, r.right, r.top + 2};
        dc.DrawEdge(&e, EDGE_ETCHED, BF_TOP);
        return true;
    }
    case SS_ETCHEDVERT: {
        RECT e{r.left, r.top, r.left + 2, r.bottom};
        dc.DrawEdge(&e, EDGE_ETCHED, BF_LEFT);
        return true;
    }
    case SS_ETCHEDFRAME:
        dc.DrawEdge(&r, EDGE_ETCHED, BF_RECT);
        return true;
    default:
        return false;
    }
}

void paintStatic(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    DWORD style = styleOf(hwnd);
    DWORD type = style & SS_TYPEMASK;
    RECT r = clientOf(hwnd);
    bool enabled = !(style & WS_DISABLED);
    HBRUSH bg = controlColor(hwnd, WM_CTLCOLORSTATIC, hdc);
    // Shapes bring their own system colours and end here; the brush in bg serves the remaining
    // types.
    if (paintShape(dc, type, r))
        return;
    fillWith(dc, r, bg);
    if (type == SS_ICON || type == SS_BITMAP || type == SS_OWNERDRAW)
        return;
    drawText(dc, windowText(*w), r, textFormat(style), enabled);
    // Drawn last so that neither the fill nor the text covers the border.
    if (style & SS_SUNKEN)
        dc.DrawEdge(&r, BDR_SUNKENOUTER, BF_RECT);
}

struct Static {
    HWND hwnd;
    Window& w;

    bool notifies() const { return w.style & SS_NOTIFY; }
    // Without SS_NOTIFY the mouse falls through to the window beneath, so clicks do not normally
    // arrive here. onClick tests the style again for button messages sent straight to the control.
    LRESULT onNcHitTest(UINT m, WPARAM wParam, LPARAM lParam) const {
        if (!notifies())
            return HTTRANSPARENT;
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
    LRESULT onClick(UINT code) const {
        if (notifies())
            notifyCommand(hwnd, code);
        return 0;
    }
    // The previous handle goes back to the caller and is not destroyed here, so whoever set it can
    // free it. Icons and other images share this one slot.
    LRESULT onSetImage(HICON icon) {
        auto& s = controlState<StaticState>(w);
        HICON old = s.icon;
        s.icon = icon;
        invalidateWindow(w, nullptr, true, false, false);
        return reinterpret_cast<LRESULT>(old);
    }
};

} // namespace

LRESULT staticProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    Static s{hwnd, *w};
    switch (m) {
    case WM_NCHITTEST:
        return s.onNcHitTest(m, wParam, lParam);
    case WM_GETDLGCODE:
        // Tells the dialog manager that this is a static control, not one that takes keys.
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        return s.onClick(STN_CLICKED);
    case WM_LBUTTONDBLCLK:
        return s.onClick(STN_DBLCLK);
    case STM_SETICON:
        return s.onSetImage(reinterpret_cast<HICON>(wParam));
    case STM_SETIMAGE:
        // STM_SETICON carries its handle in wParam, STM_SETIMAGE in lParam; the image type in the
        // latter's wParam is not looked at.
        return s.onSetImage(reinterpret_cast<HICON>(lParam));
    case STM_GETICON:
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(controlState<StaticState>(*w).icon);
    case WM_ENABLE:
        // The text is drawn differently when disabled, so a change of state needs a repaint.
        invalidateWindow(*w, nullptr, true, false, false);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintStatic);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail
