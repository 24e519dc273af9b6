// ionwright dialog show: one dialog template of a resource script, drawn to a PNG or shown live.
#include "Command.h"

#include <ionwright/platform/windows/display/Render.h>
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ionwright::cli {
namespace {

// A dialog that ends on any button of the template, so every layout closes.
class ShownDialog : public CDialog {
public:
    explicit ShownDialog(UINT id) : CDialog(id) {}
    explicit ShownDialog(LPCSTR name) : CDialog(name) {}
    // The base class goes first and keeps the commands it handles itself. For a control's
    // notification, lParam is the control's window, the high word of wParam the notification code
    // and the low word the control's id.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (CDialog::OnCommand(wParam, lParam))
            return TRUE;
        HWND from = reinterpret_cast<HWND>(lParam);
        if (from && HIWORD(wParam) == BN_CLICKED) {
            // The mask leaves just the button's type, so check boxes and radio buttons can be
            // clicked without ending the dialog.
            DWORD style = DWORD(::GetWindowLong(from, GWL_STYLE)) & BS_TYPEMASK;
            if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON)
                EndDialog(LOWORD(wParam));
        }
        return TRUE;
    }
};

// A child template (a page, a form) is shown inside a window of its own size.
class Host : public CWnd {
public:
    // Posts the quit message that ends the loop in run once the host window is gone.
    void PostNcDestroy() override { PostQuitMessage(0); }
};

// Loads the script, finds the template, then takes one of two ways: a child template gets a Host
// window around it, any other is a dialog by itself. Each way either renders to the PNG or runs
// live.
int run(const Parsed& p) {
    const std::string png = p.value("--png");
    const bool wantPng = p.has("--png");
    // A picture needs no display, even when there is one.
    if (wantPng)
        setenv("IONWRIGHT_WINDOWS", "headless", 1);
    const std::string& script = p.args[0];
    const std::string& id = p.args[1];
    std::string error;
    if (!loadResourceScript(script, &error))
        return fail(error);
    const DialogTemplate* t = findDialogTemplate(id);
    if (!t)
        return fail("no dialog " + id + " in " + script);
    // A template with a numeric id is passed as that number packed into the pointer, one without
    // by its name, which belongs to the template.
    LPCSTR name = t->id ? MAKEINTRESOURCE(t->id) : t->name.c_str();
    bool child = (t->style & WS_CHILD) != 0;
    // Checked after the lookups, so a wrong script or id is reported even where there is no
    // display.
    if (!wantPng && !windowsAreLive())
        return fail(
            "no display to show the dialog on (DISPLAY unset or IONWRIGHT_WINDOWS=headless); "
            "use --png OUT",
            2);
    if (child) {
        RECT r{0, 0, t->cx, t->cy};
        dialogUnitsToPixels(*t, r);
        DWORD style = wantPng ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        RECT frame = r;
        // Grows the rectangle from the page's size to the whole window's. Its left and top may
        // turn negative, hence the differences below: a page 200 wide with borders of 3 runs from
        // -3 to 203, a width of 206.
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        Host host;
        if (!host.CreateEx(0, nullptr, id.c_str(), style, 40, 40, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr))
            return fail("no window for " + id);
        ShownDialog page(name);
        if (!page.Create(name, &host))
            return fail("dialog " + id + " cannot be made");
        page.ShowWindow(SW_SHOWNA);
        if (wantPng)
            return renderWindow(page, png.c_str(), &error) ? 0 : fail(error);
        host.ShowWindow(SW_SHOW);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0)) {
            // Gives the page its dialog keys, such as Tab; a message it has taken must not be
            // dispatched again.
            if (!page.PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        return 0;
    }
    ShownDialog dialog(name);
    // Create returns at once, so the window can be drawn; DoModal would wait for a button.
    if (wantPng) {
        if (!dialog.Create(name, nullptr))
            return fail("dialog " + id + " cannot be made");
        return renderWindow(dialog, png.c_str(), &error) ? 0 : fail(error);
    }
    INT_PTR result = dialog.DoModal();
    // -1 cannot be a button: OnCommand ends the dialog with a 16-bit id, 0 to 65535.
    if (result == -1)
        return fail("dialog " + id + " cannot be made");
    std::printf("%d\n", int(result));
    return 0;
}

} // namespace

// A const at namespace scope is local to its source file, so this name does not clash with the reg
// of other commands.
const Register reg{{
    .name = "dialog",
    .sub = "show",
    .args = {{"FILE.rc"}, {"ID"}},
    .options = {{"--png", "OUT", "draw it to the PNG file OUT instead of showing it"}},
    .help = "a dialog of a resource script (ID a number or a symbol), drawn to a PNG or shown "
            "live until a button closes it",
    .run = run,
}};

} // namespace ionwright::cli
