// The function's side of the raw data file: its description, and the scans a summing
// (multichannel-analyser) function keeps between stores.
#include <ionwright/method/AcquisitionFunction.h>

#include <ionwright/method/AcquisitionExperiment.h>
#include <ionwright/method/detail/ScanAreas.h>

#include <cstring>
#include <vector>

// The scans a summing function counts, and a copy of the last one not yet stored.
struct sMCAScanAccumulator {
    // Scans seen since the last store, including the one held in the copy.
    uint32_t count = 0;
    bool haveCopy = false;
    int function = 0;
    COptScanStats stats;
    CGenDataFile::SScanFlags flags;
    UINT nFlags = 0;
    double lowMass = 0.0;
    double highMass = 0.0;
    double retentionTime = 0.0;
    int points = 0;
    // These buffers may be longer than the current scan; points and nFlags tell how much of them
    // is valid.
    std::vector<unsigned char> masses;
    std::vector<unsigned char> intensities;
    std::vector<unsigned char> flagBytes;
};

namespace {

void copyArea(std::vector<unsigned char>& to, const void* from, size_t bytes) {
    // Grown as needed, never shrunk: the next scan is likely the same size.
    if (to.size() < bytes)
        to.resize(bytes);
    // An empty area may come with a null pointer, which memcpy must not be given.
    if (bytes)
        std::memcpy(to.data(), from, bytes);
}

} // namespace

// The base class cannot describe itself. Override this, or ConfigureDataFile stops at this
// function and returns false.
bool CAcquisitionFunction::AddDataFileFunction(CGenDataFile*) {
    return false;
}

// The ion mode code is twice the mode, plus one for polarity 0: mode 3 gives 6 or 7. Modes 12 to
// 14 keep code 0 and still succeed. Other combinations return false, but code 0 and the remaining
// settings are written all the same.
bool CAcquisitionFunction::ConfigureDataFileFunction(CGenDataFileFunction* function) {
    if (!function)
        return false;
    bool formed = true;
    int code = 0;
    const int mode = int(m_IonMode);
    const int polarity = int(m_Polarity);
    if (mode >= 0 && mode <= 11 && (polarity == 0 || polarity == 1))
        code = polarity == 1 ? 2 * mode : 2 * mode + 1;
    else if (!(mode >= 12 && mode <= 14 && (polarity == 0 || polarity == 1)))
        formed = false;
    function->SetIonMode(code);
    function->SetScanTiming(m_flScanTime, m_flInterScanTime);
    function->SetTimeRange(m_flStartTime * 60.0, m_flEndTime * 60.0);
    function->SetDataFormat(m_DataFormat == 0 ? 2 : m_DataFormat == 1 ? 5 : 6);
    return formed;
}

// False tells the callers to store the scan in the generic way; an override returns true once it
// has dealt with it.
bool CAcquisitionFunction::StoreScan(CGenDataFile*, COptScanStats&, CGenDataFile::SScanFlags&) {
    return false;
}

// Counts scans and stores the one that completes each group. With m_nScansToSum at 4, scans 1 to 3
// each replace the held copy, and scan 4 is stored straight from the share. At 0 or 1 every scan
// is stored. No intensities are added up here.
bool CAcquisitionFunction::StoreMCAScan(CGenDataFile* file, COptScanStats& stats,
                                        CGenDataFile::SScanFlags& flags) {
    if (!m_pMCABuffers)
        m_pMCABuffers = new sMCAScanAccumulator;
    sMCAScanAccumulator& acc = *m_pMCABuffers;
    const AcqScanRecord* record = CAcquisitionInterfaceShare::GetScanRecord();
    if (!record || !file)
        return true;

    // The experiment took the share's copy of this scan; the statics still describe it.
    const ionwright::detail::ScanAreas a = ionwright::detail::currentScanAreas(
        CAcquisitionInterfaceShare::GetEntrySize(kAcqFlagsEntry));
    const double rt =
        record->dTime / 60.0 + (m_pExperiment ? double(m_pExperiment->GetTimeOffset()) : 0.0);
    const int number = int(record->nFunction);

    ++acc.count;
    if (acc.count < m_nScansToSum) {
        acc.function = number;
        acc.stats = stats;
        acc.flags = flags;
        acc.nFlags = a.flags;
        acc.lowMass = a.lowMass;
        acc.highMass = a.highMass;
        acc.retentionTime = rt;
        acc.points = a.points;
        // The data is copied, not pointed to, because the next scan reuses the share. The extra
        // area is not kept, so a flushed scan has none.
        copyArea(acc.masses, a.masses, size_t(a.points) * CGenDataFile::MassBytes);
        copyArea(acc.intensities, a.intensities, size_t(a.points) * CGenDataFile::IntensityBytes);
        copyArea(acc.flagBytes, a.flagBytes, a.flags);
        acc.haveCopy = true;
        return true;
    }
    acc.count = 0;
    acc.haveCopy = false;
    if (!StoreScan(file, stats, flags))
        file->StoreScan(number, stats, flags, a.flags, a.lowMass, a.highMass, rt, a.masses,
                        a.intensities, a.flagBytes, a.extra, a.points, 0, 0);
    return true;
}

// Stores the last scan of an unfinished group: with 4 to sum and 6 scans in the run, scan 4 was
// stored as usual and scan 6 is stored here. It goes directly to the file, not through StoreScan
// of the function.
void CAcquisitionFunction::FlushData(CGenDataFile* file) {
    sMCAScanAccumulator* acc = m_pMCABuffers;
    if (!file || !acc || m_DataFormat != 2 || !acc->haveCopy)
        return;
    if (acc->count == 0 || acc->count >= m_nScansToSum)
        return;
    file->StoreScan(acc->function, acc->stats, acc->flags, acc->nFlags, acc->lowMass, acc->highMass,
                    acc->retentionTime, acc->masses.data(), acc->intensities.data(),
                    acc->nFlags ? acc->flagBytes.data() : nullptr, nullptr, acc->points, 0, 0);
    // Stored once: a second flush must not store the same scan again.
    acc->count = 0;
    acc->haveCopy = false;
}

// The experiment asks this before storing each scan and passes the answer to the file's SetUpdate.
bool CAcquisitionFunction::UpdateOrbanta() {
    return true;
}

// Discards a held scan without storing it, so FlushData must come first. The cleared pointers make
// a repeated call harmless and let StoreMCAScan start afresh.
void CAcquisitionFunction::FreeDataFileObjects() {
    delete m_pDataFileFunction;
    m_pDataFileFunction = nullptr;
    delete m_pMCABuffers;
    m_pMCABuffers = nullptr;
}
