/*
 * Answers version queries from three process-wide values that start as NT 10.0 and can be replaced
 * at run time.
 */
#include <ionwright/platform/SystemInfo.h>

#include <atomic>
#include <cstring>

namespace {
std::atomic<DWORD> g_platform{VER_PLATFORM_WIN32_NT};
std::atomic<DWORD> g_major{10};
std::atomic<DWORD> g_minor{0};
} // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA))
        return FALSE;
    // The caller's size is kept across the memset, which also leaves the service pack text empty.
    DWORD size = info->dwOSVersionInfoSize;
    std::memset(info, 0, sizeof(OSVERSIONINFOA));
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = g_major;
    info->dwMinorVersion = g_minor;
    info->dwBuildNumber = 0;
    info->dwPlatformId = g_platform;
    return TRUE;
}

namespace ionwright {
void setReportedSystemVersion(DWORD platformId, DWORD major, DWORD minor) {
    g_platform = platformId;
    g_major = major;
    g_minor = minor;
}
} // namespace ionwright
