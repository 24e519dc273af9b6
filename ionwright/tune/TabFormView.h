#pragma once
// A form view that hosts one dialog page per tab of its tab control (id 10720). A derived view
// adds its tabs (runtime class of the page, template id, title) before the initial update; the
// view creates the pages hidden inside the tab control and shows one at a time. Tabs can be
// taken out of the strip and put back without destroying their pages.
#include <ionwright/platform/windows/framework/FormView.h>
#include <ionwright/platform/windows/framework/TabCtrl.h>
#include <ionwright/tune/TabObject.h>

class CTabFormView : public CFormView {
    DECLARE_DYNAMIC(CTabFormView)
public:
    enum {
        nNOTFOUND = -1,
        nInitialArraySize = 8,
        nGrowArrayFactor = 4,
        nROOMBETWEENOKCANHELPBUT = 3,
        nMINSCRWIDTH = 0,
        nMINSCRHEIGHT = 132,
    };
    static constexpr int kTabWidth = 120;
    static constexpr int kTabHeight = 23;

    explicit CTabFormView(UINT nIDTemplate);
    ~CTabFormView() override;

    CWnd* GetPage(UINT nTemplateId) const;
    CTabCtrl& GetTabCtrl() { return m_TabCtrl; }
    CWnd* GetCurrentPage() const { return m_pCurrentPage; }
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    int GetTabCount() const { return m_nTabs; }
    int GetTabObjectCount() const { return m_nTabObjects; }
    int GetStripHeight() const { return m_nStripHeight; }
    BOOL IsInitialised() const { return m_bInitialised; }
    // The template ids in the strip, in order.
    const CDWordArray& GetStripIds() const { return m_StripIds; }
    const CTabObArray& GetTabObjects() const { return m_TabObjects; }

    int MapPage(UINT nTemplateId);
    int UnmapPage(UINT nTemplateId);
    int ChangeTabTitle(UINT nTemplateId, const char* title);
    int getPageIndex(UINT nTemplateId) const;
    int getTabIndex(UINT nTemplateId) const;
    void switchTabPage(int position);

    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnSelchangeTabcontrol(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClickedBtOK();
    void OnClickedBtCancel();
    void OnClickedBtHelp() {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int addTabObject(const CRuntimeClass* pRuntimeClass, CDocument* pDocument, UINT nTemplateId,
                     const char* title);
    int addNewTab(const CRuntimeClass* pRuntimeClass, CDocument* pDocument, UINT nTemplateId,
                  const char* title);
    CWnd* createTabPage(int index, BOOL border, BOOL visible);
    void findSizeOfPage(CRect& rect);
    void resizeAllPages();
    int removeTab(UINT nTemplateId);
    int deleteTab(UINT nTemplateId);
    void closeFormView();
    // Reads the strip height from the first item; resizes the pages when it changed.
    void refreshStripHeight();
    CTabObject* findTab(UINT nTemplateId) const;
    int takeOutOfStrip(UINT nTemplateId, bool destroy);

    int m_nTabs = 0;
    CTabCtrl m_TabCtrl;
    int m_bInitialised = 0;
    int m_nStripHeight = 0;
    CWnd* m_pCurrentPage = nullptr;
    CTabObArray m_TabObjects;
    int m_nCurrentIndex = -1;
    CDWordArray m_StripIds;
    int m_nTabObjects = 0;
    UINT m_nFormTemplateId;

    DECLARE_MESSAGE_MAP()
};
