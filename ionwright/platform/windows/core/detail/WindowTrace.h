#pragma once
// The window core's trace, on a zone of its own (kTraceZoneWindows, off by default). Callers
// check windowTraceOn first: one relaxed load when the zone is off, so nothing is formatted.
#include <ionwright/platform/Trace.h>
#include <ionwright/platform/windows/core/WinTypes.h>

namespace ionwright::detail {

// Level 1: windows made and destroyed, posted and dispatched messages, paints, focus and
// activation. Level 2 adds every sent message.
inline constexpr int kTraceWindowEvents = 1;
inline constexpr int kTraceSentMessages = 2;

inline bool windowTraceOn(int level) {
    return __builtin_expect(traceZoneLevel(kTraceZoneWindows) >= level, 0);
}

// "send", "post", "dispatch" ... a message to a window (or, without one, to the thread).
void traceMessage(const char* verb, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                  const char* note = nullptr);
// "create", "destroy", "focus", "activate" ... of a window (null: none), and the window it
// relates to ("parent", "from").
void traceWindow(const char* what, HWND hwnd, const char* relation = nullptr, HWND other = nullptr);
void tracePaint(HWND hwnd, const RECT& area, bool erase);
// The message's name ("WM_PAINT", "WM_USER+0x1"), written into `buffer` when it has none.
const char* messageName(UINT message, char (&buffer)[24]);

} // namespace ionwright::detail
