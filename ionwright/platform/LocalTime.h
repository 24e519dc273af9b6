#pragma once
// Local time texts in the C locale, and FILETIME conversions.
#include <ionwright/platform/Win32Types.h>

#include <ctime>
#include <string>

namespace ionwright {

// strftime in the C locale, whatever the process locale is ("%a %d %b %Y %X").
std::string formatLocalTime(std::time_t t, const char* format = "%a %d %b %Y %X");
// FILETIME counts 100 ns ticks since 1601-01-01 UTC.
FILETIME fileTimeFromUnix(std::time_t seconds, long nanoseconds = 0);
std::time_t unixFromFileTime(const FILETIME& ft);

} // namespace ionwright
