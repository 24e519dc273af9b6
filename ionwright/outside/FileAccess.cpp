#include <ionwright/outside/FileAccess.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {
// The character tests need a value in the unsigned char range, so callers cast before they pass a
// char.
bool isBlank(unsigned char c) {
    return std::isspace(c) || std::iscntrl(c);
}

std::string logInUser() {
    // getlogin_r names the user of the controlling terminal; services and tests have none, so
    // the account of the process stands in.
    char name[256] = {};
    if (::getlogin_r(name, sizeof name) == 0 && name[0])
        return name;
    long bufSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size. The strings of pw lie in buf, so the name
    // is copied into the result before buf goes.
    std::vector<char> buf(size_t(bufSize > 0 ? bufSize : 16384));
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    if (const char* u = std::getenv("USER"); u && *u)
        return u;
    return {};
}

std::string hostName() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        return "localhost";
    // The short name, as a domain is written.
    if (char* dot = std::strchr(host, '.'))
        *dot = '\0';
    return host;
}
} // namespace

int CFileAccess::IsSecurityEnabled() {
    const char* v = std::getenv("IONWRIGHT_FILE_SECURITY");
    if (!v)
        return 0;
    return (std::strcmp(v, "1") == 0 || strcasecmp(v, "on") == 0 || strcasecmp(v, "true") == 0 ||
            strcasecmp(v, "yes") == 0)
               ? 1
               : 0;
}

BOOL CFileAccess::GetCurrentSessionOwner(char* buffer, DWORD size) {
    if (!buffer || size == 0)
        return FALSE;
    buffer[0] = '\0';
    std::string user = logInUser();
    if (user.empty())
        return FALSE;
    std::string owner = hostName() + "\\" + user;
    // The 1 is for the NUL: "pc7\lab" has 7 characters and needs a size of 8. An owner that does
    // not fit is refused, not cut short.
    if (owner.size() + 1 > size)
        return FALSE;
    std::memcpy(buffer, owner.c_str(), owner.size() + 1);
    return TRUE;
}

CString CFileAccess::GetCurrentSessionOwner() {
    char buffer[512];
    if (!GetCurrentSessionOwner(buffer, sizeof buffer))
        return CString();
    return CString(buffer);
}

void TrimUserName(char* name) {
    if (!name)
        return;
    size_t len = std::strlen(name);
    size_t first = 0;
    while (first < len && isBlank(static_cast<unsigned char>(name[first])))
        ++first;
    size_t last = len;
    while (last > first && isBlank(static_cast<unsigned char>(name[last - 1])))
        --last;
    // The two ranges can overlap. For "  lab " first is 2 and last is 5, so 3 characters move to
    // the front.
    std::memmove(name, name + first, last - first);
    name[last - first] = '\0';
}
