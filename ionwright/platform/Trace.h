#pragma once
// The tracing service: global and per-zone levels, and one line to the trace.
// Levels come from IONWRIGHT_TRACE_LEVEL and IONWRIGHT_TRACE_ZONES ("7=3,2=1").
#include <ionwright/platform/Win32Types.h>

#include <functional>
#include <string>

int GetGlobalTraceLogLevel();
int GetZoneTraceLogLevel(int zone);
// printf-style; the line goes to the trace sink (standard error by default).
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace ionwright {
void setGlobalTraceLevel(int level);
void setZoneTraceLevel(int zone, int level);
// Replaces the sink (tests, hosts); an empty function restores standard error.
void setTraceSink(std::function<void(const std::string&)> sink);
// The platform's debugger output: goes to the trace sink whatever the level.
void OutputDebugString(const char* text);
} // namespace ionwright
