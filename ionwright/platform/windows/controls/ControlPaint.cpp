// How the standard controls look: the classic grey 3-D style.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>
#include <ionwright/platform/windows/core/detail/Paint.h>
#include <ionwright/platform/windows/core/detail/Surface.h>

#include <algorithm>

namespace ionwright::detail {
// Paints the standard controls on a device context handed in by the caller. A typical painter
// looks up the window, reads its style and control state, calls controlColor so that text colour
// and background can be chosen, and then draws from back to front. The small helpers in the
// unnamed namespace draw the faces, arrows, check marks and text that several controls have in
// common. The painters read control state and do not change it, so what they show depends on the
// state being up to date before they run.
std::string toolTipText(HWND hwnd);

namespace {

COLORREF sys(int i) {
    return GetSysColor(i);
}

CDC& dcOf(HDC h) {
    return *CDC::FromHandle(h);
}

void fillWith(CDC& dc, const RECT& r, HBRUSH brush) {
    if (CBrush* b = CBrush::FromHandle(brush))
        dc.FillRect(&r, b);
}

// Text of a disabled control: embossed, as the classic look draws it.
void drawText(CDC& dc, const std::string& text, RECT r, UINT format, bool enabled) {
    dc.SetBkMode(TRANSPARENT);
    CString t(text);
    if (enabled) {
        dc.DrawText(t, &r, format);
        return;
    }
    // The light copy is drawn first and the grey one over it; the caller's text colour is put back
    // afterwards.
    COLORREF old = dc.SetTextColor(sys(COLOR_BTNHIGHLIGHT));
    RECT shifted = r;
    OffsetRect(&shifted, 1, 1);
    dc.DrawText(t, &shifted, format);
    dc.SetTextColor(sys(COLOR_GRAYTEXT));
    dc.DrawText(t, &r, format);
    dc.SetTextColor(old);
}

void frame(CDC& dc, const RECT& r, COLORREF c) {
    CBrush b(c);
    dc.FrameRect(&r, &b);
}

// A default button gives up its outer pixel to a dark frame, and the edge is drawn inside it. The
// flat flag matters only while pushed, when a single shadow line replaces the sunken edge.
void pushFace(CDC& dc, RECT r, bool pushed, bool isDefault, bool flat = false) {
    dc.FillSolidRect(&r, sys(COLOR_BTNFACE));
    if (isDefault) {
        frame(dc, r, sys(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (pushed) {
        if (isDefault || flat)
            frame(dc, r, sys(COLOR_BTNSHADOW));
        else
            dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
    } else {
        dc.DrawEdge(&r, EDGE_RAISED, BF_RECT);
    }
}

void triangle(CDC& dc, int cx, int cy, int dir, bool enabled) {
    // dir: 0 up, 1 down, 2 left, 3 right; four rows from the point outwards.
    auto draw = [&](int ox, int oy, COLORREF c) {
        for (int i = 0; i < 4; ++i) {
            int half = i; // the row i away from the point spans 2 * i + 1 pixels
            switch (dir) {
            case 0:
                // The point is at cy - 2 and the widest row, 7 pixels, at cy + 1. The down arrow
                // uses the same four rows in reverse, so both fill the same height.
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
    // The highlight copy goes under the grey arrow, giving the same embossed look as disabled
    // text.
    if (!enabled)
        draw(1, 1, sys(COLOR_BTNHIGHLIGHT));
    draw(0, 0, enabled ? sys(COLOR_BTNTEXT) : sys(COLOR_GRAYTEXT));
}

UINT buttonTextFormat(DWORD style) {
    UINT f = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it also serves as the mask. With neither bit
    // set no horizontal flag is added, and the caller picks the default.
    switch (style & BS_CENTER) {
    case BS_LEFT:
        f |= DT_LEFT;
        break;
    case BS_RIGHT:
        f |= DT_RIGHT;
        break;
    case BS_CENTER:
        f |= DT_CENTER;
        break;
    default:
        break;
    }
    switch (style & BS_VCENTER) {
    case BS_TOP:
        f |= DT_TOP;
        break;
    case BS_BOTTOM:
        f |= DT_BOTTOM;
        break;
    // Both vertical bits or neither of them mean centred.
    default:
        f |= DT_VCENTER;
        break;
    }
    return f;
}

void checkMark(CDC& dc, const RECT& box, COLORREF c) {
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc.SelectObject(&pen);
    // For a box at 0,0 the first stroke runs from 3,5 down to 5,7 and up towards 10,2. Two more
    // copies, each a pixel lower, make it three pixels thick.
    int x = box.left + 3, y = box.top + 5;
    for (int k = 0; k < 3; ++k) {
        dc.MoveTo(x, y + k);
        dc.LineTo(x + 2, y + 2 + k);
        dc.LineTo(x + 7, y - 3 + k);
    }
    // The old pen goes back before the local one is destroyed, as a GDI object must not be deleted
    // while it is selected.
    dc.SelectObject(old);
}

void radioCircle(CDC& dc, const RECT& b, bool checked, bool enabled) {
    // Draws one ring as two arcs that meet at the top right and bottom left corners. Arcs run
    // counterclockwise by default, so the first covers the upper left half in tl and the second
    // the lower right half in br.
    auto arc = [&](int inset, COLORREF tl, COLORREF br) {
        CPen p1(PS_SOLID, 1, tl), p2(PS_SOLID, 1, br);
        CBrush* hollow = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
        CPen* old = dc.SelectObject(&p1);
        int l = b.left + inset, t = b.top + inset, r = b.right - inset, bt = b.bottom - inset;
        dc.Arc(l, t, r, bt, r, t, l, bt);
        dc.SelectObject(&p2);
        dc.Arc(l, t, r, bt, l, bt, r, t);
        dc.SelectObject(old);
        dc.SelectObject(hollow);
    };
    CBrush fill(enabled ? sys(COLOR_WINDOW) : sys(COLOR_BTNFACE));
    // The null pen keeps Ellipse from drawing an outline; the two rings are drawn separately over
    // the fill.
    CPen none(PS_NULL, 0, 0);
    CPen* op = dc.SelectObject(&none);
    CBrush* ob = dc.SelectObject(&fill);
    dc.Ellipse(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
    dc.SelectObject(ob);
    dc.SelectObject(op);
    arc(0, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT));
    arc(1, sys(COLOR_3DDKSHADOW), sys(COLOR_3DLIGHT));
    if (checked) {
        CBrush dot(enabled ? sys(COLOR_WINDOWTEXT) : sys(COLOR_GRAYTEXT));
        CPen dp(PS_NULL, 0, 0);
        CPen* o1 = dc.SelectObject(&dp);
        CBrush* o2 = dc.SelectObject(&dot);
        // For a 12 pixel box at 0,0 the centre is 6,6 and the dot's bounds run from 4 to 9 both
        // ways.
        int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        dc.Ellipse(cx - 2, cy - 2, cx + 3, cy + 3);
        dc.SelectObject(o2);
        dc.SelectObject(o1);
    }
}

} // namespace

// Decides which push button wears the dark frame. A focused push button takes it, and a
// BS_DEFPUSHBUTTON gets it back when focus is on something else. With focus on an edit the default
// button is framed; with focus on a sibling Cancel button only Cancel is.
bool drawsAsDefault(HWND button) {
    DWORD style = styleOf(button);
    UINT type = style & BS_TYPEMASK;
    HWND focus = GetFocus();
    HWND parent = GetParent(button);
    // The focus window is asked by message what it is, so a control of another class counts if it
    // answers as a push button. It must have the same parent, so focus in another dialog does not
    // take the frame away.
    bool focusIsPush =
        focus && GetParent(focus) == parent &&
        (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    if (focus == button && focusIsPush)
        return true;
    return type == BS_DEFPUSHBUTTON && !focusIsPush;
}

// Covers each button type in three routes: push faces and owner drawing, group boxes, and check
// boxes or radio buttons with a label. The first two return early.
void paintButton(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = controlState<ButtonState>(*w);
    RECT r = clientOf(hwnd);
    DWORD style = styleOf(hwnd);
    UINT type = style & BS_TYPEMASK;
    bool enabled = !(style & WS_DISABLED);
    bool focus = hasFocus(hwnd);
    std::string text = windowText(*w);
    bool pushLike = (style & BS_PUSHLIKE) && type != BS_GROUPBOX;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ||
        type == BS_USERBUTTON || type == BS_OWNERDRAW || pushLike) {
        if (type == BS_OWNERDRAW) {
            // The state field adds 1 for pushed, 0x10 for focus and 4 for disabled, so a pushed,
            // focused, enabled button sends 0x11. The parent draws the whole button, including any
            // focus mark, as nothing is drawn here afterwards.
            DRAWITEMSTRUCT di{4 /*ODT_BUTTON*/,
                              UINT(w->id),
                              0,
                              1 /*ODA_DRAWENTIRE*/,
                              UINT((s.pushed ? 1 : 0) | (focus ? 0x10 : 0) | (enabled ? 0 : 4)),
                              hwnd,
                              hdc,
                              r,
                              0};
            SendMessage(GetParent(hwnd), WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&di));
            return;
        }
        // A push-like check box or radio button stays down while checked. The indeterminate state
        // alone does not hold it down.
        bool pushed = s.pushed || (pushLike && s.check == BST_CHECKED);
        bool def = !pushLike && drawsAsDefault(hwnd);
        // The returned brush is not used, since pushFace fills the face itself. The text colour is
        // set after this call, so COLOR_BTNTEXT wins over any colour chosen during it.
        controlColor(hwnd, WM_CTLCOLORBTN, hdc);
        pushFace(dc, r, pushed, def);
        RECT tr = r;
        InflateRect(&tr, -4, -3);
        // The label moves with the pressed face.
        if (pushed)
            OffsetRect(&tr, 1, 1);
        dc.SetTextColor(sys(COLOR_BTNTEXT));
        // Push buttons centre their label unless the style names a side, so BS_CENTER is added
        // only when both of its bits are clear.
        drawText(dc, text, tr, buttonTextFormat(style | (style & BS_CENTER ? 0 : BS_CENTER)),
                 enabled);
        if (focus) {
            RECT fr = r;
            // One pixel further in for a default button, to make up for its dark frame.
            InflateRect(&fr, def ? -4 : -3, def ? -4 : -3);
            dc.DrawFocusRect(&fr);
        }
        return;
    }
    HBRUSH bg = controlColor(hwnd, WM_CTLCOLORSTATIC, hdc);
    if (type == BS_GROUPBOX) {
        CSize ext = dc.GetTextExtent(CString(text));
        int th = std::max<int>(ext.cy, fontHeight(hwnd));
        // The box starts halfway down the caption, so its top line runs through the middle of the
        // text: a caption 16 high puts the line at 8.
        RECT box{r.left, r.top + th / 2, r.right, r.bottom};
        dc.DrawEdge(&box, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            // Wide enough for two pixels of background on each side of the text. A 50 pixel
            // caption clears 8 to 62 and is drawn from 10 to 60. The etched box must already be
            // there, because this fill cuts the gap in its line.
            RECT tr{r.left + 8, r.top, std::min<LONG>(r.left + 8 + ext.cx + 4, r.right - 2),
                    r.top + th};
            fillWith(dc, tr, bg);
            InflateRect(&tr, -2, 0);
            drawText(dc, text, tr, DT_LEFT | DT_SINGLELINE | DT_TOP, enabled);
        }
        return;
    }
    fillWith(dc, r, bg);
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    const int box = radio ? 12 : 13;
    bool leftText = style & BS_LEFTTEXT;
    // Centres the mark vertically: a 13 pixel box in a 21 pixel control starts at 4.
    int by = (r.top + r.bottom - box) / 2;
    RECT b = leftText ? RECT{r.right - box, by, r.right, by + box}
                      : RECT{r.left, by, r.left + box, by + box};
    if (radio) {
        radioCircle(dc, b, s.check == BST_CHECKED, enabled);
    } else {
        RECT e = b;
        // The inside turns grey when indeterminate, disabled or held down, so pressing shows
        // before the check state changes.
        dc.FillSolidRect(&e, s.check == BST_INDETERMINATE || !enabled || s.pushed
                                 ? sys(COLOR_BTNFACE)
                                 : sys(COLOR_WINDOW));
        dc.DrawEdge(&e, EDGE_SUNKEN, BF_RECT);
        if (s.check != BST_UNCHECKED)
            checkMark(dc, b,
                      s.check == BST_INDETERMINATE || !enabled ? sys(COLOR_GRAYTEXT)
                                                               : sys(COLOR_WINDOWTEXT));
    }
    RECT tr = leftText ? RECT{r.left, r.top, b.left - 4, r.bottom}
                       : RECT{b.right + 4, r.top, r.right, r.bottom};
    UINT fmt = buttonTextFormat(style);
    // Without an alignment in the style the label sits against its mark, on whichever side that
    // is.
    if (!(style & BS_CENTER))
        fmt |= leftText ? DT_RIGHT : DT_LEFT;
    drawText(dc, text, tr, fmt, enabled);
    if (focus && !text.empty()) {
        // DT_CALCRECT draws nothing and only shrinks or grows calc to the text, so the focus
        // rectangle can hug the label. For a 20 pixel high label area and text 16 high it runs
        // from 1 to 19.
        RECT calc = tr;
        dc.DrawText(CString(text), &calc, fmt | DT_CALCRECT);
        int h = calc.bottom - calc.top;
        RECT fr{tr.left - 1, (tr.top + tr.bottom - h) / 2 - 1, std::min(calc.right, tr.right) + 1,
                (tr.top + tr.bottom + h) / 2 + 1};
        dc.DrawFocusRect(&fr);
    }
}

// Multi-line text is drawn one character at a time so that caret and selection can be found on the
// way. Single-line text is drawn as three runs: before, inside and after the selection.
void paintEdit(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = editState(*w);
    DWORD style = styleOf(hwnd);
    bool enabled = !(style & WS_DISABLED);
    bool readOnly = style & ES_READONLY;
    // Read-only and disabled edits ask for their colours as a static does.
    HBRUSH bg =
        controlColor(hwnd, (readOnly || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, hdc);
    RECT r = clientOf(hwnd);
    fillWith(dc, r, bg);
    if (!enabled)
        dc.SetTextColor(sys(COLOR_GRAYTEXT));
    // Saved after the colour request and the disabled colour, because segment switches to the
    // highlight colour and must return to this one.
    COLORREF text = dc.GetTextColor();
    std::string t = windowText(*w);
    // One mask character replaces each byte, so caret, selection and scroll positions still fit
    // the masked text.
    if (s.password)
        t.assign(t.size(), s.password);
    bool focus = hasFocus(hwnd);
    bool showSel = (focus || (style & ES_NOHIDESEL)) && s.start() != s.end();
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    int lh = int(tm.tmHeight);
    dc.SetBkMode(TRANSPARENT);
    // Draws one run and returns its width, so that callers can chain runs from left to right. An
    // empty run has no width and leaves the next one in place.
    auto segment = [&](int x, int y, const std::string& part, bool selected) {
        CSize ext = dc.GetTextExtent(part.c_str(), int(part.size()));
        if (selected) {
            dc.FillSolidRect(x, y, ext.cx, lh, sys(COLOR_HIGHLIGHT));
            dc.SetTextColor(sys(COLOR_HIGHLIGHTTEXT));
        } else {
            dc.SetTextColor(text);
        }
        dc.TextOut(x, y, part.c_str(), int(part.size()));
        return int(ext.cx);
    };
    if (style & ES_MULTILINE) {
        int y = 1;
        size_t start = 0;
        int caretX = -1, caretY = 0;
        for (;;) {
            // start stays an offset into the whole text, so idx compares directly with the caret
            // and selection. In "ab\r\ncd" the second line starts at 4, and caret 5 falls between
            // c and d.
            size_t e = t.find('\n', start);
            std::string line =
                t.substr(start, e == std::string::npos ? std::string::npos : e - start);
            // The carriage return is dropped from the drawn line only; start still counts it.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            int x = 2;
            // Runs one step past the last character so that a caret at the end of a line, or on an
            // empty line, is found.
            for (size_t i = 0; i <= line.size(); ++i) {
                int idx = int(start + i);
                if (idx == s.caret) {
                    caretX = x;
                    caretY = y;
                }
                if (i == line.size())
                    break;
                x += segment(x, y, line.substr(i, 1), showSel && idx >= s.start() && idx < s.end());
            }
            // Tested after the line is drawn, so text ending in a newline still gets a last empty
            // line for the caret.
            if (e == std::string::npos)
                break;
            start = e + 1;
            y += lh;
        }
        if (focus && caretX >= 0)
            dc.FillSolidRect(caretX, caretY, 1, lh, sys(COLOR_WINDOWTEXT));
        return;
    }
    int y = std::max(0, (int(r.bottom) - lh) / 2);
    // scroll is the number of characters hidden on the left. The limit matters because substr
    // throws when its start is past the end.
    std::string shown = t.substr(std::min<size_t>(size_t(s.scroll), t.size()));
    int width = dc.GetTextExtent(shown.c_str(), int(shown.size())).cx;
    int x = 2;
    // The lower limit of 2 makes text wider than the control start at the left margin instead of
    // outside it.
    if (style & ES_CENTER)
        x = std::max(2, (int(r.right) - width) / 2);
    else if (style & ES_RIGHT)
        x = std::max(2, int(r.right) - 2 - width);
    // Moves the selection into positions within shown: with scroll 3, a selection from 1 to 6
    // becomes 0 to 3, and one wholly hidden on the left becomes empty.
    int a = std::clamp(s.start() - s.scroll, 0, int(shown.size()));
    int b = std::clamp(s.end() - s.scroll, 0, int(shown.size()));
    if (!showSel)
        a = b = 0;
    int cx = x;
    cx += segment(cx, y, shown.substr(0, size_t(a)), false);
    cx += segment(cx, y, shown.substr(size_t(a), size_t(b - a)), true);
    segment(cx, y, shown.substr(size_t(b)), false);
    if (focus && enabled) {
        // The caret is placed by measuring the text before it, starting from the aligned x. One
        // scrolled out on the left is drawn at the start.
        int caret = std::clamp(s.caret - s.scroll, 0, int(shown.size()));
        int px = x + dc.GetTextExtent(shown.c_str(), caret).cx;
        dc.FillSolidRect(px, y, 1, lh, sys(COLOR_WINDOWTEXT));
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
    // Rectangles, frames and etched lines are finished here and return; only the text types go on
    // below.
    switch (type) {
    case SS_BLACKRECT:
        dc.FillSolidRect(&r, sys(COLOR_WINDOWFRAME));
        return;
    case SS_GRAYRECT:
        dc.FillSolidRect(&r, sys(COLOR_BTNSHADOW));
        return;
    case SS_WHITERECT:
        dc.FillSolidRect(&r, sys(COLOR_BTNHIGHLIGHT));
        return;
    case SS_BLACKFRAME:
        frame(dc, r, sys(COLOR_WINDOWFRAME));
        return;
    case SS_GRAYFRAME:
        frame(dc, r, sys(COLOR_BTNSHADOW));
        return;
    case SS_WHITEFRAME:
        frame(dc, r, sys(COLOR_BTNHIGHLIGHT));
        return;
    case SS_ETCHEDHORZ: {
        // Only a strip two pixels high is passed, so the line lies along the top whatever the
        // control's height.
        RECT e{r.left, r.top, r.right, r.top + 2};
        dc.DrawEdge(&e, EDGE_ETCHED, BF_TOP);
        return;
    }
    case SS_ETCHEDVERT: {
        RECT e{r.left, r.top, r.left + 2, r.bottom};
        dc.DrawEdge(&e, EDGE_ETCHED, BF_LEFT);
        return;
    }
    case SS_ETCHEDFRAME:
        dc.DrawEdge(&r, EDGE_ETCHED, BF_RECT);
        return;
    // These types get their background only, and their text is not drawn.
    case SS_ICON:
    case SS_BITMAP:
    case SS_OWNERDRAW:
        fillWith(dc, r, bg);
        return;
    default:
        break;
    }
    fillWith(dc, r, bg);
    UINT fmt = DT_EXPANDTABS;
    switch (type) {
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
    // DT_VCENTER works only with DT_SINGLELINE, so word breaking is taken out again here.
    if (style & SS_CENTERIMAGE)
        fmt = (fmt & ~DT_WORDBREAK) | DT_VCENTER | DT_SINGLELINE;
    if (style & SS_ENDELLIPSIS)
        fmt |= DT_END_ELLIPSIS;
    drawText(dc, windowText(*w), r, fmt, enabled);
    // Drawn last so that the background and text cannot cover the edge.
    if (style & SS_SUNKEN)
        dc.DrawEdge(&r, BDR_SUNKENOUTER, BF_RECT);
}

void paintComboBox(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = comboState(*w);
    DWORD style = styleOf(hwnd);
    bool enabled = !(style & WS_DISABLED);
    RECT r = clientOf(hwnd);
    HBRUSH bg = controlColor(hwnd, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, hdc);
    RECT field = r;
    fillWith(dc, field, bg);
    // BF_ADJUST shrinks field to the inside of the edge; the arrow button and the text are both
    // placed from that smaller rectangle.
    dc.DrawEdge(&field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RECT arrow{field.right - 16, field.top, field.right, field.bottom};
    pushFace(dc, arrow, s.dropped, false, true);
    // The arrow moves one pixel down and right while the list is open, to match the pressed face.
    triangle(dc, (arrow.left + arrow.right) / 2 + (s.dropped ? 1 : 0),
             (arrow.top + arrow.bottom) / 2 + (s.dropped ? 1 : 0), 1, enabled);
    if (s.edit)
        return; // the edit draws the text
    RECT tr{field.left + 1, field.top + 1, arrow.left - 1, field.bottom - 1};
    // With no valid selection the field is drawn with empty text.
    std::string text = s.list.valid(s.cur) ? s.list.items[size_t(s.cur)].text : std::string();
    // The field loses its highlight while the list is dropped, since the list then shows the hot
    // row.
    bool focus = hasFocus(hwnd) && !s.dropped;
    if (focus) {
        dc.FillSolidRect(&tr, sys(COLOR_HIGHLIGHT));
        dc.SetTextColor(sys(COLOR_HIGHLIGHTTEXT));
    }
    RECT text_r = tr;
    text_r.left += 2;
    drawText(dc, text, text_r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
    if (focus)
        dc.DrawFocusRect(&tr);
}

// Serves both the list box and the list that a combo box drops. The first half gathers rows,
// scroll position, marked row and row height from whichever owns them; the drawing below is then
// the same for both.
void paintListBox(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    RECT r = clientOf(hwnd);
    const ListItems* items;
    int top, hot, ih;
    bool multiSel = false;
    bool focus = hasFocus(hwnd);
    HWND colorFrom = hwnd;
    if (equalNoCase(w->cls->name, "ComboLBox")) {
        // The dropped list keeps its combo's handle in userData. Rows, font, colours and the
        // disabled state all come from the combo, and nothing is drawn once the combo can't be
        // found.
        HWND combo = reinterpret_cast<HWND>(w->userData);
        auto cw = findWindow(combo);
        if (!cw)
            return;
        auto& cs = comboState(*cw);
        items = &cs.list;
        top = cs.top;
        hot = cs.hot;
        // A stored height of 0 means none was set, so it is worked out from the combo.
        ih = cs.itemHeight ? cs.itemHeight : comboItemHeight(combo);
        selectWindowFont(combo, dc);
        colorFrom = combo;
        focus = false;
    } else {
        auto& ls = listBoxState(*w);
        items = &ls.list;
        top = ls.top;
        hot = ls.cur;
        ih = listItemHeight(hwnd, ls);
        multiSel = (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    }
    bool enabled = !(styleOf(colorFrom) & WS_DISABLED);
    HBRUSH bg = controlColor(colorFrom, WM_CTLCOLORLISTBOX, hdc);
    // Kept for plain rows, as highlighted rows change the text colour on the device context.
    COLORREF text = dc.GetTextColor();
    fillWith(dc, r, bg);
    for (int i = top; i < items->count(); ++i) {
        int y = (i - top) * ih;
        if (y >= r.bottom)
            break;
        RECT ir{r.left, y, r.right, y + ih};
        // With multiple selection each row carries its own mark, and hot then only says where the
        // focus rectangle goes.
        bool selected = multiSel ? items->items[size_t(i)].selected : i == hot;
        if (selected && enabled) {
            dc.FillSolidRect(&ir, sys(COLOR_HIGHLIGHT));
            dc.SetTextColor(sys(COLOR_HIGHLIGHTTEXT));
        } else {
            dc.SetTextColor(enabled ? text : sys(COLOR_GRAYTEXT));
        }
        RECT tr = ir;
        tr.left += 2;
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(CString(items->items[size_t(i)].text), &tr,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (focus && i == hot)
            dc.DrawFocusRect(&ir);
    }
}

// Draws a whole bar into any rectangle from a ScrollState, with no window needed. The values of
// pressed are used as 1 and 2 for the first and second arrow, 3 and 4 for the track before and
// after the thumb, and 5 for a thumb being dragged.
void paintScrollBarOn(CDC& dc, RECT bar, bool vertical, const ScrollState& s, bool enabled) {
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int across = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // Arrows are square while there is room. A bar 20 long and 16 across gets two arrows of 10 and
    // no track.
    int arrow = std::min(across, length / 2);
    // Turns two distances along the bar into a rectangle, so the layout below is written once for
    // both directions.
    auto part = [&](int a, int b) {
        return vertical ? RECT{bar.left, bar.top + a, bar.right, bar.top + b}
                        : RECT{bar.left + a, bar.top, bar.left + b, bar.bottom};
    };
    // The track: the classic light checkerboard of face and highlight.
    RECT track = part(arrow, length - arrow);
    dc.FillSolidRect(&track, sys(COLOR_3DLIGHT));
    // The first pixel of each row shifts by one from the row above, which makes the checkerboard.
    for (int y = track.top; y < track.bottom; ++y)
        for (int x = track.left + ((y + track.left) & 1); x < track.right; x += 2)
            dc.SetPixel(x, y, sys(COLOR_BTNHIGHLIGHT));
    RECT a1 = part(0, arrow), a2 = part(length - arrow, length);
    bool e1 = enabled && !(s.arrows & ESB_DISABLE_LEFT),
         e2 = enabled && !(s.arrows & ESB_DISABLE_RIGHT);
    pushFace(dc, a1, s.pressed == 1, false, true);
    pushFace(dc, a2, s.pressed == 2, false, true);
    triangle(dc, (a1.left + a1.right) / 2 + (s.pressed == 1),
             (a1.top + a1.bottom) / 2 + (s.pressed == 1), vertical ? 0 : 2, e1);
    triangle(dc, (a2.left + a2.right) / 2 + (s.pressed == 2),
             (a2.top + a2.bottom) / 2 + (s.pressed == 2), vertical ? 1 : 3, e2);
    int trackLen = length - 2 * arrow;
    int range = s.si.nMax - s.si.nMin + 1;
    // No thumb is drawn when the page covers the whole range or there is nothing to scroll.
    // Requiring 8 pixels of track also makes sure that the smallest proportional thumb fits.
    if (!enabled || trackLen < 8 || range <= 0 || (s.si.nPage && int(s.si.nPage) >= range))
        return;
    // The thumb takes the page's share of the track: 100 pixels, a range of 0 to 99 and a page of
    // 10 give 10 pixels. The product is formed in 64 bits because large ranges would overflow an
    // int.
    int thumbLen = s.si.nPage ? std::max(8, int(int64_t(trackLen) * int(s.si.nPage) / range))
                              : std::min(across, trackLen);
    // The last position that still shows a full page: 99 with a page of 10 gives 90. The span is
    // kept at 1 or more as it is divided by below.
    int maxPos = s.si.nMax - std::max<int>(int(s.si.nPage) - 1, 0);
    int span = std::max(1, maxPos - s.si.nMin);
    // During a drag the thumb follows dragPos, even where nPos has not been moved yet.
    int pos = s.pressed == 5 ? s.dragPos : s.si.nPos;
    // Scales the position over the free part of the track. With 90 pixels free and positions 0 to
    // 90, position 45 starts 45 pixels after the arrow.
    int start = arrow + int(int64_t(trackLen - thumbLen) * (pos - s.si.nMin) / span);
    RECT thumb = part(start, start + thumbLen);
    // The pressed stretch of track is darkened up to the thumb's edge, so it depends on start and
    // is drawn once that is known.
    if (s.pressed == 3) {
        RECT p = part(arrow, start);
        dc.FillSolidRect(&p, sys(COLOR_3DDKSHADOW));
    } else if (s.pressed == 4) {
        RECT p = part(start + thumbLen, length - arrow);
        dc.FillSolidRect(&p, sys(COLOR_3DDKSHADOW));
    }
    pushFace(dc, thumb, false, false);
}

void paintScrollBar(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    // The returned brush is not used, because arrows, track and thumb are filled with system
    // colours.
    controlColor(hwnd, WM_CTLCOLORSCROLLBAR, hdc);
    paintScrollBarOn(dc, clientOf(hwnd), (styleOf(hwnd) & SBS_VERT) != 0, scrollState(*w),
                     !(styleOf(hwnd) & WS_DISABLED));
}

void paintTabControl(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = tabState(*w);
    RECT r = clientOf(hwnd);
    fillWith(dc, r, controlColor(hwnd, WM_CTLCOLORDLG, hdc));
    int h = s.items.empty() ? 0 : tabRowHeight(hwnd, s);
    // The body begins below the row of tabs, with two pixels extra for the height a selected tab
    // gains. Without tabs it fills the whole control.
    RECT body{r.left, s.items.empty() ? r.top : r.top + 2 + h, r.right, r.bottom};
    dc.DrawEdge(&body, EDGE_RAISED, BF_RECT);
    bool enabled = !(styleOf(hwnd) & WS_DISABLED);
    dc.SetTextColor(sys(COLOR_BTNTEXT));
    auto tab = [&](int i, bool selected) {
        RECT t = tabItemRect(hwnd, s, i);
        // The selected tab grows two pixels to each side and upwards and one pixel down, so it
        // stands out from the row.
        if (selected) {
            t.left -= 2;
            t.right += 2;
            t.top -= 2;
            t.bottom += 1;
        }
        // The face goes in first, then light lines at the left and top and dark ones at the right.
        // The corner pixels are left out to round the shape, and no line is drawn along the
        // bottom.
        dc.FillSolidRect(t.left + 1, t.top + 1, t.right - t.left - 2, t.bottom - t.top - 1,
                         sys(COLOR_BTNFACE));
        dc.FillSolidRect(t.left, t.top + 2, 1, t.bottom - t.top - 2, sys(COLOR_BTNHIGHLIGHT));
        dc.SetPixel(t.left + 1, t.top + 1, sys(COLOR_BTNHIGHLIGHT));
        dc.FillSolidRect(t.left + 2, t.top, t.right - t.left - 4, 1, sys(COLOR_BTNHIGHLIGHT));
        dc.FillSolidRect(t.right - 2, t.top + 1, 1, t.bottom - t.top - 1, sys(COLOR_BTNSHADOW));
        dc.FillSolidRect(t.right - 1, t.top + 2, 1, t.bottom - t.top - 2, sys(COLOR_3DDKSHADOW));
        dc.SetPixel(t.right - 2, t.top + 1, sys(COLOR_3DDKSHADOW));
        RECT tr = t;
        if (selected)
            OffsetRect(&tr, 0, -1);
        drawText(dc, s.items[size_t(i)].text, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
        if (selected && hasFocus(hwnd)) {
            RECT fr = tr;
            InflateRect(&fr, -3, -3);
            dc.DrawFocusRect(&fr);
        }
    };
    // The other tabs are drawn first so that the enlarged selected one lies over its neighbours.
    // An index of -1 leaves them all unselected.
    for (int i = 0; i < int(s.items.size()); ++i)
        if (i != s.cur)
            tab(i, false);
    if (s.cur >= 0 && s.cur < int(s.items.size()))
        tab(s.cur, true);
}

void paintProgress(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = progressState(*w);
    RECT r = clientOf(hwnd);
    // COLORREF(-1) stands for no colour set, for the background here and for the bar below.
    dc.FillSolidRect(&r, s.back == COLORREF(-1) ? sys(COLOR_BTNFACE) : s.back);
    // Limits given in reverse order are swapped. Equal limits leave only the background, which
    // also avoids dividing by zero.
    int lo = std::min(s.lower, s.upper), hi = std::max(s.lower, s.upper);
    if (hi <= lo)
        return;
    bool vertical = styleOf(hwnd) & PBS_VERTICAL;
    RECT in = r;
    InflateRect(&in, -1, -1);
    int len = vertical ? in.bottom - in.top : in.right - in.left;
    // Filled length in pixels: 98 pixels, limits 0 and 100 and position 50 give 49. The product is
    // 64 bits wide to hold large ranges.
    int fill = int(int64_t(len) * (s.pos - lo) / (hi - lo));
    COLORREF bar = s.bar == COLORREF(-1) ? sys(COLOR_HIGHLIGHT) : s.bar;
    if (styleOf(hwnd) & PBS_SMOOTH) {
        if (vertical)
            dc.FillSolidRect(in.left, in.bottom - fill, in.right - in.left, fill, bar);
        else
            dc.FillSolidRect(in.left, in.top, fill, in.bottom - in.top, bar);
        return;
    }
    int across = vertical ? in.right - in.left : in.bottom - in.top;
    // A block is two thirds as long as the bar is thick, and at least 2 pixels: a thickness of 18
    // gives 12.
    int chunk = std::max(2, across * 2 / 3);
    // A block is drawn whole once its start lies inside the fill. With blocks of 12, gaps of 2 and
    // a fill of 49 they start at 0, 14, 28 and 42, and the last reaches 54. Only the end of the
    // bar cuts a block short.
    for (int at = 0; at < fill; at += chunk + 2) {
        int n = std::min(chunk, len - at);
        if (n <= 0)
            break;
        // A vertical bar grows from the bottom, so distances are taken away from in.bottom.
        if (vertical)
            dc.FillSolidRect(in.left, in.bottom - at - n, in.right - in.left, n, bar);
        else
            dc.FillSolidRect(in.left + at, in.top, n, in.bottom - in.top, bar);
    }
}

void paintStatusBar(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    auto& s = statusState(*w);
    RECT r = clientOf(hwnd);
    dc.FillSolidRect(&r, sys(COLOR_BTNFACE));
    dc.SetTextColor(sys(COLOR_BTNTEXT));
    // edges decides the number of parts; types and texts are read with the same index, so they
    // must be at least as long.
    for (int i = 0; i < int(s.edges.size()); ++i) {
        RECT p = statusPartRect(hwnd, s, i);
        // A part has no edge with SBT_NOBORDERS, a raised one with SBT_POPOUT, and is sunken
        // otherwise.
        if (!(s.types[size_t(i)] & SBT_NOBORDERS))
            dc.DrawEdge(&p, (s.types[size_t(i)] & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER,
                        BF_RECT);
        RECT tr = p;
        InflateRect(&tr, -3, -1);
        drawText(dc, s.texts[size_t(i)], tr,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, true);
    }
}

// The text comes from toolTipText instead of the window's own text, and the colours are the
// system's tooltip pair, with no colour request made.
void paintToolTip(HWND hwnd, HDC hdc) {
    CDC& dc = dcOf(hdc);
    RECT r = clientOf(hwnd);
    dc.FillSolidRect(&r, sys(COLOR_INFOBK));
    dc.SetTextColor(sys(COLOR_INFOTEXT));
    RECT tr = r;
    InflateRect(&tr, -3, -1);
    drawText(dc, toolTipText(hwnd), tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true);
}

// Draws a plain grey box with the window's text in the middle, so that the control's place and
// text can still be seen.
void paintMissingClass(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    CDC& dc = dcOf(hdc);
    RECT r = clientOf(hwnd);
    fillWith(dc, r, controlColor(hwnd, WM_CTLCOLORSTATIC, hdc));
    frame(dc, r, sys(COLOR_BTNSHADOW));
    // Set after the colour request, so the text is grey whatever colour was chosen there.
    dc.SetTextColor(sys(COLOR_GRAYTEXT));
    drawText(dc, windowText(*w), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true);
}

} // namespace ionwright::detail
