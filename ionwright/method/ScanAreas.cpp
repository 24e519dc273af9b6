#include <ionwright/method/detail/ScanAreas.h>

#include <ionwright/outside/GenDataFile.h>

#include <algorithm>
#include <cstdint>

namespace ionwright::detail {

namespace {

// Elements of the given width the entry holds; an entry of another element width holds none
// that the writer could read.
uint64_t elementsHeld(int entry, uint32_t width) {
    if (!CAcquisitionInterfaceShare::GetEntryData(entry)) return 0;
    const auto& e = CAcquisitionInterfaceShare::m_aAcqInterfaceEntries[entry];
    if (e.nElementSize != width) return 0;
    return CAcquisitionInterfaceShare::GetEntrySize(entry) / width;
}

} // namespace

ScanAreas currentScanAreas(unsigned int nFlags) {
    ScanAreas a;
    a.record = CAcquisitionInterfaceShare::GetScanRecord();
    a.lowMass = CAcquisitionInterfaceShare::m_fLowerMass;
    a.highMass = CAcquisitionInterfaceShare::m_fUpperMass;
    a.masses = CAcquisitionInterfaceShare::GetEntryData(kMassEntry);
    a.altMasses = CAcquisitionInterfaceShare::GetEntryData(kAltMassEntry);
    a.intensities = CAcquisitionInterfaceShare::GetEntryData(kIntensityEntry);
    a.flagBytes = CAcquisitionInterfaceShare::GetEntryData(kAcqFlagsEntry);

    uint64_t points = uint64_t(std::max<int32_t>(CAcquisitionInterfaceShare::m_nDataPoints, 0));
    points = std::min<uint64_t>(points, uint64_t(CGenDataFile::MaxPoints));
    uint64_t intensities = elementsHeld(kIntensityEntry, CGenDataFile::IntensityBytes);
    a.points = int(std::min({points, elementsHeld(kMassEntry, CGenDataFile::MassBytes),
                             intensities}));
    a.altPoints = int(std::min({points, elementsHeld(kAltMassEntry, CGenDataFile::MassBytes),
                                intensities}));
    if (elementsHeld(kExtraEntry, CGenDataFile::ExtraBytes) >= points)
        a.extra = CAcquisitionInterfaceShare::GetEntryData(kExtraEntry);
    a.flags = std::min<UINT>(nFlags, CAcquisitionInterfaceShare::GetEntrySize(kAcqFlagsEntry));
    if (a.flags == 0) a.flagBytes = nullptr;
    return a;
}

} // namespace ionwright::detail
