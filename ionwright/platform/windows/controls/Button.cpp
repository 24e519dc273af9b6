// The button class: push and default push buttons, check boxes, radio buttons and group boxes;
// their state, their handling of the mouse and the space bar, and how they look.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>

namespace ionwright::detail {

namespace {

// pushed is the look of the moment; tracking marks a mouse press in progress and spaceDown a
// space-bar press. BM_SETSTATE changes pushed alone, so it leads to no click.
struct ButtonState : ControlState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool tracking = false;
    bool spaceDown = false;
    HICON icon = nullptr;
};

ButtonState& buttonState(Window& w) {
    return controlState<ButtonState>(w);
}

UINT typeOf(HWND h) {
    return styleOf(h) & BS_TYPEMASK;
}
// Radio buttons count here too, so BM_SETCHECK, BM_GETCHECK and BM_GETSTATE treat both families
// alike. The other types hold no check.
bool isCheckType(UINT t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
           t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// The other radio buttons of the group lose their check.
void uncheckGroup(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    std::vector<HWND> sibs;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        sibs.push_back(c);
    size_t at = 0;
    for (size_t i = 0; i < sibs.size(); ++i)
        if (sibs[i] == hwnd)
            at = i;
    // A group starts at a sibling with WS_GROUP and ends just before the next one. With the style
    // on siblings 2 and 5 and this button at 3, first stops at 2 and last at 4. Without any such
    // style the group is all the parent's children.
    size_t first = at;
    while (first > 0 && !(styleOf(sibs[first]) & WS_GROUP))
        --first;
    size_t last = at;
    while (last + 1 < sibs.size() && !(styleOf(sibs[last + 1]) & WS_GROUP))
        ++last;
    for (size_t i = first; i <= last; ++i) {
        HWND s = sibs[i];
        if (s == hwnd)
            continue;
        // The dialog code picks out the radio buttons, so a check box standing within the group
        // keeps its check.
        if ((SendMessage(s, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            SendMessage(s, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
            SendMessage(s, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Shared end of a mouse click and a space-bar click. The automatic types change their own check
// here; the others leave it to the parent, which learns of the click from BN_CLICKED.
void click(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    auto& s = buttonState(*w);
    switch (typeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, s.check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        SendMessage(hwnd, BM_SETCHECK, (s.check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        uncheckGroup(hwnd);
        break;
    default:
        break;
    }
    // Sent after the check has changed, so a parent that asks for the state while handling it gets
    // the new one.
    notifyCommand(hwnd, BN_CLICKED);
}

// Painting.

UINT buttonTextFormat(DWORD style) {
    UINT f = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask for all three. With
    // neither bit set no horizontal flag is added, and the caller picks its own default.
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
    // BS_VCENTER is likewise the mask of both bits; none set, or both, centres the text
    // vertically.
    switch (style & BS_VCENTER) {
    case BS_TOP:
        f |= DT_TOP;
        break;
    case BS_BOTTOM:
        f |= DT_BOTTOM;
        break;
    default:
        f |= DT_VCENTER;
        break;
    }
    return f;
}

// Draws the same tick three times, each one pixel lower, to make it three pixels thick. For a box
// at 0,0 the first stroke runs from 3,5 down to 5,7 and up towards 10,2.
void checkMark(CDC& dc, const RECT& box, COLORREF c) {
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc.SelectObject(&pen);
    int x = box.left + 3, y = box.top + 5;
    for (int k = 0; k < 3; ++k) {
        dc.MoveTo(x, y + k);
        dc.LineTo(x + 2, y + 2 + k);
        dc.LineTo(x + 7, y - 3 + k);
    }
    // The old pen goes back before the local one is destroyed, since a pen must not be deleted
    // while selected.
    dc.SelectObject(old);
}

void radioCircle(CDC& dc, const RECT& b, bool checked, bool enabled) {
    // Draws one ring in two halves. Arcs run counterclockwise, so going from the top right corner
    // to the bottom left covers the upper left half in tl, and the second call covers the lower
    // right half in br. Together they give the sunken look.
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
    // The disc is filled first, without an outline, and the two rings are then drawn over its rim.
    CBrush fill(enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    CPen none(PS_NULL, 0, 0);
    CPen* op = dc.SelectObject(&none);
    CBrush* ob = dc.SelectObject(&fill);
    dc.Ellipse(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
    dc.SelectObject(ob);
    dc.SelectObject(op);
    arc(0, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    arc(1, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    if (checked) {
        CBrush dot(enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
        CPen dp(PS_NULL, 0, 0);
        CPen* o1 = dc.SelectObject(&dp);
        CBrush* o2 = dc.SelectObject(&dot);
        // The dot's bounding box is five pixels wide, as right and bottom are exclusive: for a
        // circle from 0 to 12 the centre is 6 and the box runs from 4 to 9.
        int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        dc.Ellipse(cx - 2, cy - 2, cx + 3, cy + 3);
        dc.SelectObject(o2);
        dc.SelectObject(o1);
    }
}

// Whether a push button draws as the dialog's default (its style, or the focus on it).
bool drawsAsDefault(HWND button) {
    DWORD style = styleOf(button);
    UINT type = style & BS_TYPEMASK;
    HWND focus = GetFocus();
    HWND parent = GetParent(button);
    // The focus counts only when it is on a push button with the same parent, told by its dialog
    // code.
    bool focusIsPush =
        focus && GetParent(focus) == parent &&
        (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    // A focused push button takes over the default look, and the BS_DEFPUSHBUTTON one gives it up
    // meanwhile. With the focus on an edit, say, the style decides again.
    if (focus == button && focusIsPush)
        return true;
    return type == BS_DEFPUSHBUTTON && !focusIsPush;
}

// What every kind of button draws from.
struct ButtonLook {
    // The references point into the window and its state, so a look must not outlive the
    // paintButton call that builds it.
    HWND hwnd;
    HDC hdc;
    CDC& dc;
    const Window& w;
    const ButtonState& s;
    RECT r;
    DWORD style;
    bool enabled;
    bool focus;
    std::string text;
};

// The parent does all the drawing. The state bits add up: pushed is 1, disabled 4 and focused
// 0x10, so a pushed button with the focus sends 0x11. SendMessage returns only after the parent
// has handled it, so the structure can live on the stack.
void paintOwnerDrawn(const ButtonLook& b) {
    DRAWITEMSTRUCT di{4 /*ODT_BUTTON*/,
                      UINT(b.w.id),
                      0,
                      1 /*ODA_DRAWENTIRE*/,
                      UINT((b.s.pushed ? 1 : 0) | (b.focus ? 0x10 : 0) | (b.enabled ? 0 : 4)),
                      b.hwnd,
                      b.hdc,
                      b.r,
                      0};
    SendMessage(GetParent(b.hwnd), WM_DRAWITEM, WPARAM(b.w.id), reinterpret_cast<LPARAM>(&di));
}

void paintPushButton(const ButtonLook& b, bool pushLike) {
    CDC& dc = b.dc;
    // A push-like check box or radio button stays down while it is checked, even with no press in
    // progress.
    bool pushed = b.s.pushed || (pushLike && b.s.check == BST_CHECKED);
    bool def = !pushLike && drawsAsDefault(b.hwnd);
    controlColor(b.hwnd, WM_CTLCOLORBTN, b.hdc);
    drawPushFace(dc, b.r, pushed, def);
    RECT tr = b.r;
    InflateRect(&tr, -4, -3);
    // The text moves with the face, one pixel right and down.
    if (pushed)
        OffsetRect(&tr, 1, 1);
    // Set after controlColor, so this colour replaces whatever that call left in the device
    // context.
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    // Push buttons centre their text unless the style names a side.
    drawText(dc, b.text, tr, buttonTextFormat(b.style | (b.style & BS_CENTER ? 0 : BS_CENTER)),
             b.enabled);
    if (b.focus) {
        RECT fr = b.r;
        InflateRect(&fr, def ? -4 : -3, def ? -4 : -3);
        dc.DrawFocusRect(&fr);
    }
}

void paintGroupBox(const ButtonLook& b, HBRUSH bg) {
    CDC& dc = b.dc;
    const RECT& r = b.r;
    CSize ext = dc.GetTextExtent(CString(b.text));
    // The caption is given at least the font's height, so the frame keeps its place when the text
    // is empty.
    int th = std::max<int>(ext.cy, fontHeight(b.hwnd));
    // Starting half a caption lower makes the top line run through the middle of the text: with th
    // at 16 it lies 8 pixels below r.top.
    RECT box{r.left, r.top + th / 2, r.right, r.bottom};
    dc.DrawEdge(&box, EDGE_ETCHED, BF_RECT);
    if (!b.text.empty()) {
        // Two spare pixels on each side of the text are filled with the background, which breaks
        // the line around the caption. The inset below then takes them off again before the text
        // is drawn. The right edge stays 2 pixels inside the box.
        RECT tr{r.left + 8, r.top, std::min<LONG>(r.left + 8 + ext.cx + 4, r.right - 2),
                r.top + th};
        fillWith(dc, tr, bg);
        InflateRect(&tr, -2, 0);
        drawText(dc, b.text, tr, DT_LEFT | DT_SINGLELINE | DT_TOP, b.enabled);
    }
}

// Check boxes and radio buttons: the box or circle, then the text beside it.
void paintCheckButton(const ButtonLook& b, UINT type, HBRUSH bg) {
    CDC& dc = b.dc;
    const RECT& r = b.r;
    const ButtonState& s = b.s;
    fillWith(dc, r, bg);
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    const int box = radio ? 12 : 13;
    bool leftText = b.style & BS_LEFTTEXT;
    // Centres the box vertically: in a client area 20 high, a 13-pixel box starts at 3.
    int by = (r.top + r.bottom - box) / 2;
    RECT bx = leftText ? RECT{r.right - box, by, r.right, by + box}
                       : RECT{r.left, by, r.left + box, by + box};
    if (radio) {
        radioCircle(dc, bx, s.check == BST_CHECKED, b.enabled);
    } else {
        RECT e = bx;
        // A grey inside stands for three things: the indeterminate state, a disabled button and a
        // press in progress.
        dc.FillSolidRect(&e, s.check == BST_INDETERMINATE || !b.enabled || s.pushed
                                 ? GetSysColor(COLOR_BTNFACE)
                                 : GetSysColor(COLOR_WINDOW));
        dc.DrawEdge(&e, EDGE_SUNKEN, BF_RECT);
        if (s.check != BST_UNCHECKED)
            checkMark(dc, bx,
                      s.check == BST_INDETERMINATE || !b.enabled ? GetSysColor(COLOR_GRAYTEXT)
                                                                 : GetSysColor(COLOR_WINDOWTEXT));
    }
    // The text gets what is left beside the box, with a gap of 4 pixels.
    RECT tr = leftText ? RECT{r.left, r.top, bx.left - 4, r.bottom}
                       : RECT{bx.right + 4, r.top, r.right, r.bottom};
    UINT fmt = buttonTextFormat(b.style);
    if (!(b.style & BS_CENTER))
        fmt |= leftText ? DT_RIGHT : DT_LEFT;
    drawText(dc, b.text, tr, fmt, b.enabled);
    if (b.focus && !b.text.empty()) {
        RECT calc = tr;
        // DT_CALCRECT only measures: calc shrinks or grows to the text and nothing is drawn. The
        // format must be the one used for drawing, or wrapped text would be measured wrongly.
        dc.DrawText(CString(b.text), &calc, fmt | DT_CALCRECT);
        int h = calc.bottom - calc.top;
        // Fits the focus frame to the measured text, one pixel outside it and no wider than the
        // text area. With tr from 0 to 20 and h at 14, it runs from 2 to 18.
        RECT fr{tr.left - 1, (tr.top + tr.bottom - h) / 2 - 1, std::min(calc.right, tr.right) + 1,
                (tr.top + tr.bottom + h) / 2 + 1};
        dc.DrawFocusRect(&fr);
    }
}

void paintButton(HWND hwnd, HDC hdc) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    DWORD style = styleOf(hwnd);
    ButtonLook b{hwnd,
                 hdc,
                 dcOf(hdc),
                 *w,
                 buttonState(*w),
                 clientOf(hwnd),
                 style,
                 !(style & WS_DISABLED),
                 hasFocus(hwnd),
                 windowText(*w)};
    UINT type = style & BS_TYPEMASK;
    // A group box ignores BS_PUSHLIKE. For the other types below, it sends a check box or radio
    // button down the push-button path.
    bool pushLike = (style & BS_PUSHLIKE) && type != BS_GROUPBOX;
    // Tested before the rest, so that BS_PUSHLIKE does not take the drawing away from the parent.
    if (type == BS_OWNERDRAW)
        return paintOwnerDrawn(b);
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ||
        type == BS_USERBUTTON || pushLike)
        return paintPushButton(b, pushLike);
    HBRUSH bg = controlColor(hwnd, WM_CTLCOLORSTATIC, hdc);
    if (type == BS_GROUPBOX)
        return paintGroupBox(b, bg);
    paintCheckButton(b, type, bg);
}

// The messages.

struct Button {
    // Built anew for each message by buttonProc; what must last between messages is kept in s.
    HWND hwnd;
    Window& w;
    ButtonState& s;
    UINT type;

    void redraw() { invalidateWindow(w, nullptr, true, false, false); }
    // Repaints on a real change only, so onMouseMove can call it for each move without flicker.
    void setPushed(bool pushed) {
        if (s.pushed == pushed)
            return;
        s.pushed = pushed;
        redraw();
    }

    // These codes are also read within this control: uncheckGroup finds radio buttons by them, and
    // drawsAsDefault finds push buttons.
    LRESULT onGetDlgCode() const {
        switch (type) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_PUSHBOX:
        case BS_OWNERDRAW:
        case BS_USERBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    }
    LRESULT onSetCheck(WPARAM wParam) {
        if (!isCheckType(type))
            return 0;
        int v = int(wParam) & 3;
        // Only the three-state types can hold the indeterminate value; sending 2 to a
        // BS_AUTOCHECKBOX stores 1.
        if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            v = BST_CHECKED;
        if (s.check != v) {
            s.check = v;
            redraw();
        }
        return 0;
    }
    LRESULT onGetState() const {
        // The parts use separate bits and are combined: checked 1, pushed 4 and focus 8 give 13.
        return (isCheckType(type) ? s.check : 0) | (s.pushed ? BST_PUSHED : 0) |
               (hasFocus(hwnd) ? BST_FOCUS : 0);
    }
    LRESULT onSetStyle(WPARAM wParam, LPARAM lParam) {
        {
            std::lock_guard lock(windowLock());
            // Only the type bits are replaced; alignment, WS_GROUP and the other styles stay. The
            // lock is released before redraw.
            w.style = (w.style & ~BS_TYPEMASK) | (DWORD(wParam) & BS_TYPEMASK);
        }
        if (LOWORD(lParam))
            redraw();
        return 0;
    }
    LRESULT onClick() {
        if (!IsWindowEnabled(hwnd))
            return 0;
        // Plays a full press through the normal handlers, focus and capture included. No mouse
        // move comes between, so pushed is still set at the release and the click counts.
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    }
    LRESULT onSetImage(LPARAM lParam) {
        HICON old = s.icon;
        s.icon = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    LRESULT onLButtonDown() {
        if (type == BS_GROUPBOX)
            return 0;
        if (!hasFocus(hwnd))
            SetFocus(hwnd);
        SetCapture(hwnd);
        // Set after SetCapture, so a capture message that arrives during that call does not end a
        // press that has not begun.
        s.tracking = true;
        setPushed(true);
        return 0;
    }
    LRESULT onMouseMove(LPARAM lParam) {
        if (s.tracking) {
            RECT c = clientOf(hwnd);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Dragging off the button raises it and dragging back pushes it again, so pushed also
            // remembers whether the mouse is inside. The edges are exclusive: in a client 80 wide,
            // x of 79 is inside and 80 is not.
            setPushed(p.x >= 0 && p.y >= 0 && p.x < c.right && p.y < c.bottom);
        }
        return 0;
    }
    LRESULT onLButtonUp() {
        if (!s.tracking)
            return 0;
        // Read before setPushed clears it; a release outside the button makes no click.
        bool inside = s.pushed;
        // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED this causes finds no press to
        // cancel.
        s.tracking = false;
        setPushed(false);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (inside)
            click(hwnd);
        return 0;
    }
    LRESULT onCaptureChanged(LPARAM lParam) {
        // Losing the capture to another window cancels the press without a click.
        if (s.tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            s.tracking = false;
            setPushed(false);
        }
        return 0;
    }
    LRESULT onKeyDown(WPARAM key) {
        if (key == VK_SPACE && type != BS_GROUPBOX) {
            // A held key repeats this message; the repeats change nothing, and the click waits for
            // the key to come up.
            s.spaceDown = true;
            setPushed(true);
        }
        return 0;
    }
    LRESULT onKeyUp(WPARAM key) {
        // The press must have begun on this button; a space bar pressed elsewhere and released
        // here does nothing.
        if (key == VK_SPACE && s.spaceDown) {
            s.spaceDown = false;
            setPushed(false);
            click(hwnd);
        }
        return 0;
    }
    LRESULT onSetFocus() {
        redraw();
        if (styleOf(hwnd) & BS_NOTIFY)
            notifyCommand(hwnd, BN_SETFOCUS);
        return 0;
    }
    LRESULT onKillFocus() {
        // Forgetting the key press means its later release makes no click. A mouse press goes on,
        // as it ends by the button or the capture.
        s.spaceDown = false;
        if (s.pushed && !s.tracking)
            setPushed(false);
        redraw();
        if (styleOf(hwnd) & BS_NOTIFY)
            notifyCommand(hwnd, BN_KILLFOCUS);
        return 0;
    }
};

} // namespace

LRESULT buttonProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    Button b{hwnd, *w, buttonState(*w), typeOf(hwnd)};
    switch (m) {
    case WM_GETDLGCODE:
        return b.onGetDlgCode();
    case WM_NCHITTEST:
        // Lets the mouse through to the windows the group box surrounds.
        if (b.type == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProc(hwnd, m, wParam, lParam);
    case BM_GETCHECK:
        return isCheckType(b.type) ? b.s.check : BST_UNCHECKED;
    case BM_SETCHECK:
        return b.onSetCheck(wParam);
    case BM_GETSTATE:
        return b.onGetState();
    case BM_SETSTATE:
        // Changes the look alone; without tracking or spaceDown set, no click follows.
        b.setPushed(wParam != 0);
        return 0;
    case BM_SETSTYLE:
        return b.onSetStyle(wParam, lParam);
    case BM_CLICK:
        return b.onClick();
    case BM_SETIMAGE:
        return b.onSetImage(lParam);
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(b.s.icon);
    case WM_LBUTTONDOWN:
    // The second press of a double click is an ordinary press, so two fast clicks count as two.
    case WM_LBUTTONDBLCLK:
        return b.onLButtonDown();
    case WM_MOUSEMOVE:
        return b.onMouseMove(lParam);
    case WM_LBUTTONUP:
        return b.onLButtonUp();
    case WM_CAPTURECHANGED:
        return b.onCaptureChanged(lParam);
    case WM_KEYDOWN:
        return b.onKeyDown(wParam);
    case WM_KEYUP:
        return b.onKeyUp(wParam);
    case WM_SETFOCUS:
        return b.onSetFocus();
    case WM_KILLFOCUS:
        return b.onKillFocus();
    case WM_ENABLE:
        b.redraw();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, so nothing is wiped before paintButton draws.
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintButton);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

} // namespace ionwright::detail
