// Message order and routing: what a window receives for an action, sent against posted,
// across threads, timers and registered messages.
#include <ionwright/platform/windows/core/Input.h>
#include <ionwright/platform/windows/framework/PaintDC.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives windows through API calls and checks which messages reach their procedures, in what order
// and on which thread. Recorder windows write tagged names into one shared Log, so a single list
// shows how parent and child messages interleave; the other window classes count, refuse or answer
// messages through message maps. Sent messages run inside the call, while posted messages and
// timers wait for ionwright::pumpMessages. The sequence tests therefore settle the windows, clear
// the log, act and then compare. In the cross-thread tests the receiving thread must pump, or
// itself be waiting in a send, for the sender to get its answer.
struct Log {
    std::vector<std::string> entries;
};

// Gives nullptr for a message that is not listed, and Recorder then logs nothing. The expected
// sequences therefore leave out unlisted messages, and adding a case here can lengthen the log in
// every test that uses Recorder.
const char* name(UINT m) {
    switch (m) {
    case WM_GETMINMAXINFO:
        return "GETMINMAXINFO";
    case WM_NCCREATE:
        return "NCCREATE";
    case WM_NCCALCSIZE:
        return "NCCALCSIZE";
    case WM_CREATE:
        return "CREATE";
    case WM_SIZE:
        return "SIZE";
    case WM_MOVE:
        return "MOVE";
    case WM_SHOWWINDOW:
        return "SHOWWINDOW";
    case WM_WINDOWPOSCHANGING:
        return "POSCHANGING";
    case WM_WINDOWPOSCHANGED:
        return "POSCHANGED";
    case WM_DESTROY:
        return "DESTROY";
    case WM_NCDESTROY:
        return "NCDESTROY";
    case WM_PARENTNOTIFY:
        return "PARENTNOTIFY";
    case WM_CLOSE:
        return "CLOSE";
    case WM_LBUTTONDOWN:
        return "LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "LBUTTONUP";
    case WM_SETFOCUS:
        return "SETFOCUS";
    case WM_KILLFOCUS:
        return "KILLFOCUS";
    case WM_CAPTURECHANGED:
        return "CAPTURECHANGED";
    case WM_COMMAND:
        return "COMMAND";
    case WM_USER:
        return "USER";
    case WM_USER + 1:
        return "USER+1";
    default:
        return nullptr;
    }
}

// Records the messages it gets, with a tag, into a shared log.
class Recorder : public CWnd {
public:
    // The log is held by reference, so the tests declare it before their recorders and it outlives
    // them.
    Recorder(Log& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // The entry is written before the base class handles the message. Messages raised by that
        // handling land after it, which is why CLOSE stands before DESTROY in the teardown
        // sequence.
        if (const char* n = name(m))
            log_.entries.push_back(tag_ + ":" + n);
        return CWnd::WindowProc(m, w, l);
    }

private:
    Log& log_;
    std::string tag_;
};

using Seq = std::vector<std::string>;

TEST(WindowMessages, CreateShowAndDestroySequences) {
    Log log;
    Recorder top(log, "top"), child(log, "child");
    ASSERT_TRUE(top.CreateEx(0, nullptr, "Top", WS_OVERLAPPED | WS_CAPTION, 10, 10, 200, 100,
                             nullptr, nullptr));
    // The style has no WS_VISIBLE, so creation ends with the size and move messages and SHOWWINDOW
    // comes only with the later ShowWindow call.
    EXPECT_EQ(log.entries, (Seq{"top:GETMINMAXINFO", "top:NCCREATE", "top:NCCALCSIZE", "top:CREATE",
                                "top:SIZE", "top:MOVE"}));
    log.entries.clear();
    // CRect holds edges, not sizes: this child is 45 wide and 20 high. It is created visible, so
    // the show and position messages follow its creation, after the parent has been told of the
    // new child.
    ASSERT_TRUE(child.Create(nullptr, "Child", WS_VISIBLE, CRect(5, 5, 50, 25), &top, 7));
    EXPECT_EQ(log.entries, (Seq{"child:NCCREATE", "child:NCCALCSIZE", "child:CREATE", "child:SIZE",
                                "child:MOVE", "top:PARENTNOTIFY", "child:SHOWWINDOW",
                                "child:POSCHANGING", "child:POSCHANGED"}));
    log.entries.clear();
    top.ShowWindow(SW_SHOWNA);
    EXPECT_EQ(log.entries, (Seq{"top:SHOWWINDOW", "top:POSCHANGING", "top:POSCHANGED"}));
    log.entries.clear();
    // Keep the raw handle now, since GetSafeHwnd gives null once the window is destroyed.
    HWND childHwnd = child.GetSafeHwnd();
    // The default answer to WM_CLOSE destroys the window. As the message is sent, the whole
    // teardown is over when this call returns and no pump is needed.
    top.SendMessage(WM_CLOSE);
    // The parent hears WM_DESTROY first, its children are destroyed, then WM_NCDESTROY.
    EXPECT_EQ(log.entries, (Seq{"top:CLOSE", "top:DESTROY", "child:DESTROY", "child:NCDESTROY",
                                "top:NCDESTROY"}));
    EXPECT_FALSE(IsWindow(childHwnd));
    EXPECT_EQ(top.GetSafeHwnd(), nullptr);
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    // The handle must also be gone from the map that leads from an HWND to its CWnd object.
    EXPECT_EQ(CWnd::FromHandle(childHwnd), nullptr);
}

// A window that refuses its own creation. It notes just the two destruction messages, to show that
// the half-made window is still taken down in the usual order.
class Refuses : public CWnd {
public:
    // Answering WM_CREATE with -1 makes the system destroy the window and CreateWindowEx return
    // null.
    int OnCreate(LPCREATESTRUCT) { return -1; }
    std::vector<UINT> seen;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_DESTROY || m == WM_NCDESTROY)
            seen.push_back(m);
        return CWnd::WindowProc(m, w, l);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Refuses, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(WindowMessages, ClickSequence) {
    Log log;
    Recorder top(log, "top"), button(log, "btn");
    ASSERT_TRUE(
        top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(button.CreateEx(0, "Button", "Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                                60, 20, top.GetSafeHwnd(), reinterpret_cast<HMENU>(uintptr_t(5))));
    // Deliver what creating and showing the windows left behind, so the log below holds the click
    // alone.
    ionwright::pumpMessages();
    log.entries.clear();
    ionwright::simulateClick(button.GetSafeHwnd());
    ionwright::pumpMessages();
    // The button takes the focus from inside its button-down, and commands on the release.
    EXPECT_EQ(log.entries, (Seq{"btn:LBUTTONDOWN", "top:KILLFOCUS", "btn:SETFOCUS", "btn:LBUTTONUP",
                                "btn:CAPTURECHANGED", "top:COMMAND"}));
}

TEST(WindowMessages, FailedCreationLeavesNoWindow) {
    Refuses w;
    EXPECT_FALSE(w.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(w.GetSafeHwnd(), nullptr);
    // WM_CREATE had already been reached when creation failed, so both destruction messages must
    // still arrive.
    EXPECT_EQ(w.seen, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr),
              nullptr);
    EXPECT_EQ(
        CreateWindowEx(0, "AfxWnd", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr); // a child needs a parent
}

TEST(WindowMessages, SentArrivesAtOncePostedWhenPumped) {
    Log log;
    Recorder w(log, "w");
    ASSERT_TRUE(w.CreateHandle());
    ionwright::pumpMessages(); // whatever earlier tests left
    log.entries.clear();
    w.PostMessage(WM_USER);
    // Posted second but handled first: a send to a window of the same thread calls its procedure
    // directly, while the earlier post stays in the queue.
    w.SendMessage(WM_USER + 1);
    EXPECT_EQ(log.entries, (Seq{"w:USER+1"}));
    // The return value counts what was dispatched, here the one posted WM_USER.
    EXPECT_EQ(ionwright::pumpMessages(), 1);
    EXPECT_EQ(log.entries, (Seq{"w:USER+1", "w:USER"}));
    // A message posted to a window that dies before the pump is dropped.
    w.PostMessage(WM_USER);
    HWND h = w.GetSafeHwnd();
    w.DestroyWindow();
    log.entries.clear();
    ionwright::pumpMessages();
    EXPECT_EQ(log.entries, Seq{});
    // With the handle dead, posting reports failure and sending answers 0.
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
}

TEST(WindowMessages, WindowRecordsAndRelations) {
    CWnd top, a, b;
    ASSERT_TRUE(
        top.CreateEx(0, nullptr, "Top", WS_POPUP | WS_BORDER, 100, 50, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(a.Create(nullptr, "A", WS_VISIBLE | WS_TABSTOP, CRect(10, 20, 60, 40), &top, 101));
    ASSERT_TRUE(b.Create(nullptr, "B", WS_VISIBLE | WS_BORDER, CRect(70, 20, 120, 40), &top, 102));
    // The lookup must give back the very object that created the child, not a temporary wrapper
    // around the same handle.
    EXPECT_EQ(top.GetDlgItem(102), &b);
    EXPECT_EQ(b.GetDlgCtrlID(), 102);
    EXPECT_EQ(a.GetParent(), &top);
    EXPECT_EQ(top.GetWindow(GW_CHILD), &a); // creation order is tab order
    EXPECT_EQ(a.GetWindow(GW_HWNDNEXT), &b);
    EXPECT_TRUE(top.IsChild(&b));

    CString text;
    b.SetWindowText("hello");
    b.GetWindowText(text);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(b.GetWindowTextLength(), 5);
    char small[3];
    // The size counts the terminator, so three chars take "he" and a zero. The result, 2, leaves
    // the terminator out.
    EXPECT_EQ(b.GetWindowText(small, 3), 2);
    EXPECT_STREQ(small, "he");

    // Arguments are the styles to remove, then those to add. Setting WS_DISABLED this way must be
    // seen by IsWindowEnabled just as EnableWindow is.
    EXPECT_TRUE(a.ModifyStyle(0, WS_DISABLED));
    EXPECT_FALSE(a.IsWindowEnabled());
    a.EnableWindow(TRUE);
    EXPECT_TRUE(a.IsWindowEnabled());
    EXPECT_FALSE(a.IsWindowVisible()); // the parent is hidden
    top.ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(a.IsWindowVisible());
    a.ShowWindow(SW_HIDE);
    // Visibility needs the window's own WS_VISIBLE and that of its parents: now the parent is
    // shown, but the child is hidden.
    EXPECT_FALSE(a.IsWindowVisible());

    SetWindowLongPtr(b, GWLP_USERDATA, 0x1234);
    EXPECT_EQ(GetWindowLongPtr(b, GWLP_USERDATA), 0x1234);

    // Rectangles: the popup's border is one pixel; b's border makes its client smaller.
    CRect r;
    top.GetClientRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 298, 198));
    b.GetWindowRect(&r);
    // The popup's client area starts at 101, 51, inside its border. Adding b's position 70, 20
    // gives 171, 71, and its size of 50 by 20 gives the other corner.
    EXPECT_EQ(r, CRect(171, 71, 221, 91));
    b.GetClientRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 48, 18));
    CPoint p(0, 0);
    b.ClientToScreen(&p);
    // Client coordinates start inside b's own border, one pixel beyond its window corner at 171,
    // 71.
    EXPECT_EQ(p, CPoint(172, 72));
    top.ScreenToClient(&p);
    // Going back through the popup subtracts its client origin: 172 - 101 = 71 and 72 - 51 = 21.
    EXPECT_EQ(p, CPoint(71, 21));
    // SWP_NOMOVE makes the zero position ignored and SWP_NOZORDER the null neighbour, so only the
    // size changes: 171 + 80 = 251 and 71 + 30 = 101.
    b.SetWindowPos(nullptr, 0, 0, 80, 30, SWP_NOMOVE | SWP_NOZORDER);
    b.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(171, 71, 251, 101));
    // A child is placed in its parent's client coordinates, so turning the screen rectangle back
    // through top gives the same 5, 6 corner.
    b.MoveWindow(5, 6, 10, 10);
    b.GetWindowRect(&r);
    top.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(5, 6, 15, 16));
}

TEST(WindowMessages, RegisteredMessages) {
    UINT a = RegisterWindowMessage("IONWRIGHT_TEST_A");
    // Registered ids come from 0xC000 to 0xFFFF, above the WM_USER and WM_APP ranges, so they
    // cannot clash with a private message. Zero means failure, as for the empty and null names
    // below.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("IONWRIGHT_TEST_A"), a);
    EXPECT_EQ(RegisterWindowMessage("ionwright_test_a"), a); // names ignore case
    EXPECT_NE(RegisterWindowMessage("IONWRIGHT_TEST_B"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
    // The same text from another thread gets the same id.
    UINT other = 0;
    // The join comes before the read, so a plain UINT is enough here.
    std::thread([&] { other = RegisterWindowMessage("IONWRIGHT_TEST_A"); }).join();
    EXPECT_EQ(other, a);
}

// The id is known only at run time, so the message map names this variable where other entries use
// a constant.
UINT g_ping = RegisterWindowMessage("IONWRIGHT_TEST_PING");

// Answers a ping with twice its wParam and notes which thread ran the handler. That field is
// atomic because tests with several threads use it.
class Target : public CWnd {
public:
    std::atomic<DWORD> handledOn{0};
    LRESULT OnPing(WPARAM w, LPARAM) {
        handledOn = GetCurrentThreadId();
        return LRESULT(w * 2);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Target, CWnd)
ON_REGISTERED_MESSAGE(g_ping, &Target::OnPing)
END_MESSAGE_MAP()

TEST(WindowMessages, SendFromAnotherThreadRunsOnTheWindowsThreadAndWaits) {
    Target target;
    ASSERT_TRUE(target.CreateHandle());
    HWND h = target.GetSafeHwnd();
    // -1 stands for "no answer yet"; the real answer, 21 * 2 = 42, cannot be mistaken for it.
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessage(h, g_ping, 21, 0); });
    // The window belongs to this thread, so its handler runs only while this thread pumps. Joining
    // the sender first would hang: it would wait for an answer that nobody is there to give.
    ASSERT_TRUE(ionwright::pumpMessagesUntil([&] { return result.load() != -1; }));
    sender.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(target.handledOn.load(), GetCurrentThreadId());
}

// A window on a thread of its own that, asked something, first asks the main thread.
TEST(WindowMessages, SendsCrossingBetweenTwoThreadsDoNotDeadlock) {
    Target mainTarget;
    ASSERT_TRUE(mainTarget.CreateHandle());
    HWND mainHwnd = mainTarget.GetSafeHwnd();
    // Static because a member function of a local struct cannot use an automatic variable of the
    // enclosing function.
    static UINT ask = RegisterWindowMessage("IONWRIGHT_TEST_ASK");
    struct Asker : CWnd {
        HWND other = nullptr;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            // The main thread is itself blocked in a send to this window when the ping goes back
            // to it. The ping is answered only because a thread waiting in SendMessage still
            // handles messages sent to it.
            if (m == ask)
                return ::SendMessage(other, g_ping, w, 0) + 1;
            return CWnd::WindowProc(m, w, l);
        }
    };
    std::atomic<HWND> workerHwnd{nullptr};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // A window belongs to the thread that creates it, so it has to be made inside the worker,
        // which then pumps for it.
        Asker asker;
        asker.other = mainHwnd;
        asker.CreateHandle();
        // Published after creation; the main thread spins until it sees a handle that is not null.
        workerHwnd = asker.GetSafeHwnd();
        ionwright::pumpMessagesUntil([&] { return stop.load(); }, 10000);
    });
    while (!workerHwnd.load())
        std::this_thread::yield();
    // The worker passes 5 on, the main window doubles it to 10, and the worker adds 1.
    EXPECT_EQ(SendMessage(workerHwnd.load(), ask, 5, 0), 11);
    EXPECT_EQ(mainTarget.handledOn.load(), GetCurrentThreadId());
    stop = true;
    // The worker's pump may be waiting for a message. WM_NULL does nothing in itself but gives the
    // pump a reason to look at the stop flag again.
    PostMessage(workerHwnd.load(), WM_NULL, 0, 0);
    worker.join();
    // The worker's thread is gone: sending to its dead window answers 0 at once.
    EXPECT_EQ(SendMessage(workerHwnd.load(), ask, 5, 0), 0);
}

// A window that paints its own background answers WM_ERASEBKGND through its handler.
class OwnBackground : public CWnd {
public:
    int erased = 0;
    BOOL OnEraseBkgnd(CDC* dc) {
        // Counts only calls that carry a device context, so the test also shows that the HDC in
        // wParam reached the handler as a CDC.
        erased += dc != nullptr;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OwnBackground, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

TEST(WindowMessages, EraseBackgroundReachesItsHandler) {
    OwnBackground w;
    ASSERT_TRUE(w.CreateEx(0, "STATIC", "", WS_VISIBLE, CRect(0, 0, 40, 30), nullptr, 0));
    CClientDC dc(&w);
    // The handler's TRUE must come back through the message map as the result of the send.
    EXPECT_EQ(w.SendMessage(WM_ERASEBKGND, WPARAM(dc.GetSafeHdc()), 0), TRUE);
    EXPECT_EQ(w.erased, 1);
    w.DestroyWindow();
}

class Ticker : public CWnd {
public:
    std::vector<UINT_PTR> ticks;
    void OnTimer(UINT_PTR id) { ticks.push_back(id); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Ticker, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(WindowMessages, TimersTickThroughThePumpOnTheVirtualClock) {
    // Time moves only through clock.advance, so the test needs no sleeping and its ticks are
    // exact.
    ionwright::VirtualClock clock;
    Ticker w;
    ASSERT_TRUE(w.CreateHandle());
    ASSERT_EQ(w.SetTimer(5, 100, nullptr), 5u);
    ASSERT_EQ(w.SetTimer(6, 250, nullptr), 6u);
    // One millisecond short of the first timer's period, so nothing may be due yet.
    clock.advance(99);
    ionwright::pumpMessages();
    EXPECT_TRUE(w.ticks.empty());
    clock.advance(1);
    ionwright::pumpMessages();
    EXPECT_EQ(w.ticks, (std::vector<UINT_PTR>{5}));
    // A late pump sees one tick per timer, not one per missed period.
    clock.advance(400);
    ionwright::pumpMessages();
    // The clock is at 500. Timer 5 has missed 200, 300, 400 and 500, and timer 6 has missed 250
    // and 500, yet each adds a single tick.
    EXPECT_EQ(w.ticks, (std::vector<UINT_PTR>{5, 5, 6}));
    EXPECT_TRUE(w.KillTimer(5));
    // The first call removed the timer, so a second finds nothing to kill.
    EXPECT_FALSE(w.KillTimer(5));
    clock.advance(1000);
    ionwright::pumpMessages();
    EXPECT_EQ(w.ticks, (std::vector<UINT_PTR>{5, 5, 6, 6}));
    // Destroying the window kills its timers.
    w.DestroyWindow();
    clock.advance(1000);
    // Zero means that no timer message at all was dispatched for the dead window.
    EXPECT_EQ(ionwright::pumpMessages(), 0);

    // Static so that the lambda can count without a capture; one with captures would not convert
    // to a timer callback.
    static int procCalls = 0;
    // Without a window the id passed in is ignored and a new one is returned, which is needed to
    // kill the timer.
    UINT_PTR id = SetTimer(nullptr, 0, 50, [](HWND, UINT m, UINT_PTR, DWORD) {
        if (m == WM_TIMER)
            ++procCalls;
    });
    EXPECT_NE(id, 0u);
    clock.advance(50);
    ionwright::pumpMessages();
    EXPECT_EQ(procCalls, 1);
    // This timer has no window to die with. Left alone, it would go on ticking in later pumps.
    EXPECT_TRUE(KillTimer(nullptr, id));
}

} // namespace
