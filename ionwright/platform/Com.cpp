#include <ionwright/platform/Com.h>

#include <atomic>

namespace {
std::atomic<long> g_objects{0};
}

void AfxOleLockApp() {
    ++g_objects;
}

void AfxOleUnlockApp() {
    // An unlock without its lock must not leave the count below zero.
    long n = g_objects.load();
    while (n > 0 && !g_objects.compare_exchange_weak(n, n - 1)) {
    }
}

BOOL AfxOleCanExitApp() {
    return g_objects.load() == 0 ? TRUE : FALSE;
}
