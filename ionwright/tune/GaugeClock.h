#pragma once
// The clock of the switchable gauges' switch-on delay: seconds since 1970, replaceable so that
// tests and simulations can advance it.
#include <cstdint>
#include <functional>

namespace ionwright {
using GaugeClock = std::function<uint32_t()>;
uint32_t gaugeClockNow();
// Installs a clock (an empty one restores the system clock); returns the one it replaces.
GaugeClock setGaugeClock(GaugeClock clock);
} // namespace ionwright
