#pragma once
// A dialog template as the dialog engine uses it: the resource script's template in dialog
// units, its items with their class names.
#include <ionwright/platform/windows/core/WinTypes.h>

#include <string>
#include <vector>

class CDialog;
namespace ionwright {
struct DialogTemplate;
}
class CWnd;

namespace ionwright::detail {

struct DialogItemLayout {
    std::string className;
    std::string text;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogLayout {
    UINT id = 0;
    std::string name;
    std::string caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string fontFace;
    int pointSize = 0;
    std::vector<DialogItemLayout> items;
};

// The template of a resource id or name from the loaded resource scripts; false when none.
bool findDialogLayout(LPCSTR templateName, DialogLayout& out);
// Dialog base units of a template's font (the average character width and the height).
SIZE dialogBaseUnitsFor(const std::string& face, int pointSize);
// Makes the dialog window and its controls for `dialog` (the object answering its messages:
// a dialog, a page or a form view).
// A child template (WS_CHILD) becomes a child of `parent` with the given id; others are
// popups owned by the parent's top-level window. Sends WM_INITDIALOG.
bool createDialogWindow(CWnd& dialog, const DialogLayout& form, CWnd* parent, bool modal,
                        UINT childId = 0, LPARAM initParam = 0);
// The engine's form of a resource script's template; false when it cannot be used.
bool layoutFromTemplate(const ionwright::DialogTemplate& t, DialogLayout& out);
// Registers a template made in code (tests, message boxes).
void registerDialogLayout(const DialogLayout& form);
// A font for a template's face and size (shared; the window system keeps it).
HFONT dialogFont(const std::string& face, int pointSize);

} // namespace ionwright::detail
