// Drawing the default procedure and the frames need: system colours and brushes, backgrounds,
// control colours, the non-client frame (borders, caption, scroll bars), the raised faces and
// arrows of the classic look, and text measurement.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/Paint.h>
#include <ionwright/platform/windows/core/detail/Surface.h>

#include <algorithm>
#include <map>
#include <mutex>

// Supplies system colours and brushes and paints the parts of a window that lie outside its client
// area. paintNonClient copies style and size under the window lock, opens a whole-window DC, and
// works inwards from the frame to the caption and scroll bars, shrinking one rectangle as it goes.
// Scroll bars are built from drawPushFace and drawArrow. Control colours are asked of the parent
// first and fall back on defaults. Text is measured on a shared screen DC whose state is saved and
// restored around each use.
DWORD GetSysColor(int index) {
    return ionwright::systemColor(index);
}

// Each index gets one brush, created on first request and kept for the life of the process, so
// returned handles are shared between callers and stay valid. The map is on the heap so that no
// exit-time destructor tears it down while something still paints.
HBRUSH GetSysColorBrush(int index) {
    static std::mutex mutex;
    static auto* brushes = new std::map<int, CBrush*>;
    std::lock_guard lock(mutex);
    // Indexing inserts a null entry for a new index, which the test below turns into a brush.
    auto& b = (*brushes)[index];
    if (!b) {
        b = new CBrush;
        b->CreateSysColorBrush(index);
    }
    return HBRUSH(*b);
}

namespace ionwright::detail {

namespace {

// A class brush may be a system colour index plus one.
CBrush* brushOf(HBRUSH h) {
    if (!h)
        return nullptr;
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // Values 1 to 31 stand for indexes 0 to 30: COLOR_BTNFACE is 15, so a class brush of 16 yields
    // the button-face brush. Larger values are taken as real handles.
    if (v <= 31)
        return CBrush::FromHandle(GetSysColorBrush(int(v) - 1));
    return CBrush::FromHandle(h);
}

void drawCaption(CDC& dc, const Window& w, const RECT& in, int width, bool active) {
    RECT cap{in.left - ((w.exStyle & WS_EX_CLIENTEDGE) ? 2 : 0), 0, 0, 0};
    // These widths match what paintNonClient takes off its rectangle: an edge of 2 plus 2 for a
    // sizing frame, 2 plus 1 for a dialog frame, 1 otherwise. Change both together.
    int frame = (w.style & WS_THICKFRAME)                                        ? 4
                : ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) ? 3
                                                                                 : 1;
    int h = (w.exStyle & WS_EX_TOOLWINDOW) ? 15 : 18;
    // The bottom row of the caption height is kept for the face-coloured line drawn below. With
    // frame 4 and h 18 the gradient covers rows 4 to 20, the line is row 21, and the next part
    // starts at 22.
    cap = RECT{frame, frame, width - frame, frame + h - 1};
    COLORREF c1 = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF c2 = GetSysColor(active ? 27 : 28);
    // The classic caption shades from its colour to the gradient colour.
    int span = std::max<int>(1, cap.right - cap.left);
    for (int x = cap.left; x < cap.right; ++x) {
        double t = double(x - cap.left) / span;
        // The channel differences are signed ints, so a channel may also fall: from 200 to 100 at
        // t = 0.5 gives 150. As t stays below 1, the last column stops just short of c2.
        COLORREF c = RGB(BYTE(GetRValue(c1) + (GetRValue(c2) - GetRValue(c1)) * t),
                         BYTE(GetGValue(c1) + (GetGValue(c2) - GetGValue(c1)) * t),
                         BYTE(GetBValue(c1) + (GetBValue(c2) - GetBValue(c1)) * t));
        dc.FillSolidRect(x, cap.top, 1, cap.bottom - cap.top, c);
    }
    dc.FillSolidRect(cap.left, cap.bottom, cap.right - cap.left, 1, GetSysColor(COLOR_BTNFACE));
    int textRight = cap.right - 2;
    if (w.style & WS_SYSMENU) {
        RECT b{cap.right - 2 - 16, cap.top + 2, cap.right - 2, cap.top + 2 + 14};
        dc.FillSolidRect(&b, GetSysColor(COLOR_BTNFACE));
        RECT e = b;
        dc.DrawEdge(&e, EDGE_RAISED, BF_RECT);
        CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
        CPen* old = dc.SelectObject(&pen);
        int cx = (b.left + b.right) / 2 - 1, cy = (b.top + b.bottom) / 2 - 1;
        // The cross is drawn twice, one pixel apart, to make its strokes two pixels wide. LineTo
        // leaves out its end point, hence the 4 against the 3 at the start.
        for (int k = 0; k < 2; ++k) {
            dc.MoveTo(cx - 3 + k, cy - 3);
            dc.LineTo(cx + 4 + k, cy + 4);
            dc.MoveTo(cx + 3 + k, cy - 3);
            dc.LineTo(cx - 4 + k, cy + 4);
        }
        // The old pen goes back before the local one is destroyed, as a DC must not be left
        // holding a deleted object. The bold font below follows the same rule.
        dc.SelectObject(old);
        textRight = b.left - 2;
    }
    CFont bold;
    LOGFONT lf{};
    // A negative height asks for the character height in pixels, not the cell height with its
    // internal leading.
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    bold.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&bold);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT tr{cap.left + 3, cap.top, textRight, cap.bottom};
    dc.DrawText(CString(w.text), &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(old);
}

} // namespace

// Returns true only after filling. An unknown DC or window, or a class without a brush, gives
// false and leaves the pixels alone.
bool eraseBackground(HWND hwnd, HDC hdc) {
    CDC* dc = ionwright::dcFromHandle(hdc);
    auto w = findWindow(hwnd);
    if (!dc || !w)
        return false;
    HBRUSH brush = nullptr;
    // This is the dialog class. The window is sent the colour message itself, so its own procedure
    // can choose the brush; a null answer falls through to the class brush.
    if (equalNoCase(w->cls->name, "#32770"))
        brush = reinterpret_cast<HBRUSH>(SendMessage(
            hwnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    if (!brush)
        brush = w->cls->background;
    CBrush* b = brushOf(brush);
    if (!b)
        return false;
    // Filling the clip box is enough to cover whatever part is being repainted, without computing
    // the client size.
    CRect box;
    dc->GetClipBox(&box);
    dc->FillRect(&box, b);
    return true;
}

// Sets the text and background colours on the DC as a side effect and returns the matching brush.
// Without a DC it still returns the brush. Edits and list boxes use the window colours, other
// controls the button face.
HBRUSH defaultControlColor(UINT message, HDC hdc) {
    CDC* dc = ionwright::dcFromHandle(hdc);
    bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    if (dc) {
        dc->SetTextColor(GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        dc->SetBkColor(GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    if (message == WM_CTLCOLORSCROLLBAR)
        return GetSysColorBrush(COLOR_SCROLLBAR);
    return GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
}

HBRUSH controlColor(HWND control, UINT message, HDC hdc) {
    HWND parent = GetParent(control);
    HBRUSH b = nullptr;
    // GetParent also returns the owner of a popup, so WS_CHILD is checked to keep the message from
    // going to a window that merely owns this one.
    if (parent && (GetWindowLong(control, GWL_STYLE) & WS_CHILD))
        b = reinterpret_cast<HBRUSH>(SendMessage(parent, message, reinterpret_cast<WPARAM>(hdc),
                                                 reinterpret_cast<LPARAM>(control)));
    if (!b)
        b = defaultControlColor(message, hdc);
    return b;
}

void drawFrame(CDC& dc, const RECT& r, COLORREF colour) {
    CBrush b(colour);
    dc.FrameRect(&r, &b);
}

// Takes r by value, so shrinking it for the default button's outer line does not reach the caller.
// The flat flag matters only while pressed: it replaces the sunken edge by a single shadow line,
// as a default button also does.
void drawPushFace(CDC& dc, RECT r, bool pushed, bool isDefault, bool flat) {
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    if (isDefault) {
        drawFrame(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (pushed) {
        if (isDefault || flat)
            drawFrame(dc, r, GetSysColor(COLOR_BTNSHADOW));
        else
            dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
    } else {
        dc.DrawEdge(&r, EDGE_RAISED, BF_RECT);
    }
}

// Directions are 0 up, 1 down, 2 left and anything else right. For direction 0 with cy = 10 the
// rows 8, 9, 10 and 11 are 1, 3, 5 and 7 pixels wide.
void drawArrow(CDC& dc, int cx, int cy, int direction, bool enabled) {
    // Four rows from the point outwards.
    auto draw = [&](int ox, int oy, COLORREF c) {
        for (int i = 0; i < 4; ++i) {
            int half = i; // the row i away from the point spans 2 * i + 1 pixels
            switch (direction) {
            case 0:
                dc.FillSolidRect(cx - half + ox, cy - 2 + i + oy, 2 * half + 1, 1, c);
                break;
            case 1:
                dc.FillSolidRect(cx - half + ox, cy + 1 - i + oy, 2 * half + 1, 1, c);
                break;
            case 2:
                dc.FillSolidRect(cx - 2 + i + ox, cy - half + oy, 1, 2 * half + 1, c);
                break;
            default:
                dc.FillSolidRect(cx + 1 - i + ox, cy - half + oy, 1, 2 * half + 1, c);
                break;
            }
        }
    };
    // A disabled arrow looks etched: the highlight copy, shifted one pixel down and right, must
    // come first so that the grey arrow covers all but its rim.
    if (!enabled)
        draw(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(0, 0, enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
}

// Draws track, arrow buttons, then thumb. The values of s.pressed are 1 and 2 for the first and
// second arrow, 3 and 4 for the track before and after the thumb, and 5 for a thumb being dragged.
void paintScrollBarOn(CDC& dc, RECT bar, bool vertical, const ScrollBarLook& s, bool enabled) {
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int across = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // On a short bar the arrows share the length: 20 long and 16 across gives two arrows of 10 and
    // no track.
    int arrow = std::min(across, length / 2);
    // Maps a stretch along the bar to a rectangle, so the rest of the code need not care about
    // orientation.
    auto part = [&](int a, int b) {
        return vertical ? RECT{bar.left, bar.top + a, bar.right, bar.top + b}
                        : RECT{bar.left + a, bar.top, bar.left + b, bar.bottom};
    };
    // The track: the classic light checkerboard of face and highlight.
    RECT track = part(arrow, length - arrow);
    dc.FillSolidRect(&track, GetSysColor(COLOR_3DLIGHT));
    // The start offset lights exactly the pixels whose x + y is even, so the pattern depends on DC
    // coordinates and not on where the track begins.
    for (int y = track.top; y < track.bottom; ++y)
        for (int x = track.left + ((y + track.left) & 1); x < track.right; x += 2)
            dc.SetPixel(x, y, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT a1 = part(0, arrow), a2 = part(length - arrow, length);
    bool e1 = enabled && !(s.arrows & ESB_DISABLE_LEFT),
         e2 = enabled && !(s.arrows & ESB_DISABLE_RIGHT);
    drawPushFace(dc, a1, s.pressed == 1, false, true);
    drawPushFace(dc, a2, s.pressed == 2, false, true);
    drawArrow(dc, (a1.left + a1.right) / 2 + (s.pressed == 1),
              (a1.top + a1.bottom) / 2 + (s.pressed == 1), vertical ? 0 : 2, e1);
    drawArrow(dc, (a2.left + a2.right) / 2 + (s.pressed == 2),
              (a2.top + a2.bottom) / 2 + (s.pressed == 2), vertical ? 1 : 3, e2);
    int trackLen = length - 2 * arrow;
    int range = s.si.nMax - s.si.nMin + 1;
    // There is no thumb when the bar is disabled, the track cannot hold the minimum of 8 pixels,
    // the range is empty, or one page shows everything.
    if (!enabled || trackLen < 8 || range <= 0 || (s.si.nPage && int(s.si.nPage) >= range))
        return;
    // For a bar 200 long and 16 across, range 0 to 99 and page 10, the track is 168 and the thumb
    // 168 * 10 / 100 = 16. The 64-bit product keeps large ranges from overflowing.
    int thumbLen = s.si.nPage ? std::max(8, int(int64_t(trackLen) * int(s.si.nPage) / range))
                              : std::min(across, trackLen);
    // The last position still shows a full page: 99 - 9 = 90 in that example. Position 45 then
    // starts the thumb at 16 + 152 * 45 / 90 = 92. With no page, the maximum itself is reachable.
    int maxPos = s.si.nMax - std::max<int>(int(s.si.nPage) - 1, 0);
    // At least 1, since minimum and last position can be equal and span is a divisor.
    int span = std::max(1, maxPos - s.si.nMin);
    int pos = s.pressed == 5 ? s.dragPos : s.si.nPos;
    int start = arrow + int(int64_t(trackLen - thumbLen) * (pos - s.si.nMin) / span);
    RECT thumb = part(start, start + thumbLen);
    if (s.pressed == 3) {
        RECT p = part(arrow, start);
        dc.FillSolidRect(&p, GetSysColor(COLOR_3DDKSHADOW));
    } else if (s.pressed == 4) {
        RECT p = part(start + thumbLen, length - arrow);
        dc.FillSolidRect(&p, GetSysColor(COLOR_3DDKSHADOW));
    }
    drawPushFace(dc, thumb, false, false);
}

void paintNonClient(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    DWORD style, ex;
    RECT in;
    int width, height;
    {
        // Only the copy is made under the lock; beginSurfacePaint takes the same lock on its own
        // while it sets up the DC.
        std::lock_guard lock(windowLock());
        style = w->style;
        ex = w->exStyle;
        in = nonClientInsets(style, ex);
        width = w->rect.right - w->rect.left;
        height = w->rect.bottom - w->rect.top;
    }
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0)
        return;
    HDC h = beginSurfacePaint(*w, {}, true);
    CDC* dc = ionwright::dcFromHandle(h);
    if (!dc)
        return;
    // Everything outside the client area.
    dc->ExcludeClipRect(in.left, in.top, width - in.right, height - in.bottom);
    RECT r{0, 0, width, height};
    if (style & WS_THICKFRAME) {
        dc->DrawEdge(&r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // This fills the whole inside of the frame; the client area survives because it was cut
        // out of the clip above.
        dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        InflateRect(&r, -2, -2);
    } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
        dc->DrawEdge(&r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
    } else if (style & WS_BORDER) {
        CBrush frame(GetSysColor(COLOR_WINDOWFRAME));
        dc->FrameRect(&r, &frame);
        InflateRect(&r, -1, -1);
    }
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present; a plain
    // non-zero test would give every bordered window a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        drawCaption(*dc, *w, in, width, GetActiveWindow() == hwnd || !(style & WS_VISIBLE));
        r.top += (ex & WS_EX_TOOLWINDOW) ? 15 : 18;
    }
    if (ex & WS_EX_CLIENTEDGE)
        dc->DrawEdge(&r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (ex & WS_EX_STATICEDGE)
        dc->DrawEdge(&r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    // The window's own scroll bars.
    bool hs = style & WS_HSCROLL, vs = style & WS_VSCROLL;
    auto drawBar = [&](RECT bar, bool vertical, const SCROLLINFO& si) {
        ScrollBarLook look;
        look.si = si;
        paintScrollBarOn(*dc, bar, vertical, look, !(style & WS_DISABLED));
    };
    // By now r lies inside border, caption and edge. When both bars exist, each stops 16 pixels
    // short, and the corner left between them is filled with the face colour.
    if (vs)
        drawBar(RECT{r.right - 16, r.top, r.right, r.bottom - (hs ? 16 : 0)}, true, w->vscroll);
    if (hs)
        drawBar(RECT{r.left, r.bottom - 16, r.right - (vs ? 16 : 0), r.bottom}, false, w->hscroll);
    if (hs && vs)
        dc->FillSolidRect(r.right - 16, r.bottom - 16, 16, 16, GetSysColor(COLOR_BTNFACE));
    // Frees the DC and reports the painted area to the display, so it has to follow every
    // successful beginSurfacePaint.
    endSurfacePaint(h);
}

// The DC is shared, so the window's font is selected between SaveDC and RestoreDC and does not
// leak into the next measurement.
SIZE measureText(HWND hwnd, const std::string& text) {
    CDC& dc = ionwright::screenMeasureDC();
    int saved = dc.SaveDC();
    selectWindowFont(hwnd, dc);
    CSize s = dc.GetTextExtent(text.c_str(), int(text.size()));
    dc.RestoreDC(saved);
    return s;
}

int fontHeight(HWND hwnd) {
    CDC& dc = ionwright::screenMeasureDC();
    int saved = dc.SaveDC();
    selectWindowFont(hwnd, dc);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.RestoreDC(saved);
    return int(tm.tmHeight);
}

} // namespace ionwright::detail
