// The dialog window class (what the default dialog procedure does) and making dialogs and
// their controls from templates.
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/framework/PropertyPage.h>
#include <ionwright/platform/windows/controls/detail/ControlClasses.h>
#include <ionwright/platform/windows/resources/detail/DialogLayout.h>
#include <ionwright/platform/windows/core/detail/Paint.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/framework/detail/WindowObject.h>

#include <cstdio>

namespace ionwright::detail {

namespace {
// What the dialog class keeps of its own: the default button and the focus while inactive.
struct DialogState : ControlState {
    // 0 means that no default button is known yet.
    UINT defId = 0;
    // Child that had the focus when the dialog was deactivated, or the first tab stop after
    // creation; restoreFocus checks it before use.
    HWND savedFocus = nullptr;
};

// Creates the state on first use, under the window lock. The cast holds only while a dialog
// window's state slot is filled from here and by no other ControlState type.
DialogState& dialogState(Window& w) {
    std::lock_guard lock(windowLock());
    if (!w.state)
        w.state = std::make_unique<DialogState>();
    return *static_cast<DialogState*>(w.state.get());
}
} // namespace

namespace {

// A null start control makes the search begin at the top of the dialog; null comes back when
// nothing can take the focus.
HWND firstTabStop(HWND dialog) {
    return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

bool isPush(HWND h) {
    // The type bits mean something else in other window classes, so the style alone proves
    // nothing; the control must also report DLGC_BUTTON.
    UINT t = UINT(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK;
    return (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON) &&
           (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON);
}

void restoreFocus(HWND dialog, DialogState& s) {
    HWND f = s.savedFocus;
    // The remembered control may since have been destroyed, moved to another parent or disabled;
    // the first tab stop then takes its place.
    if (!f || !IsWindow(f) || !IsChild(dialog, f) || !IsWindowEnabled(f))
        f = firstTabStop(dialog);
    if (f)
        SetFocus(f);
}

} // namespace

// Default handling for dialog windows. It shares DialogState with createDialogWindow, which fills
// in the first default button and the initial focus.
LRESULT dialogProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = dialogState(*w);
    switch (m) {
    case WM_INITDIALOG:
        return TRUE;
    case DM_GETDEFID:
        // Id 1 gives 0x534B0001: the id in the low word, DC_HASDEFID above it.
        return s.defId ? MAKELRESULT(WORD(s.defId), DC_HASDEFID) : 0;
    case DM_SETDEFID: {
        UINT old = s.defId;
        s.defId = UINT(wParam);
        // The old button loses its default look before the new one gains it, so setting the same
        // id twice still leaves that button as default. Controls that are not push buttons keep
        // their style, though the id is recorded.
        if (HWND ob = old ? GetDlgItem(hwnd, int(old)) : nullptr; ob && isPush(ob))
            SendMessage(ob, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND nb = GetDlgItem(hwnd, int(wParam)); nb && isPush(nb))
            SendMessage(nb, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // Closing acts like a click on Cancel, so a disabled Cancel button blocks it. Without such
        // a button the command is still sent, with a null handle. It is posted, so WM_CLOSE
        // returns before the command runs.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            // Focus outside the dialog must not overwrite the remembered child.
            if (f && IsChild(hwnd, f))
                s.savedFocus = f;
        } else {
            restoreFocus(hwnd, s);
        }
        return 0;
    case WM_SETFOCUS:
        restoreFocus(hwnd, s);
        return 0;
    case WM_NEXTDLGCTL: {
        // A nonzero lParam makes wParam the target handle; otherwise nonzero wParam asks for the
        // previous tab stop and 0 for the next.
        HWND to = lParam ? reinterpret_cast<HWND>(wParam)
                         : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (to) {
            SetFocus(to);
            // Edits report DLGC_HASSETSEL and get their whole text selected, as when tabbing into
            // them.
            if (SendMessage(to, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessage(to, EM_SETSEL, 0, -1);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return eraseBackground(hwnd, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_GETDLGCODE:
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

namespace {

// Gives the standard classes one spelling, so "BUTTON" becomes "Button"; other names pass through
// unchanged.
std::string standardClass(const std::string& name) {
    static const char* known[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    for (const char* k : known)
        if (equalNoCase(name, k))
            return k;
    return name;
}

// Converts dialog units, a quarter of the base width and an eighth of the base height, rounding
// halves away from zero. With base units 6 by 13, x 7 gives (42 + 2) / 4 = 11 and cx 50 gives (300
// + 2) / 4 = 75, so right is 86. The size is rounded apart from the position, so equal controls
// stay equal in pixels wherever they sit.
RECT toPixels(SIZE u, int x, int y, int cx, int cy) {
    auto md = [](int a, int b, int c) {
        return int((int64_t(a) * b + (a >= 0 ? c / 2 : -c / 2)) / c);
    };
    int left = md(x, u.cx, 4), top = md(y, u.cy, 8);
    return RECT{left, top, left + md(cx, u.cx, 4), top + md(cy, u.cy, 8)};
}

} // namespace

// Builds the window hidden, adds the controls, sends WM_INITDIALOG, then sets the focus and shows
// a modeless dialog if its template asks for that. Returns false when creation fails or a handler
// destroys the window on the way.
bool createDialogWindow(CWnd& dialog, const DialogLayout& form, CWnd* parent, bool modal,
                        UINT childId, LPARAM initParam) {
    ensureSystemClasses();
    DWORD style = form.style;
    DWORD exStyle = form.exStyle;
    bool page = dialog.IsKindOf(RUNTIME_CLASS(CPropertyPage));
    if (page && parent) {
        // Pages live inside their sheet or view.
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_DISABLED | WS_THICKFRAME | WS_SYSMENU |
                           DS_MODALFRAME)) |
                WS_CHILD | DS_CONTROL;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !parent)
        return false;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    // Lets Tab navigation step into the controls of a nested page.
    if (style & DS_CONTROL)
        exStyle |= WS_EX_CONTROLPARENT;
    // A template that is neither child nor popup becomes a popup.
    if (!child && !(style & WS_POPUP))
        style |= WS_POPUP;
    // Visibility is held back so that a half-built dialog never shows. Modal dialogs are not shown
    // here; DoModal passes MLF_SHOWONIDLE to its loop.
    bool visible = (style & WS_VISIBLE) != 0;
    style &= ~WS_VISIBLE;

    // Units and font must come from the same face and size, or the controls would not fit their
    // text.
    SIZE units = dialogBaseUnitsFor(form.fontFace.empty() ? "MS Sans Serif" : form.fontFace,
                                    form.pointSize > 0 ? form.pointSize : 8);
    HFONT font = dialogFont(form.fontFace.empty() ? "MS Sans Serif" : form.fontFace,
                            form.pointSize > 0 ? form.pointSize : 8);
    RECT client = toPixels(units, form.x, form.y, form.cx, form.cy);
    RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
    // The template measures the client area, so the frame is added around it. With a 3 pixel
    // border and a 200 pixel client, frame runs from -3 to 203: the window is 206 wide and starts
    // 3 pixels further left.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int x = client.left + frame.left, y = client.top + frame.top;
    HWND parentHwnd = nullptr;
    if (child) {
        parentHwnd = parent->GetSafeHwnd();
    } else {
        HWND owner = parent ? topLevelOf(parent->GetSafeHwnd()) : nullptr;
        parentHwnd = owner;
        // Template positions count from the owner's client area unless DS_ABSALIGN makes them
        // screen coordinates.
        if (!(style & DS_ABSALIGN) && owner) {
            POINT o{0, 0};
            ClientToScreen(owner, &o);
            x += o.x;
            y += o.y;
        }
    }
    // Set for this one creation only and cleared before any control is created, so that no control
    // is taken for the dialog.
    setPendingAttach(&dialog);
    HWND hwnd = CreateWindowEx(exStyle, "#32770", form.caption.c_str(), style, x, y,
                               frame.right - frame.left, frame.bottom - frame.top, parentHwnd,
                               child ? reinterpret_cast<HMENU>(uintptr_t(childId)) : nullptr,
                               nullptr, nullptr);
    setPendingAttach(nullptr);
    if (!hwnd)
        return false;
    auto w = findWindow(hwnd);
    auto& ds = dialogState(*w);
    w->dialogUnits = units;
    SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const auto& item : form.items) {
        std::string cls = standardClass(item.className);
        DWORD is = item.style | WS_CHILD;
        DWORD ie = item.exStyle;
        // Looks at the normalized class name, so the template's spelling does not matter.
        if ((equalNoCase(cls, "Edit") || equalNoCase(cls, "ListBox")) && (is & WS_BORDER)) {
            // The dialog manager's 3-D look: a sunken edge instead of a flat border.
            is &= ~WS_BORDER;
            ie |= WS_EX_CLIENTEDGE;
        }
        RECT r = toPixels(units, item.x, item.y, item.cx, item.cy);
        // Control ids are 16 bits wide here: -1, usual for static text, becomes 65535.
        HWND c = CreateWindowEx(ie, cls.c_str(), item.text.c_str(), is, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, hwnd,
                                reinterpret_cast<HMENU>(uintptr_t(UINT(item.id) & 0xFFFF)), nullptr,
                                nullptr);
        // Only an unregistered class gets the placeholder; a known class that fails to create
        // falls through to the failure below.
        if (!c && !findClass(cls.c_str())) {
            // A class nobody registered gets a stand-in that shows where the control sits.
            std::fprintf(stderr, "dialog %s: window class \"%s\" is not registered\n",
                         form.name.empty() ? std::to_string(form.id).c_str() : form.name.c_str(),
                         item.className.c_str());
            c = CreateWindowEx(ie, kMissingClass, item.className.c_str(), is, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, hwnd,
                               reinterpret_cast<HMENU>(uintptr_t(UINT(item.id) & 0xFFFF)), nullptr,
                               nullptr);
        }
        if (!c) {
            // DS_NOFAILCREATE drops just this control; without it one failed control takes the
            // whole dialog down.
            if (form.style & DS_NOFAILCREATE)
                continue;
            std::fprintf(stderr, "dialog %s: cannot create control %d of class \"%s\"\n",
                         form.name.empty() ? std::to_string(form.id).c_str() : form.name.c_str(),
                         item.id, item.className.c_str());
            DestroyWindow(hwnd);
            return false;
        }
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first default push button in template order wins, unless an id was already set.
        if (!ds.defId && equalNoCase(cls, "Button") && (is & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            ds.defId = UINT(item.id);
    }
    if (!child && (form.style & DS_CENTER))
        dialog.CenterWindow();
    // Looked up only now, when all controls exist.
    HWND first = firstTabStop(hwnd);
    LRESULT init = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // The handler may have destroyed the window, for instance by calling DestroyWindow in
    // OnInitDialog.
    if (!IsWindow(hwnd))
        return false;
    if (init && first && IsWindow(first)) {
        // A page or form inside another window leaves that window's focus alone.
        if (!child)
            SetFocus(first);
        // Remembered for child dialogs too, so a later WM_SETFOCUS lands on this control.
        ds.savedFocus = first;
    }
    // SW_SHOWNA shows a child without activating it.
    if (!modal && visible)
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOWNORMAL);
    // Showing runs handlers as well, so the window is checked once more.
    return IsWindow(hwnd) != FALSE;
}

} // namespace ionwright::detail
