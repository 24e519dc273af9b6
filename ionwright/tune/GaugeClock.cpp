/*
 * Gives the time from an installed clock, or the system time when none is installed, with a mutex
 * guarding the exchange.
 */
#include <ionwright/tune/GaugeClock.h>

#include <ctime>
#include <mutex>

namespace ionwright {

namespace {
std::mutex g_mutex;
GaugeClock& installed() {
    static GaugeClock clock;
    return clock;
}
} // namespace

uint32_t gaugeClockNow() {
    GaugeClock clock;
    {
        // The clock is copied under the lock but called after its release, so a clock may itself
        // call setGaugeClock without deadlock.
        std::lock_guard lock(g_mutex);
        clock = installed();
    }
    return clock ? clock() : uint32_t(std::time(nullptr));
}

GaugeClock setGaugeClock(GaugeClock clock) {
    std::lock_guard lock(g_mutex);
    GaugeClock old = std::move(installed());
    installed() = std::move(clock);
    return old;
}

} // namespace ionwright
