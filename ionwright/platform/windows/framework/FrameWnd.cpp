// Frames: CFrameWnd with its control bars and view, CMDIFrameWnd and CMDIChildWnd, CControlBar.
#include <ionwright/platform/windows/framework/FormView.h>
#include <ionwright/platform/windows/framework/StatusBar.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <algorithm>

// The DYNCREATE classes can be made from their runtime class alone. CControlBar gets only type
// information, which is enough for the IsKindOf tests in the layout code.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// The two MDI classes declare no map of their own and share these entries; they differ through the
// virtual methods the handlers call, such as OnCreateClient and RecalcLayout.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFrameWnd* CWnd::GetParentFrame() const {
    // Starts at the parent, so a frame asking for its parent frame never gets itself.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(p);
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
    CFrameWnd* frame = IsKindOf(RUNTIME_CLASS(CFrameWnd))
                           ? const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this))
                           : GetParentFrame();
    // Climbs from frame to frame until one has no frame above it. For a view in a frame nested in
    // another frame, the outer one is returned; a window outside any frame gets null.
    while (frame) {
        CFrameWnd* up = frame->GetParentFrame();
        if (!up)
            break;
        frame = up;
    }
    return frame;
}

CControlBar::CControlBar() = default;
CControlBar::~CControlBar() = default;
// Answers with the present window size, so a bar keeps its height while the layout stretches its
// width: a bar of 300 by 22 in a client 500 wide becomes 500 by 22.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL) {
    CRect r;
    GetWindowRect(&r);
    return r.Size();
}
void CControlBar::PostNcDestroy() {
    if (m_bAutoDelete)
        delete this;
}

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // LoadFrame passes a null class name and relies on this default.
    if (!cs.lpszClass)
        cs.lpszClass = "AfxFrameOrView";
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR, DWORD exStyle, CCreateContext* context) {
    m_strTitle = title ? title : "";
    int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The default rectangle has 0 in right and bottom, so the differences above are no usable size
    // and all four values are replaced.
    if (rect.left == CW_USEDEFAULT)
        x = y = w = h = CW_USEDEFAULT;
    // The FWS_ bits are the framework's own and are masked out of the window style. The context
    // goes along as the creation parameter that OnCreate reads back.
    return CreateEx(exStyle, className, title,
                    style & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS), x, y, w, h,
                    parent ? parent->GetSafeHwnd() : nullptr, nullptr, context);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    CString title;
    title.LoadString(resourceId);
    return Create(nullptr, title, style, rectDefault, parent, nullptr, 0, context);
}

// Returning -1 makes window creation fail. The layout has to follow OnCreateClient, because a view
// is created with an empty rectangle and gets its size only there.
int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    createContext_ = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (!OnCreateClient(cs, createContext_))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (context && context->m_pNewViewClass)
        return CreateView(context) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CObject* made = context->m_pNewViewClass->CreateObject();
    // Deleting null does nothing, so one branch serves both a failed creation and an object that
    // is not a window.
    if (!made || !made->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete made;
        return nullptr;
    }
    auto* view = static_cast<CWnd*>(made);
    // The id matters: the layout and GetActiveView find the view by AFX_IDW_PANE_FIRST, so a view
    // created under another id is given no space by RepositionBars.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this,
                      id, context)) {
        // A view that failed deleted itself when its window went (or never had one).
        return nullptr;
    }
    return view;
}

// Lets each bar cut its strip off the client area and gives the pane the rest. In a client of 400
// by 300, a top bar 30 high takes 0 to 30, a bottom bar 20 high takes 280 to 300, and the pane
// gets 30 to 280.
void CFrameWnd::RepositionBars(LPRECT leftOver) {
    CRect client;
    GetClientRect(&client);
    std::vector<CWnd*> bars;
    CWnd* pane = nullptr;
    // The bars are collected first because the pane may come before them in the sibling order, and
    // its size is known only after the last bar. Bars found earlier end up nearer the edge.
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (c->IsKindOf(RUNTIME_CLASS(CControlBar)))
            bars.push_back(c);
        else if (UINT(c->GetDlgCtrlID()) == AFX_IDW_PANE_FIRST)
            pane = c;
    }
    for (CWnd* b : bars) {
        auto* bar = static_cast<CControlBar*>(b);
        // IsWindowVisible is also false while the frame itself is hidden. Testing the bar's own
        // WS_VISIBLE bit as well keeps room for a bar that will appear together with the frame.
        if (!bar->IsWindowVisible() && (bar->GetStyle() & WS_VISIBLE) == 0)
            continue;
        CSize size = bar->CalcFixedLayout(TRUE, TRUE);
        // A bar gets no more than what is left: with 10 pixels remaining, a bar 22 high becomes 10
        // high.
        int h = std::min<int>(size.cy, client.Height());
        if (bar->m_dwStyle & CBRS_ALIGN_TOP) {
            bar->MoveWindow(client.left, client.top, client.Width(), h);
            client.top += h;
        } else {
            bar->MoveWindow(client.left, client.bottom - h, client.Width(), h);
            client.bottom -= h;
        }
    }
    if (leftOver)
        *leftOver = client;
    if (pane)
        pane->MoveWindow(&client);
}

void CFrameWnd::RecalcLayout(BOOL) {
    RepositionBars();
}

// The recorded view counts only while it has a window. Otherwise the first pane is used if it is a
// view, so a frame answers even before SetActiveView was called.
CView* CFrameWnd::GetActiveView() const {
    if (activeView_ && IsWindow(activeView_->GetSafeHwnd()))
        return activeView_;
    CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_FIRST));
    return pane && pane->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(pane) : nullptr;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = activeView_;
    if (old == view)
        return;
    // Stored before the callbacks, so that a handler asking for the active view already sees the
    // new one. The old view is told first, then the new one; a null view only deactivates.
    activeView_ = view;
    if (notify && old && IsWindow(old->GetSafeHwnd()))
        old->OnActivateView(FALSE, view, old);
    if (notify && view)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
    CView* view = GetActiveView();
    // No notification yet: the view should hear of its activation only after its initial update.
    if (!activeView_ && view)
        SetActiveView(view, FALSE);
    // Runs before the frame is shown, so the views are filled when they first appear.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (makeVisible) {
        ActivateFrame();
        if (view && IsWindow(view->GetSafeHwnd()))
            view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int cmdShow) {
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    CDocument* doc = GetActiveDocument();
    if (!addToTitle || !doc)
        return;
    // A document titled Plan in a frame titled Editor gives "Plan - Editor". If either title is
    // empty, the other stands alone without the dash.
    CString t = m_strTitle;
    if (!doc->GetTitle().IsEmpty())
        t = m_strTitle.IsEmpty() ? doc->GetTitle() : doc->GetTitle() + " - " + m_strTitle;
    SetWindowText(t);
}

void CFrameWnd::SetMessageText(LPCSTR text) {
    CWnd* bar = GetDescendantWindow(int(AFX_IDW_STATUS_BAR), TRUE);
    if (bar && bar->IsKindOf(RUNTIME_CLASS(CStatusBar)))
        static_cast<CStatusBar*>(bar)->SetPaneText(0, text);
}

CControlBar* CFrameWnd::GetControlBar(UINT id) {
    CWnd* w = GetDescendantWindow(int(id), TRUE);
    return w && w->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(w) : nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (!bar)
        return;
    // SW_SHOWNA shows the bar without activating it. The layout follows at once, whatever the
    // delay argument says, to hand the bar's strip over or take it back.
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* info) {
    // The active view (and its document) first, then the frame, then the application.
    CView* view = GetActiveView();
    if (view && view->OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, info))
        return TRUE;
    CWinApp* app = AfxGetApp();
    // Without an application object the command is reported as not handled.
    return app && app->OnCmdMsg(id, code, extra, info);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnClose() {
    // Destroying the window ends in PostNcDestroy, which deletes the frame, so nothing may touch
    // the object after this call.
    DestroyWindow();
}
void CFrameWnd::OnDestroy() {
    // A window gets WM_DESTROY before its children do, so the pointer is dropped before the view
    // goes and deletes itself.
    activeView_ = nullptr;
    CWnd::OnDestroy();
}
void CFrameWnd::OnSetFocus(CWnd* old) {
    // A frame passes the focus on to its view, so keystrokes reach the view when the frame is
    // activated.
    CView* v = GetActiveView();
    if (v && IsWindow(v->GetSafeHwnd()))
        v->SetFocus();
    else
        CWnd::OnSetFocus(old);
}
LRESULT CFrameWnd::OnSizeParent(WPARAM, LPARAM) {
    return 0;
}
void CFrameWnd::PostNcDestroy() {
    delete this;
}

CMDIFrameWnd::CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    CRect c;
    GetClientRect(&c);
    // Stands in for the system's MDICLIENT class, which is why activation is tracked in active_.
    // The first pane id makes the base layout size it like a view. The context is not used here,
    // since views belong to the child frames.
    m_hWndMDIClient =
        CreateWindowEx(WS_EX_CLIENTEDGE, "AfxControlBar", "",
                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, c.Width(), c.Height(), m_hWnd,
                       reinterpret_cast<HMENU>(uintptr_t(AFX_IDW_PANE_FIRST)), nullptr, nullptr);
    return m_hWndMDIClient != nullptr;
}

void CMDIFrameWnd::RecalcLayout(BOOL notify) {
    CFrameWnd::RecalcLayout(notify);
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
    if (maximized)
        *maximized = active_ && active_->IsZoomed();
    return active_ && IsWindow(active_->GetSafeHwnd()) ? active_ : nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
    if (child && child->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        static_cast<CMDIChildWnd*>(child)->MDIActivate();
}

// The base fallback to the first pane would find only the client window here, so the active child
// is asked instead.
CView* CMDIFrameWnd::GetActiveView() const {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() {
    if (mdiFrame_ && mdiFrame_->active_ == this)
        mdiFrame_->active_ = nullptr;
}

BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                          CMDIFrameWnd* parent, CCreateContext* context) {
    // Without a parent, the application's main window serves if it is an MDI frame.
    if (!parent) {
        CWnd* main = AfxGetMainWnd();
        if (main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
            parent = static_cast<CMDIFrameWnd*>(main);
    }
    // Set before the window is created, so handlers running during creation can already use
    // GetMDIFrame.
    mdiFrame_ = parent;
    m_strTitle = title ? title : "";
    int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    // CW_USEDEFAULT works only for overlapped windows, so a fixed position and size replace it
    // here.
    if (rect.left == CW_USEDEFAULT) {
        x = y = 0;
        w = 480;
        h = 360;
    }
    HWND holder = parent ? parent->m_hWndMDIClient : nullptr;
    if (holder) {
        // WS_CHILD and WS_POPUP exclude each other, so one is set and the other removed.
        style |= WS_CHILD;
        style &= ~WS_POPUP;
    } else {
        // Without an MDI frame the child frame stands on its own.
        style &= ~WS_CHILD;
    }
    BOOL ok =
        CreateEx(WS_EX_MDICHILD, className, title, style, x, y, w, h, holder, nullptr, context);
    // On failure the object may already have deleted itself, so only local variables are used from
    // here unless creation succeeded.
    if (ok && parent)
        parent->active_ = this;
    return ok;
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    CString title;
    title.LoadString(resourceId);
    // A parent that is not an MDI frame is dropped, and Create then tries the main window.
    CMDIFrameWnd* frame = parent && parent->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))
                              ? static_cast<CMDIFrameWnd*>(parent)
                              : nullptr;
    return Create(nullptr, title, style, rectDefault, frame, context);
}

void CMDIChildWnd::MDIActivate() {
    // Recorded first, so handlers triggered by the activation or focus change below find this
    // child as the active one.
    if (mdiFrame_)
        mdiFrame_->active_ = this;
    BringWindowToTop();
    if (CView* v = GetActiveView())
        v->SetFocus();
}
void CMDIChildWnd::MDIDestroy() {
    DestroyWindow();
}
void CMDIChildWnd::MDIMaximize() {
    ShowWindow(SW_MAXIMIZE);
}
void CMDIChildWnd::MDIRestore() {
    ShowWindow(SW_RESTORE);
}
void CMDIChildWnd::ActivateFrame(int cmdShow) {
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    MDIActivate();
}
void CMDIChildWnd::OnDestroyChild() {
    if (mdiFrame_ && mdiFrame_->active_ == this)
        mdiFrame_->active_ = nullptr;
}
