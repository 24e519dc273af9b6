/*
 * Collects the current scan's arrays from the acquisition interface share and limits their counts
 * to what the shared entries hold, so that a reader using those counts stays inside them. The
 * array pointers are passed on as received; no array is copied.
 */
#include <ionwright/method/detail/ScanAreas.h>

#include <ionwright/outside/rawdata/GenDataFile.h>

#include <algorithm>
#include <cstdint>

namespace ionwright::detail {

namespace {

struct Entry {
    const void* data;
    uint64_t bytes;
    uint32_t width;
};

Entry entry(int n) {
    const void* data = CAcquisitionInterfaceShare::GetEntryData(n);
    const auto& e = CAcquisitionInterfaceShare::m_aAcqInterfaceEntries[n];
    // Null data counts as zero bytes, which brings the counts taken from it to zero.
    return {data, data ? uint64_t(e.nBytes) : 0, e.nElementSize};
}

// Elements of the given width the entry holds; an entry of another element width holds none
// that the writer could read.
uint64_t held(const Entry& e, uint32_t width) {
    return e.width == width ? e.bytes / width : 0;
}

} // namespace

ScanAreas currentScanAreas(unsigned int nFlags) {
    ScanAreas a;
    a.record = CAcquisitionInterfaceShare::GetScanRecord();
    a.lowMass = CAcquisitionInterfaceShare::m_fLowerMass;
    a.highMass = CAcquisitionInterfaceShare::m_fUpperMass;
    const Entry masses = entry(kMassEntry), alt = entry(kAltMassEntry),
                intensities = entry(kIntensityEntry), extra = entry(kExtraEntry),
                flags = entry(kAcqFlagsEntry);
    a.masses = masses.data;
    a.altMasses = alt.data;
    a.intensities = intensities.data;

    // A negative published count becomes 0 before the cast, which would otherwise make it huge.
    uint64_t points = uint64_t(std::max<int32_t>(CAcquisitionInterfaceShare::m_nDataPoints, 0));
    points = std::min<uint64_t>(points, uint64_t(CGenDataFile::MaxPoints));
    const uint64_t values = held(intensities, CGenDataFile::IntensityBytes);
    // With 1000 points after the cap, 800 masses and 900 intensities, points is 800.
    a.points = int(std::min({points, held(masses, CGenDataFile::MassBytes), values}));
    a.altPoints = int(std::min({points, held(alt, CGenDataFile::MassBytes), values}));
    // The extra array must cover the whole capped count, not just a.points, or it is not assigned.
    if (held(extra, CGenDataFile::ExtraBytes) >= points)
        a.extra = extra.data;
    a.flags = UINT(std::min<uint64_t>(nFlags, flags.bytes));
    a.flagBytes = a.flags ? flags.data : nullptr;
    return a;
}

} // namespace ionwright::detail
