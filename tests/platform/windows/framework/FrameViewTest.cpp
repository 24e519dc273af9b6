// Frames, views and documents: a form view made by its frame from a creation context, its
// layout with a status bar, initial update and activation, command routing, closing; pages.
#include "common/WindowsTestSupport.h"

#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/framework/FormView.h>
#include <ionwright/platform/windows/framework/PropertyPage.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <gtest/gtest.h>

namespace {

// Template 400 is the form and 401 the page. The page carries WS_CAPTION and WS_DISABLED, which
// the page test expects to be gone once the window exists.
const char* kScript = R"(
400 DIALOGEX 0, 0, 200, 120
STYLE DS_SETFONT | WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL         "", 10720, "SysTabControl32", WS_TABSTOP, 4, 4, 190, 90
    PUSHBUTTON      "Go", 50723, 140, 100, 50, 14
END
401 DIALOGEX 0, 0, 120, 60
STYLE DS_SETFONT | WS_CHILD | WS_DISABLED | WS_CAPTION
CAPTION "Page"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        500, 4, 4, 60, 12
END
)";

class Doc : public CDocument {
    DECLARE_DYNCREATE(Doc)
};
IMPLEMENT_DYNCREATE(Doc, CDocument)

class Form : public CFormView {
    // Lets the frame construct the view from its runtime class alone, which is why the constructor
    // takes no arguments and names the template itself.
    DECLARE_DYNCREATE(Form)
public:
    Form() : CFormView(400) {}
    ~Form() override { ++destroyed; }
    // Static, because it is read after the view has deleted itself; a member of the object could
    // not be.
    static int destroyed;
    int inits = 0, activations = 0, goes = 0, commands = 0;
    void OnInitialUpdate() override {
        ++inits;
        CFormView::OnInitialUpdate();
    }
    // Counts activations alone; a call with FALSE goes straight on to the base class.
    void OnActivateView(BOOL activate, CView* a, CView* d) override {
        if (activate)
            ++activations;
        CFormView::OnActivateView(activate, a, d);
    }
    void OnGo() { ++goes; }
    void OnToolCommand() { ++commands; }
    DECLARE_MESSAGE_MAP()
};
int Form::destroyed = 0;
IMPLEMENT_DYNCREATE(Form, CFormView)
BEGIN_MESSAGE_MAP(Form, CFormView)
ON_BN_CLICKED(50723, &Form::OnGo)
ON_COMMAND(33000, &Form::OnToolCommand)
END_MESSAGE_MAP()

class Views : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(
            ionwright::loadResourceScript(iwtest::scratch().write("views.rc", kScript), &error))
            << error;
    }
};

TEST_F(Views, FrameMakesItsFormViewAndLaysItOutWithTheStatusBar) {
    // The counter outlives a single test, so it starts from zero here.
    Form::destroyed = 0;
    Doc doc;
    CCreateContext ctx;
    // The frame reads the context while it is being created: it makes an object of this class and
    // attaches it to the document.
    ctx.m_pNewViewClass = RUNTIME_CLASS(Form);
    ctx.m_pCurrentDoc = &doc;
    // On the heap because the frame deletes itself when its window is destroyed. A frame on the
    // stack would be deleted wrongly, and so would one deleted again at the end of the test.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Tune", WS_OVERLAPPEDWINDOW, CRect(10, 10, 610, 460),
                              nullptr, nullptr, 0, &ctx));
    // The frame gives its main view this pane id, which is how the layout finds the window that
    // fills the remaining space.
    auto* view = dynamic_cast<Form*>(frame->GetDlgItem(int(AFX_IDW_PANE_FIRST)));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), &doc);
    EXPECT_EQ(view->GetParentFrame(), frame);
    // GetNextView moves the position on. It is null after one step, so the view is in the
    // document's list exactly once.
    POSITION pos = doc.GetFirstViewPosition();
    EXPECT_EQ(doc.GetNextView(pos), view);
    EXPECT_EQ(pos, nullptr);
    EXPECT_NE(dynamic_cast<CTabCtrl*>(view->GetDlgItem(10720)), nullptr); // the template's controls

    auto* bar = new CStatusBar;
    // Hands the bar's lifetime to its window; nothing in the test deletes it.
    bar->m_bAutoDelete = TRUE;
    ASSERT_TRUE(bar->Create(frame));
    const UINT panes[] = {ID_SEPARATOR};
    bar->SetIndicators(panes, 1);
    frame->RecalcLayout();
    CRect client, barRect, viewRect;
    frame->GetClientRect(&client);
    bar->GetWindowRect(&barRect);
    view->GetWindowRect(&viewRect);
    // GetWindowRect answers in screen coordinates, so both rectangles are converted before they
    // are compared with the client area.
    frame->ScreenToClient(&barRect);
    frame->ScreenToClient(&viewRect);
    EXPECT_EQ(barRect.bottom, client.bottom);
    EXPECT_EQ(barRect.Width(), client.Width());
    EXPECT_EQ(viewRect.bottom, barRect.top);
    EXPECT_EQ(viewRect.top, 0);
    EXPECT_EQ(viewRect.Width(), client.Width());

    // Calls OnInitialUpdate on the view, makes it the active view and shows the frame. The command
    // test further down depends on it, as the frame passes commands to its active view.
    frame->InitialUpdateFrame(&doc, TRUE);
    EXPECT_EQ(view->inits, 1);
    EXPECT_GE(view->activations, 1);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_TRUE(frame->IsWindowVisible());

    // The frame takes the size that shows the whole form (its template's client size).
    view->ResizeParentToFit(FALSE);
    // Passing FALSE above lets the frame grow as well as shrink. The view's client area then
    // equals the form's total size, with nothing left to scroll.
    CRect viewClient;
    view->GetClientRect(&viewClient);
    EXPECT_EQ(viewClient.Size(), view->GetTotalSize());

    // A button of the form reaches the form's map; a command sent to the frame reaches the view.
    static_cast<CButton*>(view->GetDlgItem(50723))->Click();
    frame->SendMessage(WM_COMMAND, 33000, 0);
    EXPECT_EQ(view->goes, 1);
    EXPECT_EQ(view->commands, 1);

    // The system close command ends the frame; frame and view delete themselves.
    HWND frameHwnd = frame->GetSafeHwnd();
    // The handle was saved first because pumping this message deletes both frame and view; neither
    // pointer may be used afterwards.
    frame->PostMessage(WM_SYSCOMMAND, SC_CLOSE);
    ionwright::pumpMessages();
    EXPECT_FALSE(IsWindow(frameHwnd));
    EXPECT_EQ(Form::destroyed, 1);
    // The view takes itself off the document's list as it goes, so the document, which lives on
    // the stack, keeps no dead pointer.
    EXPECT_EQ(doc.GetFirstViewPosition(), nullptr);
}

class Page : public CPropertyPage {
public:
    Page() : CPropertyPage(401) {}
    int active = 0, inactive = 0;
    BOOL OnSetActive() override {
        ++active;
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        ++inactive;
        return CPropertyPage::OnKillActive();
    }
};

TEST_F(Views, PagesBecomeChildrenAndHearTheirActivation) {
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    Page page;
    ASSERT_TRUE(page.Create(401, &host));
    EXPECT_TRUE(page.GetStyle() & WS_CHILD);
    // The template asks for both of these bits, so creation has to have removed them.
    EXPECT_FALSE(page.GetStyle() & (WS_CAPTION | WS_DISABLED));
    EXPECT_EQ(page.GetParent(), &host);
    // Sent by hand in place of a property sheet. Code -200 leads to OnSetActive and -201 to
    // OnKillActive, as the two counters show; a result of 0 accepts the activation.
    NMHDR nm{host.GetSafeHwnd(), 0, UINT(-200)};
    EXPECT_EQ(page.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm)), 0);
    nm.code = UINT(-201);
    page.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(page.active, 1);
    EXPECT_EQ(page.inactive, 1);
    EXPECT_NE(page.GetDlgItem(500), nullptr);
}

} // namespace
