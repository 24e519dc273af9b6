/*
 * Declares how documents, views and frames are tied together. A CCreateContext travels through
 * window creation as the creation parameter; CFrameWnd::OnCreate picks it up and CreateView makes
 * the view from the runtime class it carries. A document keeps pointers to its views and a view
 * points back to its document, while a frame tracks one active view, through which it finds
 * commands' first target, the focus and the document for its title. An MDI frame adds a level: it
 * tracks an active child frame and asks that child for the view and document.
 */
#pragma once
// The document-view frame, as far as views in a frame need it: CDocument, CView, CScrollView,
// CFormView (a view on a dialog template), CFrameWnd, CMDIFrameWnd, CMDIChildWnd, CControlBar
// and CCreateContext. Frames and views live on the heap and delete themselves when their window
// is destroyed, as in the framework.
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <vector>

class CView;
class CDocument;
class CFrameWnd;
class CDocTemplate;
class CControlBar;
class CMDIChildWnd;

// Tells a frame what to build inside itself. A null m_pNewViewClass is valid and gives a frame
// without a view. Only the pointer goes through window creation, so the structure has to stay
// alive until the frame's Create or LoadFrame returns.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNCREATE(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCSTR path, BOOL addToMru = TRUE);
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR path);
    virtual void OnCloseDocument();
    // An empty hook: the base document holds no content of its own, so a derived document that
    // does must override this.
    virtual void DeleteContents() {}
    virtual void OnChangedViewList();

    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;

private:
    // Plain pointers that own nothing; destroying the vector destroys no view.
    std::vector<CView*> views_;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Pure, so a class straight below CView has to draw. CScrollView and CFormView supply empty
    // bodies instead.
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    virtual void OnActivateFrame(UINT state, CFrameWnd* frame);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    // Has the two-word signature that ON_MESSAGE entries call, unlike the cracked handlers above
    // it.
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    // Null for a view without a document. GetDocument passes that null on, and so does
    // CFrameWnd::GetActiveDocument, so callers have to test for it.
    CDocument* m_pDocument = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();
    static const SIZE sizeDefault;
    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault,
                        const SIZE& line = sizeDefault);
    CSize GetTotalSize() const { return total_; }
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);
    // Sizes the parent frame so the view's client is the total size (only smaller with
    // shrinkOnly).
    void ResizeParentToFit(BOOL shrinkOnly = TRUE);
    void SetScaleToFitSize(SIZE total);
    void OnDraw(CDC*) override {}
    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);

    int m_nMapMode = 1;

protected:
    void updateBars();
    DECLARE_MESSAGE_MAP()

private:
    // All three sizes start at zero, so GetTotalSize answers 0 by 0 until a size has been set.
    CSize total_{0, 0};
    CSize page_{0, 0};
    CSize line_{0, 0};
    bool scaleToFit_ = false;
};

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT templateId);
    explicit CFormView(LPCSTR templateName);
    ~CFormView() override;

    // Creates the view's window from its dialog template, with the template's controls.
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
    void OnInitialUpdate() override;
    // The template's controls paint themselves, which leaves nothing for the form to draw.
    void OnDraw(CDC*) override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    void OnSetFocus(CWnd* old);
    DECLARE_MESSAGE_MAP()

private:
    HWND focus_ = nullptr;
};

// A window that CFrameWnd::RepositionBars docks along the top or bottom edge. Unlike a frame, it
// deletes itself only when m_bAutoDelete is set, so by default a bar can be a plain member of its
// frame object.
class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    // Accepted and ignored; a bar stays where the frame's layout puts it.
    void EnableDocking(DWORD) {}
    // The frame's layout reads only the CBRS_ALIGN_TOP bit; a bar without it, as with the default
    // of 0, goes to the bottom.
    DWORD m_dwStyle = 0;
    BOOL m_bAutoDelete = FALSE;

protected:
    void PostNcDestroy() override;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;
    // CW_USEDEFAULT in the left field is the mark that both Create methods test for to choose the
    // default placement.
    static const CRect rectDefault;

    virtual BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* parent = nullptr,
                        LPCSTR menuName = nullptr, DWORD exStyle = 0,
                        CCreateContext* context = nullptr);
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    // Places the control bars (status bar at the bottom) and gives the rest to the view.
    virtual void RecalcLayout(BOOL notify = TRUE);
    // Virtual because an MDI frame answers through its active child. Command routing, focus and
    // GetActiveDocument all call it, so an override redirects them too.
    virtual CView* GetActiveView() const;
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    // Sends OnInitialUpdate to the frame's views and shows the frame.
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void SetMessageText(LPCSTR text);
    CControlBar* GetControlBar(UINT id);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    void RepositionBars(LPRECT clientLeft = nullptr);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnDestroy();
    void OnSetFocus(CWnd* old);
    LRESULT OnSizeParent(WPARAM, LPARAM);

    BOOL m_bAutoMenuEnable = TRUE;
    CString m_strTitle;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Not owned. It may be null although the frame has a view; GetActiveView then falls back to
    // the child with the first pane id.
    CView* activeView_ = nullptr;
    // Borrowed from the caller of Create and set in OnCreate; count on it only while creation is
    // running.
    CCreateContext* createContext_ = nullptr;
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    // The window that holds the child frames.
    HWND m_hWndMDIClient = nullptr;
    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    void RecalcLayout(BOOL notify = TRUE) override;
    CView* GetActiveView() const override;
    CDocument* GetActiveDocument() override;

private:
    // Child frames write active_ themselves when they are created, activated or destroyed.
    friend class CMDIChildWnd;
    // Not owned. A dying child clears it only if it still points to that child, so the choice of
    // another one survives.
    CMDIChildWnd* active_ = nullptr;
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;
    // A child frame inside the MDI frame's client area (a top-level frame without one).
    virtual BOOL Create(LPCSTR className, LPCSTR title,
                        DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CMDIFrameWnd* parent = nullptr,
                        CCreateContext* context = nullptr);
    // The Create above has a different parameter list from CFrameWnd's and hides it without
    // overriding it, so this override is needed to make LoadFrame reach the MDI version.
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const { return mdiFrame_; }
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();
    void ActivateFrame(int cmdShow = -1) override;
    void OnDestroyChild();

private:
    // Null before Create and for a child frame that stands on its own, so test it before use.
    CMDIFrameWnd* mdiFrame_ = nullptr;
};
