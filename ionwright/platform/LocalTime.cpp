/*
 * Formats local times with a C locale created once, and converts between Unix seconds and 100 ns
 * ticks split over two 32-bit halves.
 */
#include <ionwright/platform/LocalTime.h>

#include <clocale>
#include <locale.h>

namespace ionwright {

namespace {
// 369 years with 89 leap days make 134774 days of 86400 seconds.
constexpr long long kEpochDifference = 11644473600LL; // seconds from 1601 to 1970
}

std::string formatLocalTime(std::time_t t, const char* format) {
    std::tm tm{};
    localtime_r(&t, &tm);
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    char buf[256];
    // A text that does not fit in buf yields 0, hence an empty string.
    size_t n = strftime_l(buf, sizeof buf, format ? format : "", &tm, c);
    return std::string(buf, n);
}

FILETIME fileTimeFromUnix(std::time_t seconds, long nanoseconds) {
    unsigned long long ticks =
        (static_cast<unsigned long long>(seconds + kEpochDifference)) * 10000000ULL +
        static_cast<unsigned long long>(nanoseconds / 100);
    return FILETIME{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
}

std::time_t unixFromFileTime(const FILETIME& ft) {
    unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return std::time_t(ticks / 10000000ULL) - std::time_t(kEpochDifference);
}

} // namespace ionwright
