// Property pages and a plain property sheet (tabs over the pages, OK, Cancel and Apply).
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/framework/PropertyPage.h>
#include <ionwright/platform/windows/resources/detail/DialogLayout.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <algorithm>

// Runs a tabbed sheet whose pages are dialogs, their windows created when first activated. The
// sheet sends a page WM_NOTIFY with a PSN_ code, and CPropertyPage::OnNotify turns it into a
// virtual call and hands the answer back as the message result. A tab change asks the old page
// first and then goes to SetActivePage, while the buttons go through OnCommand. An index in pages_
// is also the tab index, so the two must change together. The sheet destroys page windows but does
// not delete the page objects, which must outlive their use here.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {
constexpr UINT kSheetTabId = 0x3020;
constexpr UINT kApplyId = 0x3021;
} // namespace

CPropertyPage::CPropertyPage() = default;
CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) {
    Construct(templateId, captionId);
}
CPropertyPage::CPropertyPage(LPCSTR templateName, UINT captionId) {
    m_lpszTemplateName = templateName;
    if (captionId)
        m_strCaption.LoadString(captionId);
}
CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Construct(UINT templateId, UINT captionId) {
    m_nIDTemplate = templateId;
    // The id is packed into the pointer, so buildWindow and SetActivePage can use
    // m_lpszTemplateName whether the page was given an id or a name.
    m_lpszTemplateName = MAKEINTRESOURCE(templateId);
    m_nIDHelp = templateId;
    if (captionId)
        m_strCaption.LoadString(captionId);
}

BOOL CPropertyPage::OnSetActive() {
    return TRUE;
}
// Moves the control values into the page's members. When that fails, FALSE becomes a nonzero
// answer in OnNotify, and the sheet stays on this page.
BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}
// OnOK is the hook for a derived page to store its values. The sheet has already sent
// PSN_KILLACTIVE to the active page by then, so its members are up to date.
BOOL CPropertyPage::OnApply() {
    OnOK();
    SetModified(FALSE);
    return TRUE;
}
void CPropertyPage::OnReset() {
    OnCancel();
}
BOOL CPropertyPage::OnQueryCancel() {
    return TRUE;
}
// A page does not end anything: its sheet does.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
void CPropertyPage::SetModified(BOOL changed) {
    modified_ = changed;
}

// The answers differ in sense by code: -1 refuses activation, while TRUE refuses to leave the page
// or to cancel. Codes not listed go on to CDialog.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm) {
        LRESULT r = 0;
        bool mine = true;
        switch (nm->code) {
        case PSN_SETACTIVE:
            r = OnSetActive() ? 0 : -1;
            break;
        case PSN_KILLACTIVE:
            r = OnKillActive() ? FALSE : TRUE;
            break;
        case PSN_APPLY:
            r = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID;
            break;
        case PSN_RESET:
            OnReset();
            break;
        case PSN_QUERYCANCEL:
            r = OnQueryCancel() ? FALSE : TRUE;
            break;
        default:
            mine = false;
        }
        if (mine) {
            if (result)
                *result = r;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : ""), m_pParentWnd(parent), initial_(int(selectPage)) {}
CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), initial_(int(selectPage)) {
    m_strCaption.LoadString(captionId);
}
CPropertySheet::~CPropertySheet() {
    // The window goes before tab_ is deleted, so the tab object still exists while its window is
    // torn down.
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow();
    delete tab_;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page)
        return;
    pages_.push_back(page);
    // On an open sheet the tab appears at once, but the page's window waits until SetActivePage
    // selects it.
    if (tab_ && tab_->GetSafeHwnd()) {
        tab_->InsertItem(int(pages_.size()) - 1, page->m_strCaption);
        layout();
    }
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it != pages_.end())
        RemovePage(int(it - pages_.begin()));
}

void CPropertySheet::RemovePage(int index) {
    if (index < 0 || index >= int(pages_.size()))
        return;
    CPropertyPage* p = pages_[size_t(index)];
    if (p->GetSafeHwnd())
        p->DestroyWindow();
    pages_.erase(pages_.begin() + index);
    if (tab_ && tab_->GetSafeHwnd())
        tab_->DeleteItem(index);
    if (active_ == index) {
        // The erase has moved later pages down, so the old index may now name another page. With
        // -1, SetActivePage finds no old page to hide.
        active_ = -1;
        if (!pages_.empty() && m_hWnd)
            SetActivePage(0);
    } else if (active_ > index) {
        // The same page stays active under its new index: with page 2 active, removing page 0
        // makes it 1.
        --active_;
    }
}

int CPropertySheet::GetPageCount() const {
    return int(pages_.size());
}
CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}
// Until a page has been activated this answers with the initial choice, or null if that index is
// out of range.
CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(active_ < 0 ? initial_ : active_);
}
int CPropertySheet::GetActiveIndex() const {
    return active_ < 0 ? initial_ : active_;
}
CTabCtrl* CPropertySheet::GetTabControl() const {
    return tab_;
}
void CPropertySheet::SetTitle(LPCSTR title, UINT) {
    m_strCaption = title ? title : "";
    if (m_hWnd)
        SetWindowText(m_strCaption);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? FALSE : SetActivePage(int(it - pages_.begin()));
}

// Before the window exists this just records where to start. Later, a FALSE from creation or from
// the page itself leaves active_ and the visible page as they were. The old page is not asked for
// permission here; the TCN_SELCHANGING handler does that.
BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= int(pages_.size()))
        return FALSE;
    if (!m_hWnd) {
        initial_ = index;
        return TRUE;
    }
    CPropertyPage* next = pages_[size_t(index)];
    if (!next->GetSafeHwnd()) {
        if (!next->Create(next->m_lpszTemplateName, this))
            return FALSE;
        layout();
    }
    NMHDR nm{m_hWnd, 0, PSN_SETACTIVE};
    if (next->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm)) == -1)
        return FALSE;
    if (CPropertyPage* old = GetPage(active_); old && old != next && old->GetSafeHwnd())
        old->ShowWindow(SW_HIDE);
    active_ = index;
    if (tab_)
        tab_->SetCurSel(index);
    next->ShowWindow(SW_SHOW);
    return TRUE;
}

void CPropertySheet::layout() {
    if (!tab_ || !tab_->GetSafeHwnd())
        return;
    CRect area;
    tab_->GetClientRect(&area);
    tab_->AdjustRect(FALSE, &area);
    // Pages are children of the sheet, not of the tab control, so the area must be in the sheet's
    // coordinates before they are moved.
    tab_->MapWindowPoints(this, &area);
    for (CPropertyPage* p : pages_)
        if (p->GetSafeHwnd())
            p->MoveWindow(&area);
}

bool CPropertySheet::buildWindow(CWnd* parent, DWORD style, bool) {
    // The sheet is as large as its largest page.
    CSize page(200, 120);
    for (CPropertyPage* p : pages_) {
        ionwright::detail::DialogLayout form;
        if (!ionwright::detail::findDialogLayout(p->m_lpszTemplateName, form))
            continue;
        SIZE u = ionwright::detail::dialogBaseUnitsFor(form.fontFace.empty() ? "MS Sans Serif"
                                                                             : form.fontFace,
                                                       form.pointSize > 0 ? form.pointSize : 8);
        // Template sizes are in dialog units, a quarter of the base width and an eighth of the
        // base height. With base units of 6 by 13, a 200 by 100 template gives 300 by 162 pixels.
        page.cx = std::max<LONG>(page.cx, form.cx * u.cx / 4);
        page.cy = std::max<LONG>(page.cy, form.cy * u.cy / 8);
    }
    HWND owner = parent ? ionwright::detail::topLevelOf(parent->GetSafeHwnd()) : nullptr;
    if (style == DWORD(-1))
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // Leaves room around the page for the tabs and the button row. A 300 by 162 page gives a
    // client area of 324 by 242.
    int cw = int(page.cx) + 24, ch = int(page.cy) + 80;
    RECT frame{0, 0, cw, ch};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    // WS_VISIBLE is held back so the sheet is not seen while it is being filled and centred.
    if (!CreateEx(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, "#32770", m_strCaption,
                  style & ~WS_VISIBLE, 60, 60, frame.right - frame.left, frame.bottom - frame.top,
                  owner, nullptr))
        return false;
    // A sheet shown a second time reuses its tab object and gives it a new window.
    tab_ = tab_ ? tab_ : new CTabCtrl;
    tab_->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(6, 6, cw - 6, ch - 40), this,
                 kSheetTabId);
    for (size_t i = 0; i < pages_.size(); ++i)
        tab_->InsertItem(int(i), pages_[i]->m_strCaption);
    // Right-aligns three 75-pixel buttons with 6-pixel gaps: at a width of 324 they start at 81,
    // 162 and 243, and the last ends at 318.
    int bx = cw - 6 - 3 * 75 - 2 * 6;
    const struct {
        UINT id;
        const char* text;
        DWORD type;
    } buttons[] = {{IDOK, "OK", BS_DEFPUSHBUTTON},
                   {IDCANCEL, "Cancel", BS_PUSHBUTTON},
                   {kApplyId, "&Apply", BS_PUSHBUTTON}};
    for (auto& b : buttons) {
        ::CreateWindowEx(0, "Button", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.type, bx,
                         ch - 30, 75, 23, m_hWnd, reinterpret_cast<HMENU>(uintptr_t(b.id)), nullptr,
                         nullptr);
        bx += 75 + 6;
    }
    CenterWindow();
    // A start index past the end selects the last page. The empty check must come first, since
    // clamp needs an upper bound not below the lower.
    if (!pages_.empty())
        SetActivePage(std::clamp(initial_, 0, int(pages_.size()) - 1));
    return true;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD) {
    if (!buildWindow(parent ? parent : m_pParentWnd, style, false))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Also ends the loop when the window has been destroyed without EndDialog.
BOOL CPropertySheet::ContinueModal() {
    return CWnd::ContinueModal() && IsWindow(m_hWnd);
}

void CPropertySheet::EndDialog(int result) {
    EndModalLoop(result);
    // During a modal run the window is left for DoModal to destroy after its loop; a modeless
    // sheet has to go here.
    if (!(m_nFlags & WF_MODALLOOP) && m_hWnd)
        DestroyWindow();
}

INT_PTR CPropertySheet::DoModal() {
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = parent ? ionwright::detail::topLevelOf(parent->GetSafeHwnd()) : nullptr;
    // An owner that was already disabled is left so afterwards, as another modal window may depend
    // on it.
    bool enableOwner = owner && ::IsWindowEnabled(owner);
    if (enableOwner)
        ::EnableWindow(owner, FALSE);
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    if (buildWindow(parent, DWORD(-1), true))
        RunModalLoop(MLF_SHOWONIDLE);
    m_nFlags &= ~WF_CONTINUEMODAL;
    // The owner is enabled before the sheet is destroyed, because Windows cannot hand activation
    // to a disabled window and might pick another application's.
    if (enableOwner)
        ::EnableWindow(owner, TRUE);
    if (owner && IsWindow(owner))
        ::SetActiveWindow(owner);
    for (CPropertyPage* p : pages_)
        if (p->GetSafeHwnd())
            p->DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
    // Page windows are gone but their objects remain, so the caller can read their members, and
    // the next run starts from initial_ again.
    active_ = -1;
    return m_nModalResult;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == IDOK || id == IDCANCEL || id == kApplyId)) {
        NMHDR nm{m_hWnd, 0, 0};
        // A page that was never opened has no window and answers 0, which equals PSNRET_NOERROR,
        // so it cannot block OK or Apply.
        auto tell = [&](CPropertyPage* p, UINT code) {
            nm.code = code;
            return p->GetSafeHwnd() ? p->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm))
                                    : 0;
        };
        if (id == IDCANCEL) {
            for (CPropertyPage* p : pages_)
                tell(p, PSN_RESET);
            EndDialog(IDCANCEL);
            return TRUE;
        }
        if (CPropertyPage* a = GetPage(active_); a && tell(a, PSN_KILLACTIVE))
            return TRUE;
        // Pages apply in order and the first PSNRET_INVALID keeps the sheet open. Pages before it
        // have already applied and are not rolled back.
        for (CPropertyPage* p : pages_)
            if (tell(p, PSN_APPLY) == PSNRET_INVALID)
                return TRUE;
        if (id == IDOK)
            EndDialog(IDOK);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm && tab_ && nm->hwndFrom == tab_->GetSafeHwnd()) {
        if (nm->code == TCN_SELCHANGING) {
            NMHDR kill{m_hWnd, 0, PSN_KILLACTIVE};
            CPropertyPage* a = GetPage(active_);
            // A nonzero result makes the tab control keep its current tab, so a page that fails
            // validation stays in front.
            LRESULT stay = a && a->GetSafeHwnd()
                               ? a->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kill))
                               : 0;
            if (result)
                *result = stay;
            return TRUE;
        }
        if (nm->code == TCN_SELCHANGE) {
            SetActivePage(tab_->GetCurSel());
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

void CPropertySheet::OnClose() {
    // Closing takes the Cancel route, so open pages get PSN_RESET and EndDialog finishes the
    // sheet.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
}
