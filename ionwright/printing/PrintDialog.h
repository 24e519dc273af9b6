#pragma once
// The print dialog goes to a presenter that a host may replace, as message boxes do: a host
// with a user interface asks the user; the default takes the default destination and answers
// OK, so a process without windows prints where the settings say.
#include <ionwright/platform/Win32Types.h>
#include <ionwright/printing/PrintDestination.h>

#include <functional>
#include <string>

// Print dialog flags (PRINTDLG::Flags).
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

namespace ionwright {

struct PrintDialogRequest {
    HWND owner = nullptr;
    DWORD flags = 0;
    std::string documentName;
};

struct PrintDialogAnswer {
    int result = IDCANCEL;        // IDOK prints
    PrintDestination destination; // where to, when IDOK (Kind::None: no printer)
};

using PrintDialogPresenter = std::function<PrintDialogAnswer(const PrintDialogRequest&)>;

// Installs a presenter for every print dialog of the process; an empty one restores the
// default. Returns the presenter it replaces (empty when that was the default).
PrintDialogPresenter setPrintDialogPresenter(PrintDialogPresenter presenter);
// OK with the default destination (defaultDestination); without one, OK with no printer.
PrintDialogAnswer defaultPrintDialogPresenter(const PrintDialogRequest& request);
// Shows the dialog through the installed presenter.
PrintDialogAnswer showPrintDialog(const PrintDialogRequest& request);

} // namespace ionwright
