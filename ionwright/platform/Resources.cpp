/*
 * Keeps a locked list of string sources and answers an id with the first text that one returns.
 * CString::LoadString runs this lookup under a guard that marks the calling thread as being in the
 * library's context.
 */
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Resources.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace ionwright {

namespace {
struct Sources {
    std::mutex lock;
    std::vector<StringResourceSource> list;
};
Sources& sources() {
    static Sources s;
    return s;
}
// Per thread, so a guard on one thread leaves the others as they were.
thread_local bool g_libraryContext = false;
} // namespace

void addStringResourceSource(StringResourceSource source) {
    if (!source) return;
    auto& s = sources();
    std::lock_guard<std::mutex> hold(s.lock);
    if (std::find(s.list.begin(), s.list.end(), source) == s.list.end()) s.list.push_back(source);
}

void removeStringResourceSource(StringResourceSource source) {
    auto& s = sources();
    std::lock_guard<std::mutex> hold(s.lock);
    s.list.erase(std::remove(s.list.begin(), s.list.end(), source), s.list.end());
}

const char* lookupStringResource(UINT id) {
    auto& s = sources();
    std::vector<StringResourceSource> list;
    {
        // The list is copied so that no source runs under the lock; a source may add or remove
        // sources from within its callback without deadlock.
        std::lock_guard<std::mutex> hold(s.lock);
        list = s.list;
    }
    for (auto source : list)
        if (const char* text = source(id)) return text;
    return nullptr;
}

ResourceContextGuard::ResourceContextGuard() : previous_(g_libraryContext) { g_libraryContext = true; }
ResourceContextGuard::~ResourceContextGuard() { g_libraryContext = previous_; }
bool ResourceContextGuard::libraryContextCurrent() { return g_libraryContext; }

} // namespace ionwright

BOOL CString::LoadString(UINT id) {
    ionwright::ResourceContextGuard guard;
    const char* s = ionwright::lookupStringResource(id);
    if (!s) {
        Empty();
        return FALSE;
    }
    *this = s;
    return TRUE;
}
