#pragma once
// Window classes by name: the standard classes' names, and whether a class is known (by
// RegisterClass, or the framework's registerWindowClass with a factory of objects). Names
// compare without case, as on Windows.
#include <ionwright/platform/windows/core/WinTypes.h>

#include <string>

namespace ionwright {

bool isWindowClassRegistered(const std::string& name);

// Names of the standard classes.
inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kComboBoxClass = "ComboBox";
inline constexpr const char* kListBoxClass = "ListBox";
inline constexpr const char* kScrollBarClass = "ScrollBar";
inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kTabControlClass = "SysTabControl32";
inline constexpr const char* kProgressClass = "msctls_progress32";
inline constexpr const char* kStatusBarClass = "msctls_statusbar32";
inline constexpr const char* kToolTipsClass = "tooltips_class32";

} // namespace ionwright

#define WC_BUTTON "Button"
#define WC_EDIT "Edit"
#define WC_STATIC "Static"
#define WC_COMBOBOX "ComboBox"
#define WC_LISTBOX "ListBox"
#define WC_SCROLLBAR "ScrollBar"
#define WC_TABCONTROL "SysTabControl32"
#define PROGRESS_CLASS "msctls_progress32"
#define STATUSCLASSNAME "msctls_statusbar32"
#define TOOLTIPS_CLASS "tooltips_class32"
#define WC_DIALOG (MAKEINTRESOURCE(0x8002))
