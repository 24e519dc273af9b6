#pragma once
// Whether the installed instrument is one of the two models whose timed events carry a fill
// volume.
namespace ionwright::detail {
bool instrumentKeepsFillVolume();
} // namespace ionwright::detail
