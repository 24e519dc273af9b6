/*
 * Exercises the tab view, the control panel view and the tune form on live windows. The fixture's
 * open() builds a frame, lets it create the view from a runtime class and runs the initial update,
 * in which the view's Initialise adds the tabs listed in g_tabs. A test that wants other tabs must
 * therefore change g_tabs before it calls open(). Pages write their activation, deactivation and
 * deletion to g_log, so tests compare whole sequences of events as well as final state. SetUp
 * resets both globals, and TearDown destroys the windows before it releases the document.
 */
#include "TuneTestSupport.h"
#include "common/Scratch.h"

#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/framework/FormView.h>
#include <ionwright/tune/ControlPanelView.h>
#include <ionwright/tune/TuneForm.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TunePage.h>
#include <ionwright/tune/TuneResourceIds.h>
#include <ionwright/tune/TuneView.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Template 9101 is the host with the tab control, and 9111 to 9113 are pages. The differences
// between the pages matter: 9111 alone has WS_BORDER, 9111 and 9112 share slider id 41501 so that
// one message can address both, and 9113 has no slider. There is deliberately no 9199, which the
// failure tests rely on.
const char* kScript = R"(
9101 DIALOGEX 0, 0, 300, 200
STYLE DS_SETFONT | WS_CHILD
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "", 10720, "SysTabControl32", TCS_FIXEDWIDTH, 0, 0, 240, 180
    DEFPUSHBUTTON "OK", 50723, 246, 4, 50, 14
    PUSHBUTTON "Cancel", 50722, 246, 22, 50, 14
    PUSHBUTTON "Help", 50721, 246, 40, 50, 14
END
9111 DIALOGEX 0, 0, 230, 150
STYLE DS_SETFONT | DS_CONTROL | WS_CHILD | WS_BORDER
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "", 41501, "CSliderCtl", WS_TABSTOP, 10, 10, 150, 18
    CONTROL "", 43001, "CEditCtl", WS_TABSTOP, 10, 40, 80, 13
END
9112 DIALOGEX 0, 0, 230, 150
STYLE DS_SETFONT | DS_CONTROL | WS_CHILD
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "", 41501, "CSliderCtl", WS_TABSTOP, 10, 10, 150, 18
END
9113 DIALOGEX 0, 0, 230, 150
STYLE DS_SETFONT | DS_CONTROL | WS_CHILD
FONT 8, "MS Shell Dlg"
BEGIN
    LTEXT "Third", -1, 10, 10, 100, 10
END
)";

// The static local runs the load once per process. Later calls only check the remembered result,
// so a failed load is reported in each test that follows.
void loadScript() {
    static const bool loaded = [] {
        std::string error;
        const bool ok =
            ionwright::loadResourceScript(iwtest::scratch().write("tabs.rc", kScript), &error);
        // EXPECT rather than ASSERT, because ASSERT expands to a plain return and this lambda
        // returns a bool.
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    ASSERT_TRUE(loaded);
}

// Pages that keep what happens to them in one log.
std::vector<std::string> g_log;

class LoggingPage : public CTunePage {
    DECLARE_DYNAMIC(LoggingPage)
public:
    LoggingPage(UINT id, const char* name) : CTunePage(id), name_(name) {}
    // Logging from the destructor lets a test tell a page that was deleted from one that was
    // merely hidden or taken out of the strip.
    ~LoggingPage() override { g_log.push_back(name_ + " deleted"); }
    void Initialise() override {
        // PageC's template has no slider, so the control is looked up before properties are
        // attached to it.
        if (GetDlgItem(41501))
            AddControlProperties(41501, FALSE, FALSE);
    }
    BOOL OnSetActive() override {
        // The entry is written before the base class runs, so the log shows the order in which the
        // view calls its pages, whatever the base returns.
        g_log.push_back(name_ + " active");
        return CTunePage::OnSetActive();
    }
    BOOL OnKillActive() override {
        g_log.push_back(name_ + " inactive");
        return CTunePage::OnKillActive();
    }
    // Null for a page without control 41501, such as PageC; callers dereference the result
    // directly and so must use PageA or PageB.
    CSliderCtl* Slider() { return dynamic_cast<CSliderCtl*>(GetDlgItem(41501)); }

private:
    std::string name_;
};

IMPLEMENT_DYNAMIC(LoggingPage, CTunePage)

#define IW_TEST_PAGE(Name, id)                                                                     \
    class Name : public LoggingPage {                                                              \
        DECLARE_DYNCREATE(Name)                                                                    \
    public:                                                                                        \
        Name() : LoggingPage(id, #Name) {}                                                         \
    };                                                                                             \
    IMPLEMENT_DYNCREATE(Name, LoggingPage)

IW_TEST_PAGE(PageA, 9111)
IW_TEST_PAGE(PageB, 9112)
IW_TEST_PAGE(PageC, 9113)
IW_TEST_PAGE(PageMissing, 9199)

// The tabs the next view adds, as (class, template, title).
struct TabSpec {
    const CRuntimeClass* rc;
    // Serves both as the template to create the page from and as the key by which the tests later
    // look the page up.
    UINT id;
    const char* title;
};
// Read while the view initialises; a change made after open() does not reach tabs that are already
// built.
std::vector<TabSpec> g_tabs;

class TestView : public CTuneView {
    DECLARE_DYNCREATE(TestView)
public:
    TestView() : CTuneView(9101) {}
    void Initialise() override {
        // Tabs are added in list order, which gives the strip its left-to-right order. The using
        // declarations below make the view's tab operations callable from the tests.
        for (const TabSpec& t : g_tabs)
            addTabObject(t.rc, GetDocument(), t.id, t.title);
    }
    using CTabFormView::addNewTab;
    using CTabFormView::deleteTab;
    using CTabFormView::findSizeOfPage;
    using CTabFormView::removeTab;
    // Gives null both for an unknown id and for a page that is not a LoggingPage.
    LoggingPage* Page(UINT id) { return dynamic_cast<LoggingPage*>(GetPage(id)); }
};
IMPLEMENT_DYNCREATE(TestView, CTuneView)

// A view whose host forgot its Initialise.
class BareView : public CTuneView {
    DECLARE_DYNCREATE(BareView)
public:
    // Uses the same host template as TestView, so the lack of an Initialise override is the
    // difference under test.
    BareView() : CTuneView(9101) {}
};
IMPLEMENT_DYNCREATE(BareView, CTuneView)

class RecordingFrame : public CFrameWnd {
public:
    std::vector<std::pair<UINT, WPARAM>> commands;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // System commands are recorded and swallowed. If SC_CLOSE went on to the base class the
        // frame would be destroyed, and the test could no longer read the list.
        if (m == WM_SYSCOMMAND) {
            commands.push_back({m, w});
            return 0;
        }
        return CFrameWnd::WindowProc(m, w, l);
    }
};

class TabViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadScript();
        g_log.clear();
        // Assigned anew for each test because some tests replace or clear the list.
        g_tabs = {{RUNTIME_CLASS(PageA), 9111, "Alpha"},
                  {RUNTIME_CLASS(PageB), 9112, "Beta"},
                  {RUNTIME_CLASS(PageC), 9113, "Gamma"}};
    }
    void TearDown() override {
        // A test that destroys the frame itself must set the pointer to null, since the frame
        // object deletes itself with its window.
        if (frame && frame->GetSafeHwnd())
            frame->DestroyWindow(); // the frame and the view delete themselves
        ionwright::pumpMessages();
        // Released last: the view was created with a pointer to this document and has to be gone
        // first.
        document.reset();
    }
    // The template argument and viewClass must name the same class. With open<BareView>() and no
    // argument the frame would create a TestView, and the cast below would give null.
    template <class View = TestView> View* open(const CRuntimeClass* viewClass = nullptr) {
        frame = new RecordingFrame;
        CCreateContext context;
        context.m_pNewViewClass = viewClass ? viewClass : RUNTIME_CLASS(TestView);
        document = std::make_unique<CDocument>();
        context.m_pCurrentDoc = document.get();
        EXPECT_TRUE(frame->Create(nullptr, "tabs", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500),
                                  nullptr, nullptr, 0, &context));
        auto* view = dynamic_cast<View*>(frame->GetActiveView());
        EXPECT_NE(view, nullptr);
        // FALSE keeps the frame from activating the view, so after open() the pages exist but none
        // is current until a test activates the view or switches to a tab.
        frame->InitialUpdateFrame(context.m_pCurrentDoc, FALSE);
        frame->ShowWindow(SW_SHOW);
        ionwright::pumpMessages();
        return view;
    }
    static std::string itemText(CTabCtrl& tabs, int index) {
        // Zero-filled, so an item that cannot be read yields an empty string. The buffer holds
        // titles of up to 99 characters and the terminator.
        char text[100] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        tabs.GetItem(index, &item);
        return text;
    }
    // Reads the titles back from the tab control itself, so a comparison also catches a view whose
    // own lists have drifted from what is on screen.
    static std::vector<std::string> strip(TestView* v) {
        std::vector<std::string> titles;
        for (int i = 0; i < v->GetTabCtrl().GetItemCount(); ++i)
            titles.push_back(itemText(v->GetTabCtrl(), i));
        return titles;
    }
    RecordingFrame* frame = nullptr;
    std::unique_ptr<CDocument> document;
};

} // namespace

TEST_F(TabViewTest, InitialUpdateBuildsTheStripAndHiddenPages) {
    TestView* v = open();
    ASSERT_TRUE(v->IsInitialised());
    EXPECT_EQ(v->GetTabCount(), 3);
    EXPECT_EQ(v->GetTabObjectCount(), 3);
    EXPECT_EQ(strip(v), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    CRect item;
    ASSERT_TRUE(v->GetTabCtrl().GetItemRect(0, &item));
    EXPECT_EQ(item.Width(), 120);
    EXPECT_EQ(item.Height(), 23);
    EXPECT_EQ(v->GetStripHeight(), item.bottom);
    EXPECT_EQ(v->GetTabCtrl().GetCurSel(), 0);
    // The control selects tab 0 on its own, but the view has no current page yet because it has
    // not been activated.
    EXPECT_EQ(v->GetCurrentIndex(), -1);
    EXPECT_EQ(v->GetCurrentPage(), nullptr);
    CRect expected;
    v->findSizeOfPage(expected);
    CRect client;
    v->GetTabCtrl().GetClientRect(&client);
    // Pages fill the tab control's client area with a margin of 2 pixels at the left, right and
    // bottom, and start 3 pixels below the strip.
    EXPECT_EQ(expected, CRect(client.left + 2, client.top + item.bottom + 3, client.right - 2,
                              client.bottom - 2));
    for (UINT id : {9111u, 9112u, 9113u}) {
        CWnd* page = v->GetPage(id);
        ASSERT_NE(page, nullptr) << id;
        EXPECT_EQ(page->GetParent(), &v->GetTabCtrl());
        EXPECT_FALSE(page->GetStyle() & WS_VISIBLE) << id;
        EXPECT_FALSE(page->GetStyle() & WS_BORDER) << id; // even the one whose template has one
        CRect r;
        page->GetWindowRect(&r);
        // Window rectangles are in screen coordinates, while findSizeOfPage works in those of the
        // tab control, the pages' parent.
        v->GetTabCtrl().ScreenToClient(&r);
        EXPECT_EQ(r, expected) << id;
    }
    EXPECT_EQ(v->getPageIndex(9112), 1);
    EXPECT_EQ(v->getTabIndex(9113), 2);
    // The two lookups report a miss differently: getPageIndex gives -1, getTabIndex gives the
    // number of tabs in the strip, here 3.
    EXPECT_EQ(v->getPageIndex(4242), -1);
    EXPECT_EQ(v->getTabIndex(4242), 3);
    EXPECT_EQ(v->GetPage(4242), nullptr);
}

TEST_F(TabViewTest, ActivationAndSelectionSwitchPages) {
    TestView* v = open();
    // With no page current, activation shows the first one.
    v->OnActivateView(TRUE, v, v);
    EXPECT_EQ(v->GetCurrentPage(), v->GetPage(9111));
    EXPECT_TRUE(v->GetPage(9111)->IsWindowVisible());
    EXPECT_EQ(g_log, (std::vector<std::string>{"PageA active"}));
    // The user picks the third tab.
    v->GetTabCtrl().SetCurSel(2);
    // SetCurSel does not send TCN_SELCHANGE, so the test delivers the notification a user's click
    // would cause.
    NMHDR header{v->GetTabCtrl().GetSafeHwnd(), IDC_TABCONTROL, UINT(TCN_SELCHANGE)};
    v->SendMessage(WM_NOTIFY, IDC_TABCONTROL, LPARAM(&header));
    EXPECT_EQ(v->GetCurrentPage(), v->GetPage(9113));
    EXPECT_EQ(v->GetCurrentIndex(), 2);
    EXPECT_FALSE(v->GetPage(9111)->IsWindowVisible());
    EXPECT_TRUE(v->GetPage(9113)->IsWindowVisible());
    EXPECT_EQ(g_log, (std::vector<std::string>{"PageA active", "PageA inactive", "PageC active"}));
    // The same page again, and positions outside the strip, change nothing.
    for (int position : {2, -1, 3, 100})
        v->switchTabPage(position);
    EXPECT_EQ(g_log.size(), 3u);
    v->OnActivateView(TRUE, v, v); // a page is current already
    EXPECT_EQ(v->GetCurrentPage(), v->GetPage(9113));
}

TEST_F(TabViewTest, UnmapAndMapTakeTabsOutOfTheStripAndBack) {
    TestView* v = open();
    v->switchTabPage(1);
    ASSERT_EQ(v->GetCurrentPage(), v->GetPage(9112));
    // The result tells whether the page is known, not whether the strip changed: 1 again for a tab
    // already out, 0 for an unknown id.
    EXPECT_EQ(v->UnmapPage(9112), 1);
    EXPECT_EQ(strip(v), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(v->GetTabCount(), 2);
    EXPECT_EQ(v->GetCurrentPage(), v->GetPage(9111)); // the first remaining tab
    EXPECT_NE(v->GetPage(9112), nullptr);             // the page stays
    // Two tabs are left, so 2 is the value for "not in the strip". After MapPage below the same 2
    // is a real position among three tabs.
    EXPECT_EQ(v->getTabIndex(9112), 2);
    EXPECT_EQ(v->UnmapPage(9112), 1); // already out
    EXPECT_EQ(v->GetTabCount(), 2);
    EXPECT_EQ(v->UnmapPage(4242), 0);

    EXPECT_EQ(v->MapPage(9112), 1);
    // A mapped tab is appended rather than put back in its old place, so Beta moves from index 1
    // to index 2.
    EXPECT_EQ(strip(v), (std::vector<std::string>{"Alpha", "Gamma", "Beta"}));
    EXPECT_EQ(v->getTabIndex(9112), 2);
    EXPECT_EQ(v->MapPage(9112), 1); // already in: nothing more
    EXPECT_EQ(v->GetTabCount(), 3);
    EXPECT_EQ(v->MapPage(4242), 0);
    v->switchTabPage(2);
    EXPECT_EQ(v->GetCurrentPage(), v->GetPage(9112));
}

TEST_F(TabViewTest, RemoveAndDeleteTabs) {
    TestView* v = open();
    v->switchTabPage(2);
    // removeTab takes the tab out of the strip and keeps the page object; deleteTab further down
    // destroys the page as well.
    EXPECT_EQ(v->removeTab(9113), 1);
    EXPECT_EQ(strip(v), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(v->GetCurrentPage(), v->GetPage(9111)); // the first was shown first
    EXPECT_NE(v->GetPage(9113), nullptr);
    EXPECT_EQ(v->GetTabObjectCount(), 3);
    EXPECT_EQ(v->removeTab(4242), 0);

    // Deleting the current first tab leaves no deleted page current.
    g_log.clear();
    EXPECT_EQ(v->deleteTab(9111), 1);
    // The old page is deactivated while it still exists, then deleted, and only then does the next
    // page become active.
    EXPECT_EQ(g_log, (std::vector<std::string>{"PageA inactive", "PageA deleted", "PageB active"}));
    EXPECT_EQ(v->GetPage(9111), nullptr);
    EXPECT_EQ(v->GetTabObjectCount(), 2);
    EXPECT_EQ(strip(v), (std::vector<std::string>{"Beta"}));
    EXPECT_EQ(v->GetCurrentPage(), v->GetPage(9112));
    EXPECT_EQ(v->deleteTab(9113), 1); // out of the strip, still deletable
    EXPECT_EQ(v->GetTabObjectCount(), 1);
    // One tab left: both refuse.
    EXPECT_EQ(v->deleteTab(9112), 0);
    EXPECT_EQ(v->removeTab(9112), 0);
    EXPECT_EQ(strip(v), (std::vector<std::string>{"Beta"}));
}

TEST_F(TabViewTest, SingleTabViewsKeepTheirTab) {
    g_tabs = {{RUNTIME_CLASS(PageA), 9111, "Only"}};
    TestView* v = open();
    // The refusal depends on how many tabs remain, so it also holds for a view that never had more
    // than one.
    EXPECT_EQ(v->deleteTab(9111), 0);
    EXPECT_EQ(v->removeTab(9111), 0);
    EXPECT_NE(v->GetPage(9111), nullptr);
    EXPECT_EQ(strip(v), (std::vector<std::string>{"Only"}));
}

TEST_F(TabViewTest, TitlesAndNewTabs) {
    TestView* v = open();
    EXPECT_EQ(v->ChangeTabTitle(9112, "Beta 2"), 1);
    EXPECT_EQ(strip(v), (std::vector<std::string>{"Alpha", "Beta 2", "Gamma"}));
    EXPECT_EQ(v->ChangeTabTitle(4242, "x"), 0);
    g_tabs.clear();
    EXPECT_EQ(v->addNewTab(RUNTIME_CLASS(PageB), nullptr, 9199, "Broken"), 0); // no template
    EXPECT_EQ(v->addNewTab(RUNTIME_CLASS(PageA), nullptr, 9111, "Alpha again"), 1);
    // From 3 to 5 although one of the two calls returned 0: the entry whose page could not be
    // created keeps its object and its place in the strip. That is why "Alpha again" is found at
    // index 4. The repeated id 9111 is accepted.
    EXPECT_EQ(v->GetTabObjectCount(), 5);
    EXPECT_EQ(v->GetTabCtrl().GetItemCount(), 5);
    EXPECT_EQ(itemText(v->GetTabCtrl(), 4), "Alpha again");
}

// The tab control gets the client height less 6, but no less than the strip plus 3. So 400 gives
// 394 and strip + 10 gives strip + 4, while strip + 8 would give strip + 2 and is raised to strip
// + 3.
TEST_F(TabViewTest, SizingKeepsTheStripVisible) {
    TestView* v = open();
    const int strip = v->GetStripHeight();
    v->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400));
    CRect r;
    v->GetTabCtrl().GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 500);
    EXPECT_EQ(r.Height(), 394);
    CRect page;
    v->GetPage(9111)->GetWindowRect(&page);
    EXPECT_EQ(page.Height(), 394 - (strip + 3) - 2); // the pages followed
    for (int cy : {strip + 8, 5, 0}) {
        v->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, cy));
        v->GetTabCtrl().GetWindowRect(&r);
        EXPECT_EQ(r.Height(), strip + 3) << cy;
    }
    v->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, strip + 10));
    v->GetTabCtrl().GetWindowRect(&r);
    EXPECT_EQ(r.Height(), strip + 4);
}

TEST_F(TabViewTest, SliderLimitsReachEveryPageInTheStrip) {
    TestView* v = open();
    v->UnmapPage(9112);
    // Minimum first, then maximum. The message carries a pointer to this local array, which works
    // because SendMessage returns only after it has been handled.
    double limits[2] = {-4.0, 12.0};
    EXPECT_EQ(v->SendMessage(WM_SET_SLIDER_LIMITS, 41501, LPARAM(limits)), 0);
    EXPECT_DOUBLE_EQ(v->Page(9111)->Slider()->GetRangeMin(), -4.0);
    EXPECT_DOUBLE_EQ(v->Page(9111)->Slider()->GetRangeMax(), 12.0);
    EXPECT_DOUBLE_EQ(v->Page(9112)->Slider()->GetRangeMax(), 100.0); // out of the strip
    EXPECT_EQ(v->SendMessage(WM_SET_SLIDER_LIMITS, 41501, 0), 0);    // no limits: nothing
}

TEST_F(TabViewTest, OKAndCancelCloseTheFrame) {
    TestView* v = open();
    for (int id : {IDC_BT_OK, IDC_BT_CANCEL, IDC_BT_HELP})
        v->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       LPARAM(v->GetDlgItem(id)->GetSafeHwnd()));
    ionwright::pumpMessages();
    // Three clicks but two commands, since Help does not close the frame.
    ASSERT_EQ(frame->commands.size(), 2u);
    for (const auto& c : frame->commands)
        EXPECT_EQ(c.second & 0xFFF0, WPARAM(SC_CLOSE));
}

TEST_F(TabViewTest, FailuresLeaveTheViewUninitialised) {
    g_tabs = {{RUNTIME_CLASS(PageA), 9111, "Alpha"},
              {RUNTIME_CLASS(PageMissing), 9199, "Missing"},
              {RUNTIME_CLASS(PageC), 9113, "Gamma"}};
    TestView* v = open();
    EXPECT_FALSE(v->IsInitialised());
    EXPECT_NE(v->GetPage(9111), nullptr);
    EXPECT_EQ(v->GetPage(9199), nullptr);
    EXPECT_EQ(v->GetPage(9113), nullptr); // the rest was skipped
    CRect before;
    v->GetTabCtrl().GetWindowRect(&before);
    // An initialised view would resize its tab control here, as the sizing test shows; this one
    // must leave the rectangle as it was.
    v->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(123, 77)); // no size handling
    CRect after;
    v->GetTabCtrl().GetWindowRect(&after);
    EXPECT_EQ(before, after);
}

TEST_F(TabViewTest, AViewWithoutInitialiseSaysSo) {
    // Must exist before open(), because the message appears during the initial update.
    ionwright::MessageBoxRecorder boxes;
    BareView* v = open<BareView>(RUNTIME_CLASS(BareView));
    ASSERT_GE(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Must provide an Initialise function");
    EXPECT_EQ(v->GetTabObjectCount(), 0);
}

namespace {

class PanelView : public CControlPanelView {
    DECLARE_DYNCREATE(PanelView)
public:
    PanelView() : CControlPanelView(9101) {}
    void Initialise() override {
        // Allocated here without a matching delete: the page goes away with the view, which the
        // forwarding test confirms through the log.
        m_pPage = new PageA;
        m_pPage->Create(9111, this);
    }
};
IMPLEMENT_DYNCREATE(PanelView, CControlPanelView)

const char* kFormInstrument = R"(
[instrument]
name = Form bench
[setting LEVEL_SETTING]
id = 1
limits = 0, 100
value = 10
)";

class TestForm : public CTuneForm {
    DECLARE_DYNCREATE(TestForm)
public:
    TestForm() : CTuneForm(9111) {}
    void Initialise() override {
        // Initialise runs inside open(), so the app object and its monitor client must be set up
        // before that call.
        CMSApp* app = ionwright::currentMSApp();
        // Slider and edit box are bound to the same setting, which makes two bindings.
        InitialiseSliderControl(app->GetInstMonClient(), 41501, "LEVEL_SETTING", nullptr, nullptr,
                                0, 1.0f, POLARITY_RELATION_0, 0, FALSE);
        InitialiseEditControl(app->GetInstMonClient(), 43001, "LEVEL_SETTING", nullptr, nullptr, 0,
                              POLARITY_RELATION_0, 0, FALSE);
    }
    CSliderCtl* Slider() { return dynamic_cast<CSliderCtl*>(GetDlgItem(41501)); }
};
IMPLEMENT_DYNCREATE(TestForm, CTuneForm)

} // namespace

TEST_F(TabViewTest, ControlPanelViewForwardsToItsPage) {
    PanelView* v = open<PanelView>(RUNTIME_CLASS(PanelView));
    LoggingPage* page = dynamic_cast<LoggingPage*>(v->GetPage());
    ASSERT_NE(page, nullptr);
    double limits[2] = {1.0, 2.0};
    EXPECT_EQ(v->SendMessage(WM_SET_SLIDER_LIMITS, 41501, LPARAM(limits)), 0);
    EXPECT_DOUBLE_EQ(page->Slider()->GetRangeMax(), 2.0);
    v->SetReadbackState(READBACK_STATE_SHOWN);
    v->EnableControls(0);
    EXPECT_FALSE(page->Slider()->IsWindowEnabled());
    EXPECT_FALSE(page->ControlsActive());
    // Leaves just the entries written while the windows are destroyed.
    g_log.clear();
    frame->DestroyWindow();
    frame = nullptr;
    EXPECT_EQ(g_log, (std::vector<std::string>{"PageA deleted"}));
}

TEST_F(TabViewTest, TuneFormWritesItsOwnControls) {
    loadInstrument(kFormInstrument);
    CMSApp app;
    CInstMonClient mon;
    CInstCtlClient ctl;
    app.SetInstMonClient(&mon);
    TestForm* form = open<TestForm>(RUNTIME_CLASS(TestForm));
    ASSERT_EQ(form->GetBindingCount(), 2);
    // Both flags are static and outlive any one form or page, so an earlier test could have left
    // them set.
    CTuneForm::m_bModified = 0;
    CTunePage::m_bModified = 0;
    // Discards writes made so far, so that the later calls return only what the slider caused.
    takeWrites();
    form->OnSliderMove(41999); // no such slider: not even counted
    EXPECT_EQ(CTuneForm::m_bModified, 0);
    form->Slider()->SetValueFromUser(40.0); // no client: counted, not written
    EXPECT_EQ(CTuneForm::m_bModified, 1);
    EXPECT_TRUE(takeWrites().empty());
    form->SetInstCtlClient(&ctl);
    form->Slider()->SetValueFromUser(60.0);
    auto writes = takeWrites();
    // 60 lies within the setting's limits of 0 to 100 and is applied unchanged, in a single write.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_DOUBLE_EQ(writes[0].applied, 60.0);
    EXPECT_EQ(CTunePage::m_bModified, 0); // the pages' flag is another
    form->EnableControls(0);
    EXPECT_FALSE(form->Slider()->IsWindowEnabled());
    EXPECT_EQ(CTuneForm::GetMode(ION_MODE_CI, 0), 9);
}
