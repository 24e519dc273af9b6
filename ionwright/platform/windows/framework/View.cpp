// Views: CView (drawn by OnDraw, tied to a document), CScrollView and CFormView (a view on a
// dialog template with its controls).
#include <ionwright/platform/windows/framework/FormView.h>
#include <ionwright/platform/windows/resources/detail/DialogLayout.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CView::CView() = default;
CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = "AfxFrameOrView";
    if (cs.style & WS_BORDER) {
        cs.style &= ~LONG(WS_BORDER);
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
    delete this;
}

void CView::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (CDC* cdc = ionwright::dcFromHandle(dc))
        OnDraw(cdc);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}
void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}
void CView::OnActivateView(BOOL activate, CView*, CView*) {
    if (activate) {
        HWND top = ionwright::detail::topLevelOf(m_hWnd);
        if (!top || ::GetActiveWindow() == top)
            SetFocus();
    }
}
void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, void* info) {
    if (CWnd::OnCmdMsg(id, code, extra, info))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, info);
}

CScrollView::CScrollView() = default;

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
    m_nMapMode = mapMode;
    total_ = total;
    page_ = page;
    line_ = line;
    scaleToFit_ = false;
    updateBars();
}

void CScrollView::SetScaleToFitSize(SIZE total) {
    total_ = total;
    scaleToFit_ = true;
    ShowScrollBar(SB_BOTH, FALSE);
}

CPoint CScrollView::GetScrollPosition() const {
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

void CScrollView::ScrollToPosition(POINT pt) {
    CPoint old = GetScrollPosition();
    SetScrollPos(SB_HORZ, pt.x);
    SetScrollPos(SB_VERT, pt.y);
    CPoint now = GetScrollPosition();
    int dx = old.x - now.x, dy = old.y - now.y;
    if (!dx && !dy)
        return;
    // The contents move with the position: child controls of a form move too.
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        c->GetWindowRect(&r);
        ScreenToClient(&r);
        c->SetWindowPos(nullptr, r.left + dx, r.top + dy, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Invalidate();
}

void CScrollView::updateBars() {
    if (!m_hWnd || scaleToFit_)
        return;
    CRect c;
    GetClientRect(&c);
    bool h = total_.cx > c.Width() + ((GetStyle() & WS_VSCROLL) ? 16 : 0);
    bool v = total_.cy > c.Height() + ((GetStyle() & WS_HSCROLL) ? 16 : 0);
    DWORD want = (h ? WS_HSCROLL : 0) | (v ? WS_VSCROLL : 0);
    if ((GetStyle() & (WS_HSCROLL | WS_VSCROLL)) != want)
        ModifyStyle(WS_HSCROLL | WS_VSCROLL, want, SWP_FRAMECHANGED);
    GetClientRect(&c);
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    si.nMax = std::max<int>(0, total_.cx - 1);
    si.nPage = UINT(std::max(0, int(c.Width())));
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = std::max<int>(0, total_.cy - 1);
    si.nPage = UINT(std::max(0, int(c.Height())));
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CScrollView::ResizeParentToFit(BOOL shrinkOnly) {
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    CRect client;
    GetClientRect(&client);
    int dx = total_.cx - client.Width();
    int dy = total_.cy - client.Height();
    if (shrinkOnly) {
        dx = std::min(dx, 0);
        dy = std::min(dy, 0);
    }
    if (!dx && !dy)
        return;
    CRect fr;
    frame->GetWindowRect(&fr);
    frame->SetWindowPos(nullptr, 0, 0, std::max(0, fr.Width() + dx), std::max(0, fr.Height() + dy),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
}

void CScrollView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    updateBars();
}

namespace {
int scrollTo(UINT code, UINT pos, int cur, int line, int page, int limit) {
    switch (code) {
    case SB_LINEUP:
        return cur - line;
    case SB_LINEDOWN:
        return cur + line;
    case SB_PAGEUP:
        return cur - page;
    case SB_PAGEDOWN:
        return cur + page;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return limit;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return int(pos);
    default:
        return cur;
    }
}
} // namespace

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar)
        return CView::OnHScroll(code, pos, bar);
    CRect c;
    GetClientRect(&c);
    CPoint p = GetScrollPosition();
    p.x = scrollTo(code, pos, p.x, line_.cx ? line_.cx : 16, page_.cx ? page_.cx : c.Width(),
                   GetScrollLimit(SB_HORZ));
    ScrollToPosition(p);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar)
        return CView::OnVScroll(code, pos, bar);
    CRect c;
    GetClientRect(&c);
    CPoint p = GetScrollPosition();
    p.y = scrollTo(code, pos, p.y, line_.cy ? line_.cy : 16, page_.cy ? page_.cy : c.Height(),
                   GetScrollLimit(SB_VERT));
    ScrollToPosition(p);
}

CFormView::CFormView(UINT templateId)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_nIDHelp(templateId) {}
CFormView::CFormView(LPCSTR templateName) : m_lpszTemplateName(templateName) {}
CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       CCreateContext* context) {
    ionwright::detail::DialogLayout form;
    if (!parent || !ionwright::detail::findDialogLayout(m_lpszTemplateName, form)) {
        PostNcDestroy();
        return FALSE;
    }
    form.style = (form.style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_DISABLED | WS_THICKFRAME |
                                 WS_SYSMENU | DS_MODALFRAME | WS_BORDER)) |
                 WS_CHILD;
    if (!ionwright::detail::createDialogWindow(*this, form, parent, false, id)) {
        if (!m_hWnd)
            PostNcDestroy();
        return FALSE;
    }
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    if (style & WS_BORDER)
        ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    CRect client;
    GetClientRect(&client);
    SetScrollSizes(1, client.Size());
    CRect r(rect);
    if (!r.IsRectEmpty())
        MoveWindow(&r, FALSE);
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOWNA);
    return TRUE;
}

void CFormView::OnInitialUpdate() {
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd)
        return FALSE;
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
        return ::IsDialogMessage(m_hWnd, msg);
    return FALSE;
}

void CFormView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    if (!activate) {
        HWND f = ::GetFocus();
        if (f && ::IsChild(m_hWnd, f))
            focus_ = f;
    }
    CScrollView::OnActivateView(activate, activateView, deactiveView);
}

void CFormView::OnSetFocus(CWnd* old) {
    HWND f = focus_ && IsWindow(focus_) && ::IsChild(m_hWnd, focus_)
                 ? focus_
                 : ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
    if (f)
        ::SetFocus(f);
    else
        CScrollView::OnSetFocus(old);
}
