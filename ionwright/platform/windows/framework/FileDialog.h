#pragma once
// CFileDialog: the open and save dialogs. The choice comes from a presenter that a host or a
// test sets; without one DoModal answers IDCANCEL.
#include <ionwright/platform/windows/framework/Dialog.h>

#include <functional>
#include <string>

namespace ionwright {
struct FileDialogRequest {
    bool open = true; // open (true) or save dialog
    std::string title;
    std::string defaultExt; // without the dot
    std::string fileName;   // initial name
    std::string initialDir;
    std::string filter; // "Text (*.txt)|*.txt|All (*.*)|*.*||"
    DWORD flags = 0;
    HWND owner = nullptr;
};
struct FileDialogAnswer {
    int result = IDCANCEL; // IDOK or IDCANCEL
    std::string path;      // the chosen file when IDOK
    int filterIndex = 1;
};
using FileDialogPresenter = std::function<FileDialogAnswer(const FileDialogRequest&)>;
// Installs the presenter for every file dialog of the process; returns the previous one.
FileDialogPresenter setFileDialogPresenter(FileDialogPresenter presenter);
} // namespace ionwright

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCSTR filter = nullptr, CWnd* parent = nullptr);
    ~CFileDialog() override;
    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

    OPENFILENAME m_ofn{};
    BOOL m_bOpenFileDialog;

private:
    std::string defExt_, filter_, title_, initialDir_;
    std::string path_;
    char file_[MAX_PATH * 4] = {};
};
