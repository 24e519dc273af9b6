#pragma once
// The tracing service: global and per-zone levels, and one line to the trace.
// Levels come from IONWRIGHT_TRACE_LEVEL and IONWRIGHT_TRACE_ZONES ("7=3,2=1").
// It sits at the bottom so every layer, the window system included, can trace.
#include <ionwright/platform/Win32Types.h>

#include <atomic>
#include <functional>
#include <string>

int GetGlobalTraceLogLevel();
int GetZoneTraceLogLevel(int zone);
// printf-style; the line goes to the trace sink (standard error by default).
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace ionwright {

// The trace zones: a zone is off (level 0) unless IONWRIGHT_TRACE_ZONES or setZoneTraceLevel
// turns it on.
enum TraceZone : int {
    // The instrument's operate time (level 3: the time switched into operate, read failures).
    kTraceZoneInstrument = 7,
    // The window core (level 1: windows made and destroyed, posted and dispatched messages,
    // paints, focus and activation; level 2 adds every sent message).
    kTraceZoneWindows = 20,
};
// Zones below this are read without a lock.
inline constexpr int kTraceFastZones = 64;

namespace detail {
// The levels of the fast zones plus one; zero until the service has read its settings.
extern std::atomic<int> traceFastZones[kTraceFastZones];
} // namespace detail

// The zone's level; for the fast zones one relaxed load once the settings are read. What a hot
// path checks before it formats a line.
inline int traceZoneLevel(int zone) {
    if (zone >= 0 && zone < kTraceFastZones) {
        int encoded = detail::traceFastZones[zone].load(std::memory_order_relaxed);
        if (encoded)
            return encoded - 1;
    }
    return GetZoneTraceLogLevel(zone);
}

void setGlobalTraceLevel(int level);
void setZoneTraceLevel(int zone, int level);
// Replaces the sink (tests, hosts); an empty function restores standard error.
void setTraceSink(std::function<void(const std::string&)> sink);
// The platform's debugger output: goes to the trace sink whatever the level.
void OutputDebugString(const char* text);

} // namespace ionwright
