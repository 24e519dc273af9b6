#pragma once
// The live display: whether top-level windows are real X windows, chosen once per process from
// DISPLAY and IONWRIGHT_WINDOWS ("headless" forces headless; "live" insists on a display).
namespace ionwright::detail {
bool liveDisplayWanted();
} // namespace ionwright::detail
