#pragma once
// What the platform says about itself. We report the NT family, so code that gates features
// on the system version takes its modern path.
#include <ionwright/platform/Win32Types.h>

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
typedef OSVERSIONINFOA OSVERSIONINFO;

// Fills the structure; FALSE when it is null or its size field is smaller than the structure.
BOOL GetVersionExA(OSVERSIONINFOA* info);
inline BOOL GetVersionEx(OSVERSIONINFOA* info) {
    return GetVersionExA(info);
}

namespace ionwright {
// Changes what GetVersionEx reports, for code paths that depend on the platform's age.
void setReportedSystemVersion(DWORD platformId, DWORD major, DWORD minor);
} // namespace ionwright
