// CDialog: modal and modeless dialogs on templates.
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/resources/detail/DialogLayout.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

using namespace ionwright::detail;

// Runs template dialogs in two ways: DoModal disables the owner and loops until EndDialog, while
// Create and CreateIndirect return at once. Both paths turn a template into a DialogLayout and
// hand it to createDialogWindow, whose WM_INITDIALOG comes back to OnInitDialog. UpdateData(FALSE)
// fills the controls there and OnOK reads them back with UpdateData(TRUE). The flags in m_nFlags,
// together with modal_ and m_nModalResult, carry the modal state between EndDialog and DoModal.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_INITDIALOG, &CDialog::OnInitDialogMessage)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent) {
}
CDialog::CDialog(LPCSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}
CDialog::~CDialog() {
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow();
}

LRESULT CDialog::OnInitDialogMessage(WPARAM, LPARAM) {
    // The result travels back to createDialogWindow: nonzero lets it focus the first tab stop,
    // FALSE means the override has placed the focus itself.
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed validation keeps the dialog open, with nothing ended.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
    // WF_CONTINUEMODAL is raised before the window is created, so an EndDialog from within
    // OnInitDialog also takes this branch.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(result);
    else
        m_nModalResult = result;
    // Only hides the window; DoModal destroys it once its loop has returned. A modeless dialog
    // stays visible and needs DestroyWindow.
    if (m_hWnd && modal_)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::ContinueModal() {
    // The loop must also stop when the window was destroyed without EndDialog.
    return CWnd::ContinueModal() && IsWindow(m_hWnd);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    return Create(MAKEINTRESOURCE(templateId), parent);
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
    m_lpszTemplateName = templateName;
    // An id given to the constructor wins; a string name leaves the help id alone.
    if (IS_INTRESOURCE(templateName) && !m_nIDHelp)
        m_nIDHelp = UINT(reinterpret_cast<uintptr_t>(templateName));
    DialogLayout form;
    if (!findDialogLayout(templateName, form))
        return FALSE;
    if (!parent)
        parent = m_pParentWnd;
    // A child template gets no fallback to the main window, and createDialogWindow refuses a child
    // without a parent.
    if (!parent && !(form.style & WS_CHILD))
        parent = AfxGetMainWnd();
    m_pParentWnd = parent;
    modal_ = false;
    return createDialogWindow(*this, form, parent, false) ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal() {
    DialogLayout form;
    bool found = false;
    if (indirect_) {
        found = layoutFromTemplate(*indirect_, form);
    } else {
        found = findDialogLayout(m_lpszTemplateName, form);
    }
    if (!found)
        return -1;
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = parent ? topLevelOf(parent->GetSafeHwnd()) : ::GetActiveWindow();
    bool enableOwner = false;
    // Only an owner that was enabled is disabled, and enableOwner remembers it, so an owner
    // already disabled by an outer modal dialog stays disabled afterwards.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        enableOwner = true;
    }
    modal_ = true;
    // Stays the return value when the window cannot be created.
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    // A modal dialog is a top-level window with an owner, even when its template says child.
    form.style &= ~WS_CHILD;
    if (createDialogWindow(*this, form, owner ? CWnd::FromHandle(owner) : nullptr, true)) {
        // Skips the loop when the dialog was already ended during its initialization.
        if (m_nFlags & WF_CONTINUEMODAL) {
            DWORD flags = MLF_SHOWONIDLE;
            if (GetStyle() & DS_NOIDLEMSG)
                flags |= MLF_NOIDLEMSG;
            RunModalLoop(flags);
        }
        if (m_hWnd)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~WF_CONTINUEMODAL;
    // The owner is enabled before the dialog is destroyed; otherwise Windows would find it
    // disabled and activate some other window.
    if (enableOwner)
        ::EnableWindow(owner, TRUE);
    // Activation goes back to the owner only if the dialog has it or no window of this thread
    // does, so another active window keeps it.
    if (owner && IsWindow(owner) && (::GetActiveWindow() == m_hWnd || !::GetActiveWindow()))
        ::SetActiveWindow(owner);
    DestroyWindow();
    modal_ = false;
    return m_nModalResult;
}

BOOL CDialog::CreateIndirect(const ionwright::DialogTemplate& dialogTemplate, CWnd* parent) {
    DialogLayout form;
    if (!layoutFromTemplate(dialogTemplate, form))
        return FALSE;
    if (!parent)
        parent = m_pParentWnd;
    m_pParentWnd = parent;
    modal_ = false;
    return createDialogWindow(*this, form, parent, false) ? TRUE : FALSE;
}

BOOL CDialog::InitModalIndirect(const ionwright::DialogTemplate& dialogTemplate, CWnd* parent) {
    // Only the address is kept, so the template must live until DoModal has read it.
    indirect_ = &dialogTemplate;
    if (parent)
        m_pParentWnd = parent;
    return TRUE;
}

BOOL CDialog::CreateFromTemplate(const ionwright::DialogTemplate& dialogTemplate, CWnd* parent,
                                 bool modal) {
    // For a modal dialog TRUE means only that the template was recorded; the window appears when
    // the caller runs DoModal.
    if (modal) {
        InitModalIndirect(dialogTemplate, parent);
        return TRUE;
    }
    return CreateIndirect(dialogTemplate, parent);
}

// With lParam 0, wParam is a direction: 0 moves to the next tab stop, 1 to the previous one.
void CDialog::NextDlgCtrl() const {
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}
void CDialog::PrevDlgCtrl() const {
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}
void CDialog::GotoDlgCtrl(CWnd* control) {
    // A nonzero lParam marks wParam as a window handle instead of a direction.
    if (control)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}
void CDialog::SetDefID(UINT id) {
    ::SendMessage(m_hWnd, DM_SETDEFID, id, 0);
}
DWORD CDialog::GetDefID() const {
    // The id is in the low word and DC_HASDEFID in the high word, so take LOWORD of the result; 0
    // means no default button.
    return DWORD(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}
void CDialog::MapDialogRect(LPRECT rect) const {
    ::MapDialogRect(m_hWnd, rect);
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, void* info) {
    return CWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd)
        return FALSE;
    // Only keyboard messages for the dialog or its descendants go to IsDialogMessage, which
    // handles Tab, arrows, Enter and Escape; the rest are dispatched normally.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
        return ::IsDialogMessage(m_hWnd, msg);
    return FALSE;
}
