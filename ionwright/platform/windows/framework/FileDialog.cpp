// File dialogs: the choice comes from the process's presenter.
#include <ionwright/platform/windows/framework/FileDialog.h>

#include <cstring>
#include <mutex>

// Shows no window of its own: DoModal packs m_ofn into a request, passes it to the process-wide
// presenter and stores the answer. The constructor points m_ofn at buffers inside the object, and
// callers may adjust it before DoModal. The path getters all derive from path_, which is filled
// only by an IDOK answer.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {
// Function-local statics are built on first use, so a presenter can be installed even during
// static initialization.
std::mutex& presenterMutex() {
    static std::mutex m;
    return m;
}
ionwright::FileDialogPresenter& presenter() {
    static ionwright::FileDialogPresenter p;
    return p;
}
} // namespace

namespace ionwright {
FileDialogPresenter setFileDialogPresenter(FileDialogPresenter next) {
    std::lock_guard lock(presenterMutex());
    // After the swap next holds the previous presenter, which the caller can put back later.
    std::swap(presenter(), next);
    return next;
}
} // namespace ionwright

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : CDialog(UINT(0), parent), m_bOpenFileDialog(openFileDialog) {
    defExt_ = defExt ? defExt : "";
    filter_ = filter ? filter : "";
    // file_ starts zeroed and its last byte is never copied over, so a long name is cut but still
    // terminated.
    if (fileName)
        std::strncpy(file_, fileName, sizeof file_ - 1);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    m_ofn.Flags = flags;
    m_ofn.lpstrFile = file_;
    m_ofn.nMaxFile = sizeof file_;
    // Points into defExt_, which must not change while m_ofn is in use; an empty string becomes
    // null.
    m_ofn.lpstrDefExt = defExt_.empty() ? nullptr : defExt_.c_str();
    m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
    m_ofn.nFilterIndex = 1;
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
    ionwright::FileDialogPresenter p;
    {
        // Copies the presenter under the lock and calls it outside, so it may itself call
        // setFileDialogPresenter without a deadlock.
        std::lock_guard lock(presenterMutex());
        p = presenter();
    }
    if (!p)
        return IDCANCEL;
    ionwright::FileDialogRequest request;
    request.open = m_bOpenFileDialog != FALSE;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    request.defaultExt = m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : "";
    request.fileName = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
    request.initialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    request.filter = m_ofn.lpstrFilter ? m_ofn.lpstrFilter : "";
    request.flags = m_ofn.Flags;
    request.owner = m_ofn.hwndOwner;
    ionwright::FileDialogAnswer answer = p(request);
    // A cancelled dialog leaves path_ and file_ as they were.
    if (answer.result != IDOK)
        return IDCANCEL;
    path_ = answer.path;
    // A name without an extension gets the default one, as the dialog adds it.
    size_t slash = path_.find_last_of("\\/");
    size_t dot = path_.find_last_of('.');
    // A dot before the last slash belongs to a folder: in C:\my.dir\report the dot is at 5 and the
    // slash at 9, so the default extension is added.
    if (!request.defaultExt.empty() &&
        (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
        path_ += "." + request.defaultExt;
    std::strncpy(file_, path_.c_str(), sizeof file_ - 1);
    // strncpy adds no terminator when the path fills the buffer. Only file_ is cut; path_ keeps
    // the full path.
    file_[sizeof file_ - 1] = 0;
    m_ofn.nFilterIndex = DWORD(answer.filterIndex);
    slash = path_.find_last_of("\\/");
    // For C:\a.txt the slash at 2 gives file offset 3 and the dot at 4 gives extension offset 5; 0
    // means no extension.
    m_ofn.nFileOffset = WORD(slash == std::string::npos ? 0 : slash + 1);
    dot = path_.find_last_of('.');
    m_ofn.nFileExtension = WORD(dot == std::string::npos || dot < m_ofn.nFileOffset ? 0 : dot + 1);
    return IDOK;
}

CString CFileDialog::GetPathName() const {
    return CString(path_);
}
CString CFileDialog::GetFileName() const {
    size_t slash = path_.find_last_of("\\/");
    return CString(slash == std::string::npos ? path_ : path_.substr(slash + 1));
}
CString CFileDialog::GetFileExt() const {
    std::string name = GetFileName().GetString();
    // The last dot counts: a.tar.gz has the extension gz and the title a.tar.
    size_t dot = name.find_last_of('.');
    return CString(dot == std::string::npos ? std::string() : name.substr(dot + 1));
}
CString CFileDialog::GetFileTitle() const {
    std::string name = GetFileName().GetString();
    size_t dot = name.find_last_of('.');
    return CString(dot == std::string::npos ? name : name.substr(0, dot));
}
CString CFileDialog::GetFolderPath() const {
    // The result has no trailing slash and is empty for a bare file name.
    size_t slash = path_.find_last_of("\\/");
    return CString(slash == std::string::npos ? std::string() : path_.substr(0, slash));
}
