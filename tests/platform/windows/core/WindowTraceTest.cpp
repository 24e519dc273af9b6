// The window core's trace zone: with it on, window life, messages, paints and focus reach the
// trace sink, naming the windows; at level 1 sent messages stay out; off, nothing is written.
#include "common/TraceCapture.h"

#include <ionwright/platform/Trace.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/core/WindowApi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The window zone at a level, and the lines written meanwhile (the global level stays 0).
class ZoneCapture : public TraceCapture {
public:
    // The old level is read in the initializer list, before the body replaces it. The destructor
    // puts it back, so one test's level does not leak into the next.
    explicit ZoneCapture(int level)
        : TraceCapture(0), level_(GetZoneTraceLogLevel(ionwright::kTraceZoneWindows)) {
        ionwright::setZoneTraceLevel(ionwright::kTraceZoneWindows, level);
    }
    ~ZoneCapture() { ionwright::setZoneTraceLevel(ionwright::kTraceZoneWindows, level_); }

private:
    int level_;
};

// Trace lines name a window by its handle, so expected lines are built from the same %p text.
std::string handle(HWND h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(h));
    return buf;
}

// What one zone level should let through: nothing at 0, events at 1, and sent messages as well at
// 2.
struct Case {
    int level;
    bool events; // create, post, dispatch, paint, focus, activate, destroy
    bool sends;
};

// GoogleTest finds this by the argument's type and uses it to print the parameter in readable
// form.
void PrintTo(const Case& c, std::ostream* os) {
    *os << "level " << c.level;
}

class WindowTrace : public ::testing::TestWithParam<Case> {};

TEST_P(WindowTrace, ZoneLevelChoosesWhatIsTraced) {
    const Case c = GetParam();
    // The test body runs once per level in the same process. The static makes the registration
    // happen once, since registering the same class name again would fail and give 0.
    static ATOM registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "IwTraceTop";
        // A class brush may be a system colour index plus one; the one keeps index 0 apart from a
        // null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
        return RegisterClass(&wc);
    }();
    ASSERT_NE(registered, 0);
    // Capture starts after the class is registered and before any window exists, so the create
    // lines are included.
    ZoneCapture trace(c.level);

    HWND top = CreateWindowEx(0, "IwTraceTop", "Trace", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                              300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    HWND first = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, top,
                                reinterpret_cast<HMENU>(uintptr_t(1)), nullptr, nullptr);
    HWND second = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, top,
                                 reinterpret_cast<HMENU>(uintptr_t(2)), nullptr, nullptr);
    ASSERT_TRUE(first && second);
    SendMessage(first, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed"));
    // One posted message should leave two lines, one when it is queued and one when the pump
    // dispatches it.
    PostMessage(top, WM_USER + 5, 7, 0);
    SetFocus(first);
    // The focus moves from one edit to the other, so that the focus line has a window to name on
    // both sides.
    SetFocus(second);
    InvalidateRect(second, nullptr, TRUE);
    // The dispatch needs the pump, so it has to run before the windows are destroyed.
    ionwright::pumpMessages();
    DestroyWindow(top);

    // The windows are gone by now; their handles serve only as text to search for.
    const std::string t = handle(top), a = handle(first), b = handle(second);
    // Some entries stop short, such as the paint line after "0,0-" and the activate line after
    // "(from ", so the rest of those lines is left open.
    const std::vector<std::string> events{
        "windows: create " + t + " IwTraceTop",
        "windows: create " + a + " Edit (parent " + t + " IwTraceTop)",
        "windows: post WM_USER+0x5 to " + t + " IwTraceTop wParam=0x7",
        "windows: dispatch WM_USER+0x5 to " + t + " IwTraceTop wParam=0x7",
        "windows: paint " + b + " Edit 0,0-",
        "windows: activate " + t + " IwTraceTop (from ",
        "windows: focus " + b + " Edit (from " + a + " Edit)",
        "windows: destroy " + t + " IwTraceTop",
    };
    // The same list must be found in full at levels 1 and 2 and be wholly absent at 0.
    for (const auto& e : events)
        EXPECT_EQ(trace.contains(e), c.events) << e;
    EXPECT_EQ(trace.contains("windows: send WM_SETTEXT to " + a + " Edit"), c.sends);
    if (!c.events && !c.sends) {
        // The message part is evaluated only on failure, when there is at least one line, so
        // front() is not called on an empty list.
        EXPECT_TRUE(trace.lines().empty()) << trace.lines().front();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, WindowTrace,
                         ::testing::Values(Case{0, false, false}, Case{1, true, false},
                                           Case{2, true, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, giving
                             // Level0, Level1 and Level2.
                             return "Level" + std::to_string(info.param.level);
                         });

TEST(WindowTraceLines, MessagesAreNamedAndUnknownOnesNumbered) {
    ZoneCapture trace(1);
    PostThreadMessage(GetCurrentThreadId(), WM_CLOSE, 0, 0);
    // Messages from WM_APP up are written as an offset from it, here WM_APP+0x2.
    PostThreadMessage(GetCurrentThreadId(), WM_APP + 2, 0, 0);
    PostThreadMessage(GetCurrentThreadId(), 0x0399, 0, 0);
    // The id is handed out at run time, so the expected text is formatted from it below.
    UINT registered = RegisterWindowMessage("IwTraceRegistered");
    PostThreadMessage(GetCurrentThreadId(), registered, 0, 0);
    // Takes the four posts off the thread's queue, so that they do not turn up in a later test's
    // pump.
    ionwright::pumpMessages();
    char number[32];
    std::snprintf(number, sizeof number, "registered 0x%04X", registered);
    for (const std::string& name : {std::string("WM_CLOSE"), std::string("WM_APP+0x2"),
                                    std::string("0x0399"), std::string(number)})
        EXPECT_TRUE(trace.contains("windows: post " + name + " to the thread")) << name;
}

} // namespace
