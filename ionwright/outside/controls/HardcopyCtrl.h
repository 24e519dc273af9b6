#pragma once
// The hard-copy control: a small button that puts the window it sits on, as drawn, on paper
// (the current print destination) or in a PDF or PNG file. It is a window class, registered
// under its class identifier, so a dialog template's CONTROL line, CreateWindowEx or a CWnd
// created with the class name all make one; CHardcopyCtrl wraps such a window.
//
// Messages (the result is TRUE when the copy was made):
//   HCM_PRINT         prints the parent window through the print dialog; a click does the same
//   HCM_SAVE          lParam: const char* path; saves the parent window, PDF for a name ending
//                     ".pdf", PNG otherwise
//   HCM_GETLASTERROR  wParam: buffer size, lParam: char* buffer; copies why the last print or
//                     save failed (empty when it did not); returns the length of the reason
#include <ionwright/platform/CString.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <functional>
#include <memory>
#include <string>

#define HARDCOPY_CONTROL_CLASS "{C6689D33-C87B-11D1-9DC4-0000F878BF5F}"

constexpr UINT HCM_PRINT = WM_USER + 0x0300;
constexpr UINT HCM_SAVE = WM_USER + 0x0301;
constexpr UINT HCM_GETLASTERROR = WM_USER + 0x0302;

class CHardcopyCtrl : public CWnd {
    DECLARE_DYNAMIC(CHardcopyCtrl)
public:
    CHardcopyCtrl();
    ~CHardcopyCtrl() override;

    // Makes the control as a child of parent; the window text is the button's caption
    // ("Print" when empty).
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL PrintParent();
    BOOL SaveParent(LPCTSTR path);
    CString GetLastError() const;
};

namespace ionwright {
class ImageDC;

// Registers the window class (done at load as well); true when it is registered.
bool registerHardcopyControl();

// The function that prints a window's picture to the current destination. The report printer
// installs it; without it printing fails with a reason.
using HardcopyPrinter = std::function<bool(HWND window, std::string& why)>;
void setHardcopyPrinter(HardcopyPrinter printer);

// Prints or saves a window (with its children) as drawn.
bool printWindowHardcopy(HWND window, std::string& why);
bool saveWindowHardcopy(HWND window, const std::string& path, std::string& why);
// The window's picture in an image context (96 pixels per inch), or null with the reason.
std::unique_ptr<ImageDC> windowPicture(HWND window, std::string& why);

} // namespace ionwright
