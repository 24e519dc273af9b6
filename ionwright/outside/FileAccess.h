#pragma once
// The platform's file-access security: whether audited file access is in force, and who owns the
// current log-on session.
//
// Security is off unless IONWRIGHT_FILE_SECURITY is "1" (or "on", "true", "yes"). The session
// owner is the log-in user of this process, given as "host\user" in the way a domain account is
// written, so that it reads like the user names the status share hands over.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Win32Types.h>

class CFileAccess {
public:
    // 1 when file-access security is on, else 0.
    static int IsSecurityEnabled();
    // Fills `buffer` (at most `size` bytes, always NUL-terminated) with the owner of the current
    // log-on session. Returns FALSE, leaving an empty text, when the owner cannot be told or the
    // buffer is too small for it.
    static BOOL GetCurrentSessionOwner(char* buffer, DWORD size);
    // The same as a text; empty when it cannot be told.
    static CString GetCurrentSessionOwner();
};

// Tidies a user name in place: white space and control characters around it go, and so does a
// trailing line end. The text never grows, so it stays within the buffer it came in.
void TrimUserName(char* name);
