// The message box as a real modal dialog, for processes whose windows are live: text, the
// buttons of the box's type, Enter and Escape as on Windows. Installed when the display opens
// and the process still has the default presenter.
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/core/detail/DisplayDriver.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/resources/detail/DialogLayout.h>

#include <algorithm>
#include <atomic>

namespace ionwright::detail {

namespace {

// The layout is registered under this id and the dialog is made from it, so every box takes a
// number of its own. Atomic, because boxes may be opened from more than one thread.
std::atomic<int> g_boxId{0x7E00};

// The id of the clicked button becomes the result of DoModal. Escape and the close box arrive as
// IDCANCEL, which is swapped for the answer chosen by liveMessageBox.
class BoxDialog : public CDialog {
public:
    BoxDialog(UINT id, CWnd* owner, int escapeId) : CDialog(id, owner), escape_(escapeId) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == BN_CLICKED) {
            int id = LOWORD(wParam);
            if (id == IDCANCEL)
                id = escape_;
            // escape_ is 0 on a box such as Yes/No: the command is then swallowed and the box
            // stays open until a button is clicked.
            if (id)
                EndDialog(id);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

private:
    int escape_;
};

struct ButtonDef {
    int id;
    const char* text;
};

// The order is left to right on the box, and MB_DEFBUTTON counts in it too. Types not listed get a
// lone OK.
std::vector<ButtonDef> buttonsOf(UINT style) {
    switch (style & 0xF) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

} // namespace

int liveMessageBox(const ionwright::MessageBoxRequest& request) {
    // fd() is negative on every thread but the one that opened the display, so boxes from other
    // threads go to the default presenter.
    if (!displayLive() || display().fd() < 0)
        return ionwright::defaultMessagePresenter(request);
    auto buttons = buttonsOf(request.style);
    SIZE u = dialogBaseUnitsFor("MS Sans Serif", 8);
    // Text size in pixels, then in dialog units.
    CString text(request.text);
    int lines = 1, longest = 0, run = 0;
    for (char c : request.text) {
        if (c == '\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    // Dialog units, about 4 to a character across. A line of 20 characters gives 20 * 4 + 8 = 88
    // wide and 9 + 4 = 13 high; with two buttons (2 * 50 + 6 = 106) the box is max(108, 126) = 126
    // wide.
    int textW = std::clamp(longest * 4 + 8, 60, 300);
    int textH = lines * 9 + 4;
    int buttonsW = int(buttons.size()) * 50 + (int(buttons.size()) - 1) * 6;
    int width = std::max(textW + 20, buttonsW + 20);
    DialogLayout form;
    form.id = UINT(g_boxId++);
    form.caption = request.caption;
    form.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    form.cx = width;
    form.cy = textH + 14 + 14 + 10;
    form.fontFace = "MS Sans Serif";
    form.pointSize = 8;
    form.items.push_back({"Static", request.text, 0xFFFF, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0, 10,
                          8, textW, textH});
    int def = (request.style >> 8) & 3; // MB_DEFBUTTON1..4
    int x = (width - buttonsW) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD bs = WS_VISIBLE | WS_TABSTOP | (int(i) == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0)
            bs |= WS_GROUP;
        form.items.push_back(
            {"Button", buttons[i].text, buttons[i].id, bs, 0, x, textH + 14, 50, 14});
        x += 56;
    }
    // Must come before DoModal, because the dialog is handed only the id.
    registerDialogLayout(form);
    (void)u;
    // Escape answers Cancel where the box has one, OK on a box with OK alone.
    int escape = 0;
    for (auto& b : buttons)
        if (b.id == IDCANCEL)
            escape = IDCANCEL;
    if (buttons.size() == 1 && buttons[0].id == IDOK)
        escape = IDOK;
    BoxDialog box(form.id, request.owner ? CWnd::FromHandle(request.owner) : nullptr, escape);
    INT_PTR r = box.DoModal();
    // A loop that ended without a button still has to answer with one of the box's ids: the escape
    // answer, else the first button.
    return r <= 0 ? (escape ? escape : buttons[0].id) : int(r);
}

// The previous presenter is known only by replacing it, so a non-null one is put straight back.
void installLiveMessageBox() {
    auto previous = ionwright::setMessagePresenter(liveMessageBox);
    // A presenter the host set stays.
    if (previous)
        ionwright::setMessagePresenter(previous);
}

} // namespace ionwright::detail
