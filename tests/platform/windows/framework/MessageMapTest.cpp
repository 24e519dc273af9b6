// Message maps: commands and notifications reach the entries of a window's map and of its base
// classes, controls may keep their own, and a user-interface thread's map takes its messages.
#include <ionwright/platform/windows/framework/WinThread.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Message maps: commands and notifications from controls reach the parent's entries, base
// class maps answer what the derived map leaves, reflected entries let a control keep one.
class Base : public CWnd {
public:
    // Handlers of Base and of Parent write to this one list, so it also shows the order in which
    // they ran.
    std::vector<std::string> calls;
    void OnBaseCommand() { calls.push_back("base 300"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Base, CWnd)
ON_COMMAND(300, &Base::OnBaseCommand)
END_MESSAGE_MAP()

class Parent : public Base {
public:
    void OnClicked() { calls.push_back("clicked 100"); }
    void OnRange(UINT id) { calls.push_back("range " + std::to_string(id)); }
    void OnCommandRange(UINT id) { calls.push_back("command " + std::to_string(id)); }
    void OnEditChange() { calls.push_back("change 120"); }
    // The value written through the second pointer becomes the result of SendMessage, which is why
    // the test expects 77 back.
    void OnNotifyOne(NMHDR* nm, LRESULT* r) {
        calls.push_back("notify " + std::to_string(nm->idFrom));
        *r = 77;
    }
    void OnNotifyRange(UINT id, NMHDR*, LRESULT*) {
        calls.push_back("nrange " + std::to_string(id));
    }
    // The sum shows that both parameters arrive and that the result travels back: 2 and 3 give 5.
    LRESULT OnUser(WPARAM w, LPARAM l) {
        calls.push_back("user");
        return LRESULT(w + l);
    }
    void OnSize(UINT, int cx, int cy) {
        calls.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    DECLARE_MESSAGE_MAP()
};
// Naming Base as the second argument chains the maps. With CWnd in its place, command 300 would
// find no entry.
BEGIN_MESSAGE_MAP(Parent, Base)
ON_BN_CLICKED(100, &Parent::OnClicked)
ON_CONTROL_RANGE(BN_CLICKED, 101, 110, &Parent::OnRange)
ON_COMMAND_RANGE(200, 210, &Parent::OnCommandRange)
ON_EN_CHANGE(120, &Parent::OnEditChange)
ON_NOTIFY(NM_CLICK, 130, &Parent::OnNotifyOne)
ON_NOTIFY_RANGE(NM_CLICK, 131, 139, &Parent::OnNotifyRange)
ON_MESSAGE(WM_USER + 5, &Parent::OnUser)
ON_WM_SIZE()
END_MESSAGE_MAP()

class SelfHandling : public CWnd {
public:
    int own = 0;
    // Parent has an entry that would also match this control's click, so the count tells which of
    // the two took it.
    void OnReflectedClick() { ++own; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SelfHandling, CWnd)
ON_CONTROL_REFLECT(BN_CLICKED, &SelfHandling::OnReflectedClick)
END_MESSAGE_MAP()

TEST(WindowMessages, MessageMapsRouteCommandsAndNotifications) {
    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
    // A pop-up without a border has a client area as large as its window, hence 100x50. Creation
    // itself sends this message, so the list is cleared before the routing starts.
    EXPECT_EQ(parent.calls, (std::vector<std::string>{"size 100x50"}));
    parent.calls.clear();
    CWnd c100, c105, c120;
    SelfHandling reflect;
    // The ids pick the entries: 100 has its own, 105 falls in the range 101 to 110, 120 has the
    // edit entry. The reflecting control gets 101, inside the parent's range, so a click it failed
    // to keep would show up as "range 101".
    ASSERT_TRUE(c100.Create(nullptr, "", 0, CRect(0, 0, 1, 1), &parent, 100));
    ASSERT_TRUE(c105.Create(nullptr, "", 0, CRect(0, 0, 1, 1), &parent, 105));
    ASSERT_TRUE(c120.Create(nullptr, "", 0, CRect(0, 0, 1, 1), &parent, 120));
    ASSERT_TRUE(reflect.Create(nullptr, "", 0, CRect(0, 0, 1, 1), &parent, 101));
    // Builds the message as a control sends it: id in the low word, notification code in the high
    // word, and the control's window in the last parameter.
    auto command = [&](CWnd& from, UINT code) {
        return parent.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(from.GetDlgCtrlID()), WORD(code)),
                                  reinterpret_cast<LPARAM>(from.GetSafeHwnd()));
    };
    EXPECT_EQ(command(c100, BN_CLICKED), 1);
    command(c105, BN_CLICKED);
    command(c105, BN_SETFOCUS); // no entry for that code
    command(c120, EN_CHANGE);
    command(reflect, BN_CLICKED); // the control keeps its own click
    // With no window in the last parameter this is a menu or accelerator command, which
    // ON_COMMAND_RANGE answers for 200 to 210.
    parent.SendMessage(WM_COMMAND, 205, 0);
    parent.SendMessage(WM_COMMAND, 300, 0);               // found in the base class's map
    EXPECT_EQ(parent.SendMessage(WM_COMMAND, 999, 0), 0); // nobody: DefWindowProc
    NMHDR nm{c100.GetSafeHwnd(), 130, NM_CLICK};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 130, reinterpret_cast<LPARAM>(&nm)), 77);
    // The header still names the window of c100, but routing goes by the id, so the range entry
    // takes it.
    nm.idFrom = 133;
    parent.SendMessage(WM_NOTIFY, 133, reinterpret_cast<LPARAM>(&nm));
    // The id still matches but the code does not, so nothing is logged.
    nm.code = NM_DBLCLK;
    parent.SendMessage(WM_NOTIFY, 133, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(parent.SendMessage(WM_USER + 5, 2, 3), 5);
    // The comparison is exact, so the silent messages count too: BN_SETFOCUS, the reflected click,
    // command 999 and the double click must leave no trace.
    EXPECT_EQ(parent.calls,
              (std::vector<std::string>{"clicked 100", "range 105", "change 120", "command 205",
                                        "base 300", "notify 130", "nrange 133", "user"}));
    EXPECT_EQ(reflect.own, 1);
}

class Worker : public CWinThread {
public:
    // Added to on the worker thread and read on the test's thread, hence atomic.
    static std::atomic<int> got;
    // TRUE sends the thread on into its message loop; FALSE would end it before it took a message.
    BOOL InitInstance() override { return TRUE; }
    void OnWork(WPARAM w, LPARAM) { got += int(w); }
    // The value returned here becomes the thread's exit code.
    int ExitInstance() override { return 3; }
    DECLARE_MESSAGE_MAP()
};
std::atomic<int> Worker::got{0};
BEGIN_MESSAGE_MAP(Worker, CWinThread)
ON_THREAD_MESSAGE(WM_APP + 1, &Worker::OnWork)
END_MESSAGE_MAP()

TEST(WindowMessages, UserInterfaceThreadHasItsOwnQueue) {
    Worker* t = new Worker;
    // Has to be set before the thread starts. Otherwise the object would delete itself when the
    // thread ends, and the exit code and the delete below would touch freed memory.
    t->m_bAutoDelete = FALSE;
    ASSERT_TRUE(t->CreateThread());
    EXPECT_NE(t->m_nThreadID, GetCurrentThreadId());
    EXPECT_TRUE(t->PostThreadMessage(WM_APP + 1, 4, 0));
    EXPECT_TRUE(t->PostThreadMessage(WM_APP + 1, 5, 0));
    // Posted last, so the loop takes both work messages first and the sum is 4 + 5 = 9.
    EXPECT_TRUE(t->PostThreadMessage(WM_QUIT, 0, 0));
    // The counter and the exit code are final only once the thread has ended; the wait gives up
    // after five seconds.
    ASSERT_TRUE(t->WaitForExit(5000));
    EXPECT_EQ(Worker::got.load(), 9);
    EXPECT_EQ(t->GetExitCode(), 3u);
    delete t;
}

} // namespace
