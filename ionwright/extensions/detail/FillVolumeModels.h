#pragma once
// Whether the installed instrument is one of the two models whose timed events carry a fill
// volume.
namespace ionwright::detail {

// Asks the registry store; throws std::runtime_error when the store cannot be used.
bool instrumentKeepsFillVolume();

// While one lives on this thread, the two models count as not installed without a question to
// the store: a method read that found the store unusable has said so once already, and each
// question would try and trace five times.
class FillVolumeUnknownScope {
public:
    FillVolumeUnknownScope();
    ~FillVolumeUnknownScope();
    FillVolumeUnknownScope(const FillVolumeUnknownScope&) = delete;
    FillVolumeUnknownScope& operator=(const FillVolumeUnknownScope&) = delete;
    static bool active();
};

} // namespace ionwright::detail
