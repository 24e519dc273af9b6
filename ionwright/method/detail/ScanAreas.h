#pragma once
// The current scan of the acquisition interface share, as the raw data writer takes it. Every
// size comes from the share and is checked here, so the writer never reads past an area.
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/platform/Win32Types.h>

namespace ionwright::detail {

// Which share entry holds which data area of a scan.
enum ScanEntry {
    kMassEntry = 2,      // f64 per point
    kIntensityEntry = 3, // f32 per point
    kExtraEntry = 4,     // f32 per point, optional
    kAltMassEntry = 5,   // f64 per point: the alternative mass area
};

struct ScanAreas {
    const AcqScanRecord* record = nullptr;
    const void* masses = nullptr;
    const void* altMasses = nullptr;
    const void* intensities = nullptr;
    const void* extra = nullptr; // null unless it holds a value per point
    const void* flagBytes = nullptr;
    int points = 0;    // the share's point count, cut to what the first group holds
    int altPoints = 0; // the same for the alternative mass area
    UINT flags = 0;    // the flag count, cut to the flag bytes held
    double lowMass = 0.0;
    double highMass = 0.0;
};

// The reader's current copy (the one the last CAcquisitionInterfaceShare took). nFlags is the
// share's flag count.
ScanAreas currentScanAreas(unsigned int nFlags);

} // namespace ionwright::detail
