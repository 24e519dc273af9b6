/*
 * Runs a tab strip in which each tab stands for one dialog page. Two lists are kept apart:
 * m_TabObjects holds the tabs with their pages, and m_StripIds holds the template ids in strip
 * order, so a strip position is not an object index and is translated through the id. Methods that
 * change the strip then pick a page through switchTabPage, which tracks the one being shown. Pages
 * are built in OnInitialUpdate, or by addNewTab when the tab control already exists.
 */
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/tune/TabFormView.h>
#include <ionwright/tune/TuneResourceIds.h>

#include <algorithm>
#include <cstring>
#include <new>

IMPLEMENT_DYNAMIC(CTabFormView, CFormView)

BEGIN_MESSAGE_MAP(CTabFormView, CFormView)
ON_NOTIFY(TCN_SELCHANGE, IDC_TABCONTROL, &CTabFormView::OnSelchangeTabcontrol)
ON_BN_CLICKED(IDC_BT_OK, &CTabFormView::OnClickedBtOK)
ON_BN_CLICKED(IDC_BT_CANCEL, &CTabFormView::OnClickedBtCancel)
ON_BN_CLICKED(IDC_BT_HELP, &CTabFormView::OnClickedBtHelp)
END_MESSAGE_MAP()

namespace {

// The page notifications a page receives when it stops and starts being the one shown.
constexpr UINT kSelectionChanged = UINT(-200);
constexpr UINT kSelectionChanging = UINT(-201);

// The page gets the WM_NOTIFY as if the tab control had sent it. SendMessage returns only after
// the page has handled it, so the header can live on the stack; the answer is ignored, so a page
// cannot refuse the switch.
void notifyPage(CWnd* page, const CTabCtrl& tabs, UINT code) {
    NMHDR header{};
    header.hwndFrom = tabs.GetSafeHwnd();
    header.idFrom = IDC_TABCONTROL;
    header.code = code;
    page->SendMessage(WM_NOTIFY, WPARAM(IDC_TABCONTROL), LPARAM(&header));
}

} // namespace

CTabFormView::CTabFormView(UINT nIDTemplate)
    : CFormView(nIDTemplate), m_nFormTemplateId(nIDTemplate) {
    m_TabObjects.Reserve(nInitialArraySize);
}

CTabFormView::~CTabFormView() = default;

// m_TabCtrl has no window until the first data exchange binds it, which is why other methods test
// GetSafeHwnd.
void CTabFormView::DoDataExchange(CDataExchange* pDX) {
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TABCONTROL, m_TabCtrl);
}

CTabObject* CTabFormView::findTab(UINT nTemplateId) const {
    const int index = getPageIndex(nTemplateId);
    return index < 0 ? nullptr : m_TabObjects.GetTab(index);
}

CWnd* CTabFormView::GetPage(UINT nTemplateId) const {
    CTabObject* tab = findTab(nTemplateId);
    return tab ? tab->m_pPage : nullptr;
}

int CTabFormView::getPageIndex(UINT nTemplateId) const {
    for (int i = 0; i < m_TabObjects.GetSize(); ++i)
        if (m_TabObjects.GetTab(i)->m_nTemplateId == nTemplateId)
            return i;
    return nNOTFOUND;
}

// A missing id gives the strip's size, not nNOTFOUND as in getPageIndex, so callers compare with
// GetSize.
int CTabFormView::getTabIndex(UINT nTemplateId) const {
    for (int i = 0; i < m_StripIds.GetSize(); ++i)
        if (m_StripIds[i] == nTemplateId)
            return i;
    return m_StripIds.GetSize();
}

int CTabFormView::addTabObject(const CRuntimeClass* pRuntimeClass, CDocument*, UINT nTemplateId,
                               const char* title) {
    auto* tab = new (std::nothrow) CTabObject(pRuntimeClass, nTemplateId, title);
    if (!tab) {
        ::MessageBox(GetSafeHwnd(), "Error: couldn't create a tab object\n", nullptr,
                     MB_ICONEXCLAMATION);
        return 0;
    }
    m_TabObjects.Add(tab);
    m_StripIds.Add(nTemplateId);
    ++m_nTabObjects;
    ++m_nTabs;
    return 1;
}

int CTabFormView::addNewTab(const CRuntimeClass* pRuntimeClass, CDocument* pDocument,
                            UINT nTemplateId, const char* title) {
    if (!addTabObject(pRuntimeClass, pDocument, nTemplateId, title))
        return 0;
    const int index = m_TabObjects.GetSize() - 1;
    CTabObject* tab = m_TabObjects.GetTab(index);
    const int position = m_StripIds.GetSize() - 1;
    if (m_TabCtrl.InsertItem(position, title ? title : "") < 0)
        return 0;
    tab->m_nTabPosition = position;
    if (!createTabPage(index, FALSE, FALSE))
        return 0;
    // The first tab's page was placed before the strip height was known; this moves it below the
    // strip.
    refreshStripHeight();
    return 1;
}

void CTabFormView::refreshStripHeight() {
    CRect item;
    if (m_TabCtrl.GetItemCount() > 0 && m_TabCtrl.GetItemRect(0, &item) &&
        item.bottom != m_nStripHeight) {
        m_nStripHeight = item.bottom;
        resizeAllPages();
    }
}

CWnd* CTabFormView::createTabPage(int index, BOOL border, BOOL visible) {
    if (index < 0 || index >= m_TabObjects.GetSize())
        return nullptr;
    CTabObject* tab = m_TabObjects.GetTab(index);
    if (!tab->m_pRuntimeClass)
        return nullptr;
    CObject* object = tab->m_pRuntimeClass->CreateObject();
    auto* page = dynamic_cast<CDialog*>(object);
    if (!page) {
        // CreateObject may have given null or an object that is no dialog; delete accepts both.
        delete object;
        return nullptr;
    }
    if (!page->Create(tab->m_nTemplateId, &m_TabCtrl)) {
        delete page;
        return nullptr;
    }
    CRect rect;
    findSizeOfPage(rect);
    page->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    // The old page goes only once its replacement exists, so a failure above leaves the tab with
    // the page it had.
    delete tab->m_pPage;
    tab->m_pPage = page;
    page->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    if (border)
        page->ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
    else
        page->ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
    return page;
}

void CTabFormView::findSizeOfPage(CRect& rect) {
    if (m_TabCtrl.GetSafeHwnd())
        m_TabCtrl.GetClientRect(&rect);
    else
        rect.SetRectEmpty();
    // The page is a child of the tab control, so these are its client coordinates. A 400 by 300
    // area with a strip height of 25 gives a page from (2, 28) to (398, 298).
    rect.left += 2;
    rect.right -= 2;
    rect.bottom -= 2;
    rect.top += m_nStripHeight + 3;
}

void CTabFormView::resizeAllPages() {
    CRect rect;
    findSizeOfPage(rect);
    for (int i = 0; i < m_TabObjects.GetSize(); ++i)
        if (CWnd* page = m_TabObjects.GetTab(i)->m_pPage)
            if (page->GetSafeHwnd())
                page->MoveWindow(&rect);
}

void CTabFormView::switchTabPage(int position) {
    if (position < 0 || position >= m_nTabObjects || m_StripIds.IsEmpty() ||
        position >= m_StripIds.GetSize())
        return;
    // If tab 101 of 101, 102, 103 is unmapped and mapped again, the strip reads 102, 103, 101, and
    // position 0 leads to object index 1.
    const int index = getPageIndex(m_StripIds[position]);
    if (index < 0)
        return;
    CWnd* page = m_TabObjects.GetTab(index)->m_pPage;
    if (!page || page == m_pCurrentPage)
        return;
    // The outgoing page is told and hidden before the incoming one is told and shown, so the two
    // are not visible together.
    if (m_pCurrentPage && m_pCurrentPage->GetSafeHwnd()) {
        notifyPage(m_pCurrentPage, m_TabCtrl, kSelectionChanging);
        m_pCurrentPage->ShowWindow(SW_HIDE);
    }
    notifyPage(page, m_TabCtrl, kSelectionChanged);
    page->ShowWindow(SW_SHOW);
    m_pCurrentPage = page;
    m_nCurrentIndex = index;
    Invalidate();
}

int CTabFormView::MapPage(UINT nTemplateId) {
    CTabObject* tab = findTab(nTemplateId);
    if (!tab)
        return 0;
    if (tab->m_bShown)
        return 1;
    tab->m_bShown = 1;
    // A tab put back goes to the end of the strip, not to its former place.
    tab->m_nTabPosition = m_StripIds.GetSize();
    m_StripIds.Add(nTemplateId);
    ++m_nTabs;
    if (m_TabCtrl.GetSafeHwnd()) {
        m_TabCtrl.InsertItem(tab->m_nTabPosition, tab->m_pTitle ? tab->m_pTitle : "");
        // SetCurSel sends no TCN_SELCHANGE, so the page has to be switched explicitly.
        m_TabCtrl.SetCurSel(0);
        switchTabPage(0);
    }
    return 1;
}

// Takes a tab out of the strip: its item, its id and the positions after it.
int CTabFormView::takeOutOfStrip(UINT nTemplateId, bool selectFirst) {
    const int position = getTabIndex(nTemplateId);
    if (position >= m_StripIds.GetSize())
        return -1;
    CTabObject* tab = findTab(nTemplateId);
    // Switching while the tab is still in the strip lets its page be notified and hidden in the
    // normal way. At position 0 there is no earlier tab to move to, so the block below clears the
    // page and the caller selects the new first tab.
    if (selectFirst && position != 0 && m_TabCtrl.GetSafeHwnd()) {
        m_TabCtrl.SetCurSel(0);
        switchTabPage(0);
    }
    if (tab && tab->m_pPage == m_pCurrentPage && m_pCurrentPage) {
        // The page going out must not stay current.
        if (m_pCurrentPage->GetSafeHwnd()) {
            notifyPage(m_pCurrentPage, m_TabCtrl, kSelectionChanging);
            m_pCurrentPage->ShowWindow(SW_HIDE);
        }
        m_pCurrentPage = nullptr;
        m_nCurrentIndex = -1;
    }
    m_StripIds.RemoveAt(position);
    --m_nTabs;
    if (m_TabCtrl.GetSafeHwnd())
        m_TabCtrl.DeleteItem(position);
    // Positions behind the gap move down by one: taking 1 out of 0, 1, 2 leaves 0 and 1. Tabs
    // already taken out hold -1 and are not touched.
    for (int i = 0; i < m_TabObjects.GetSize(); ++i) {
        CTabObject* other = m_TabObjects.GetTab(i);
        if (other->m_nTabPosition > position)
            --other->m_nTabPosition;
    }
    if (tab)
        tab->m_nTabPosition = -1;
    return position;
}

int CTabFormView::UnmapPage(UINT nTemplateId) {
    CTabObject* tab = findTab(nTemplateId);
    if (!tab)
        return 0;
    if (!tab->m_bShown)
        return 1;
    tab->m_bShown = 0;
    takeOutOfStrip(nTemplateId, false);
    // Unlike removeTab, this goes back to the first tab whichever page was showing.
    if (m_TabCtrl.GetSafeHwnd() && !m_StripIds.IsEmpty()) {
        m_TabCtrl.SetCurSel(0);
        switchTabPage(0);
    }
    Invalidate();
    return 1;
}

// Keeps the tab's object and page, so m_nTabObjects does not change and MapPage can bring the tab
// back. Returns 0 for a tab already out of the strip.
int CTabFormView::removeTab(UINT nTemplateId) {
    if (m_nTabObjects < 2)
        return 0;
    CTabObject* tab = findTab(nTemplateId);
    if (!tab || takeOutOfStrip(nTemplateId, true) < 0)
        return 0;
    tab->m_bShown = 0;
    refreshStripHeight();
    if (!m_pCurrentPage && !m_StripIds.IsEmpty()) {
        m_TabCtrl.SetCurSel(0);
        switchTabPage(0);
    }
    return 1;
}

int CTabFormView::deleteTab(UINT nTemplateId) {
    if (m_nTabObjects < 2)
        return 0;
    const int index = getPageIndex(nTemplateId);
    if (index < 0)
        return 0;
    // The result is not needed, since a tab already out of the strip can still be deleted. This
    // must precede the delete, because it looks the tab up and lets go of its page if that is
    // current.
    takeOutOfStrip(nTemplateId, true);
    delete m_TabObjects.GetTab(index);
    m_TabObjects.RemoveAt(index);
    --m_nTabObjects;
    // Later objects move down, so a current index of 3 becomes 2 when index 1 goes.
    if (m_nCurrentIndex > index)
        --m_nCurrentIndex;
    refreshStripHeight();
    if (!m_pCurrentPage && !m_StripIds.IsEmpty()) {
        m_TabCtrl.SetCurSel(0);
        switchTabPage(0);
    }
    return 1;
}

int CTabFormView::ChangeTabTitle(UINT nTemplateId, const char* title) {
    CTabObject* tab = findTab(nTemplateId);
    if (!tab)
        return 0;
    // Only the pointer is kept, so the text must stay valid: MapPage and OnInitialUpdate read it
    // again.
    tab->m_pTitle = title;
    const int position = getTabIndex(nTemplateId);
    if (m_TabCtrl.GetSafeHwnd() && position < m_StripIds.GetSize()) {
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(title ? title : "");
        m_TabCtrl.SetItem(position, &item);
    }
    return 1;
}

void CTabFormView::closeFormView() {
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // The close goes to the parent if that is an MDI child frame, otherwise one level up where
    // there is one. It is posted, so the button handler returns before the frame closes.
    CWnd* frame = parent;
    if (!parent->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) && parent->GetParent())
        frame = parent->GetParent();
    frame->PostMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void CTabFormView::OnClickedBtOK() {
    closeFormView();
}
void CTabFormView::OnClickedBtCancel() {
    closeFormView();
}

void CTabFormView::OnSelchangeTabcontrol(NMHDR*, LRESULT* pResult) {
    switchTabPage(m_TabCtrl.GetCurSel());
    if (pResult)
        *pResult = 0;
}

void CTabFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    CFormView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    // OnInitialUpdate leaves the pages hidden; the first activation brings up the first one, and
    // later activations keep the page in use.
    if (bActivate && m_nTabObjects > 0 && !m_pCurrentPage)
        switchTabPage(0);
}

void CTabFormView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    ResizeParentToFit(FALSE);
    if (!m_TabCtrl.GetSafeHwnd())
        return;
    // The strip is rebuilt from m_StripIds, so items inserted earlier do not appear twice.
    m_TabCtrl.DeleteAllItems();
    for (int i = 0; i < m_StripIds.GetSize(); ++i) {
        CTabObject* tab = findTab(m_StripIds[i]);
        m_TabCtrl.InsertItem(i, tab && tab->m_pTitle ? tab->m_pTitle : "");
        if (tab)
            tab->m_nTabPosition = i;
    }
    m_TabCtrl.SetItemSize(CSize(kTabWidth, kTabHeight));
    m_TabCtrl.SetCurSel(0);
    // findSizeOfPage uses the strip height, so it is read before the pages are created.
    CRect item;
    if (m_TabCtrl.GetItemCount() > 0 && m_TabCtrl.GetItemRect(0, &item))
        m_nStripHeight = item.bottom;
    // Tabs out of the strip get a page too, so that MapPage has one to show. A page that fails
    // ends the method, and m_bInitialised is not set.
    for (int i = 0; i < m_TabObjects.GetSize(); ++i)
        if (!createTabPage(i, FALSE, FALSE))
            return;
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    m_nCurrentIndex = -1;
    m_bInitialised = 1;
}
