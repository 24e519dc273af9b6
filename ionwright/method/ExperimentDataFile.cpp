// The experiment's side of the raw data file: the description of the method in the file, and
// every scan the acquisition system publishes.
#include <ionwright/method/AcquisitionExperiment.h>

#include <ionwright/method/detail/ScanAreas.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/platform/LocalTime.h>
#include <ionwright/services/MethodEditorClient.h>

#include <algorithm>
#include <cstring>
#include <ctime>

// Fails on a null file, on the first function that cannot be described and, with lockMass set,
// when a lock-mass function cannot be marked. The base AddDataFileFunction returns false, so a
// method made of plain functions fails here after the header texts and analog settings are already
// written.
bool CAcquisitionExperiment::ConfigureDataFile(CGenDataFile* file, int sample, bool lockMass) {
    if (!file)
        return false;
    // Text numbers count from 1 but the array counts from 0: text(4) reads m_strSampleText[3].
    auto text = [this](int n) { return m_strSampleText[n - 1].GetString(); };

    file->SetJobCode(text(4));
    file->SetTaskCode(text(5));
    file->SetUserName(text(8));
    file->SetInstrument(text(7));
    file->SetConditions(text(2));
    file->SetLaboratoryName(text(6));
    file->SetSampleDescription(text(1));
    file->SetSubmitter(text(3));
    file->SetSampleID(text(9));
    file->SetBottleNumber(text(10));
    file->SetPlateDesc(text(11));
    // StoreScan and StoreAnalogScan add this same offset to the times they store, so the header
    // and the data must use one value.
    file->SetSolventDelay(m_fTimeOffset);
    file->SetCalMS1Static(text(12));
    file->SetCalMS1Dynamic(text(13));
    file->SetCalMS2Static(text(14));
    file->SetCalMS2Dynamic(text(15));
    file->SetCalMS1StaticParams(text(16));
    file->SetCalMS1DynamicParams(text(17));
    file->SetCalMS2StaticParams(text(18));
    file->SetCalMS2DynamicParams(text(19));
    file->SetAssociatedDatafile(m_strSecondFile);
    for (int i = 0; i < m_ValueList.GetSize(); ++i)
        file->SetFluxtrainFunction(i, int32_t(m_ValueList[i]));
    file->SetCalibrationFile(text(20));

    // One clock reading serves the date and the time, so the two cannot fall on different sides of
    // midnight. m_strDate keeps it for the report.
    const std::time_t now = std::time(nullptr);
    m_strDate = ionwright::formatLocalTime(now).c_str();
    file->SetAcquiredDate(ionwright::formatLocalTime(now, "%d-%b-%Y").c_str());
    file->SetAcquiredTime(ionwright::formatLocalTime(now, "%H:%M:%S").c_str());

    ConfigureDataFileAnalogs(file, sample);

    bool result = true;
    unsigned int otherPolarity = 0;
    const unsigned int count = CoveredCount();
    const Polarity first = count > 0 ? GetFunction(1)->GetPolarity() : Polarity(1);
    for (unsigned int n = 1; n <= count && result; ++n) {
        CAcquisitionFunction* function = GetFunction(n);
        result = function->AddDataFileFunction(file);
        // Remembers just the first function whose polarity differs from function 1. With
        // polarities 1, 1, 0, 0 that is function 3, and functions 1 and 3 are marked below.
        if (lockMass && otherPolarity == 0 && function->GetPolarity() != first)
            otherPolarity = n;
    }
    if (!lockMass)
        return result;

    // The lock-mass function of each polarity: the first function, and the first function of
    // the other polarity.
    auto mark = [&](unsigned int n) {
        // Both lookups return 0 for success, so a nonzero result means there is no function to
        // mark.
        CGenDataFileFunctionHandle handle;
        if (file->GetFunctionHandle(int(n), handle) != 0)
            return false;
        CGenDataFileFunction* dataFileFunction = nullptr;
        if (handle.GetFunction(dataFileFunction) != 0 || !dataFileFunction)
            return false;
        dataFileFunction->SetLockMass(1);
        ModifyLockMassFunction(dataFileFunction);
        return true;
    };
    bool marked = mark(1);
    if (otherPolarity != 0)
        marked = mark(otherPolarity);
    // A function that could not be described is a failure, lock mass or not.
    return result && marked;
}

// The host's "Simultaneous Samples" setting picks the layout: above 1, the offsets belong to the
// one sample being acquired; otherwise each analog channel has its own offset and the sample
// number is written as 0.
void CAcquisitionExperiment::ConfigureDataFileAnalogs(CGenDataFile* file, int sample) {
    if (!file)
        return;
    // A method without offsets reads them as "not in file": the data then has no offset.
    auto mux = [this](int i) {
        const double v = m_flMUXAnalogOffset[i];
        return v == CParameterFile::m_dDoubleNotInFile ? 0.0 : v;
    };
    int simultaneous = 1;
    {
        CMethodEditorClient store(-1, 0);
        simultaneous = store.GetProfileInt("Instrument", "Simultaneous Samples", 1);
    }
    int enabled = 0;
    for (const auto& channel : m_AnalogChannels)
        if (channel.m_nEnabled)
            ++enabled;

    if (simultaneous > 1) {
        // Only the sample's own offset applies; a sample outside 1 to 8 has none.
        const double offset = sample >= 1 && sample <= kAnalogChannels ? mux(sample - 1) : 0.0;
        file->SetAnalogOffset(0, offset);
        // The second slot gets the sample's offset only with five or more channels enabled; with
        // four or fewer it is 0.
        file->SetAnalogOffset(1, enabled > 4 ? offset : 0.0);
        file->SetAnalogOffset(2, 0.0);
        file->SetAnalogOffset(3, 0.0);
        file->SetAnalogSample(sample);
    } else {
        file->SetAnalogSample(0);
        for (int i = 0; i < kAnalogChannels; ++i)
            file->SetAnalogOffset(i, mux(i));
    }
    // Enabled channels are numbered without gaps: if channels 1, 3 and 4 are enabled, the file
    // describes them as 1, 2 and 3.
    int k = 0;
    for (const auto& channel : m_AnalogChannels) {
        if (!channel.m_nEnabled)
            continue;
        ++k;
        file->DescribeAnalogChannel(k, channel.m_strDescription, k, k);
    }
}

// Offers the current scan to its function first, then to the summing path, and last stores it by
// scan kind. A scan marked bySkip is dropped before any of this.
void CAcquisitionExperiment::StoreScan(CGenDataFile* file) {
    if (!file)
        return;
    CAcquisitionInterfaceShare share;
    const AcqScanRecord* record = CAcquisitionInterfaceShare::GetScanRecord();
    if (!record || record->bySkip)
        return;

    COptScanStats stats;
    CGenDataFile::SScanFlags flags;
    // Just the low four bits are passed on: a flag byte of 0xF3 gives 3.
    flags.SetAcquisitionFlags(record->byFlagBits & 0x0Fu);

    const unsigned int number = record->nFunction;
    CAcquisitionFunction* function = GetFunction(number);
    if (function) {
        file->SetUpdate(function->UpdateOrbanta() ? TRUE : FALSE);
        // True means the function has dealt with the scan. On false, whatever it put into stats
        // and flags still goes into the generic store below. For a summed scan, StoreMCAScan calls
        // this method again when the sum is complete.
        if (function->StoreScan(file, stats, flags))
            return;
    } else if (GetGlobalTraceLogLevel() >= 2) {
        TraceLine("CAcquisitionExperiment::StoreScan Failed to get function %u", number);
    }

    // This mark overrides the scan kind. The running count lives in the function, so a summed scan
    // without a function is not stored.
    if (record->byMCA) {
        if (function)
            function->StoreMCAScan(file, stats, flags);
        return;
    }

    unsigned int nFlags = 0;
    share.GetNumFlags(nFlags);
    const ionwright::detail::ScanAreas a = ionwright::detail::currentScanAreas(nFlags);
    // Scan times arrive in seconds and are stored in minutes: 90 s with an offset of 0.5 gives
    // 2.0.
    const double rt = record->dTime / 60.0 + double(m_fTimeOffset);
    const int fn = int(number);
    switch (record->nScanKind) {
    case 0:
        // Fills statistics 33 and 34 only where the function has not set them, so its own values
        // win. Other scan kinds do not get them.
        if (m_nExtraStatistics) {
            if (!stats.IsSet(33))
                stats.SetValue(33, m_fExtraStatistic1);
            if (!stats.IsSet(34))
                stats.SetValue(34, m_fExtraStatistic2);
        }
        file->StoreScan(fn, stats, flags, a.flags, a.lowMass, a.highMass, rt, a.masses,
                        a.intensities, a.flagBytes, a.extra, a.points, 0, 0);
        break;
    case 1:
        // Sub-kind 4 pairs the alternative masses and their point count with the same intensities.
        // Sub-kinds other than 1 and 4 store nothing.
        if (record->nSubKind == 1)
            file->StoreProfileScan(fn, stats, flags, a.flags, a.lowMass, a.highMass, rt, a.masses,
                                   a.intensities, a.flagBytes, a.extra, a.points, 0, 0);
        else if (record->nSubKind == 4)
            file->StoreScan(fn, stats, flags, a.flags, a.lowMass, a.highMass, rt, a.altMasses,
                            a.intensities, a.flagBytes, a.extra, a.altPoints, 0, 0);
        break;
    case 2:
        if (function)
            function->StoreMCAScan(file, stats, flags);
        break;
    default:
        break;
    }
}

// Copies the published analog block into a reusable buffer, shifts its time and hands it to the
// file. A block with no samples copies nothing but is still passed on with its zero count.
void CAcquisitionExperiment::StoreAnalogScan(CGenDataFile* file) {
    if (!file)
        return;
    AcqDataHeader header{};
    CAcquisitionInterfaceShare::GetDataHeader(&header);
    const int channels = header.nChannels; // the count at byte 272
    const int samples = header.nSamples;   // the count at byte 260
    if (channels < 0 || samples < 0)
        return;
    // Each sample takes one 4-byte word per channel plus one more: 2 channels and 10 samples make
    // 3 * 10 * 4 = 120 bytes. The 64-bit arithmetic keeps huge counts from wrapping past the
    // capacity check.
    const uint64_t bytes = (uint64_t(channels) + 1) * uint64_t(samples) * 4;
    if (bytes > kAcqAnalogDataCapacity)
        return;
    const size_t words = size_t(bytes / 4);
    if (m_AnalogBuffer.size() < words)
        m_AnalogBuffer.resize(words);
    if (bytes > 0) {
        // A block that does not hold what its header says is not stored.
        int got = CAcquisitionInterfaceShare::GetDataArea(eAcqAnalogData, m_AnalogBuffer.data(),
                                                          int(bytes));
        if (got != int(bytes))
            return;
    }
    // The block opens with its time as a double. The offset is added unscaled, so both must be in
    // the same unit. A block under 8 bytes, such as one sample with no channels, has no room for a
    // time and is left as it is.
    if (bytes >= sizeof(double)) {
        double time = 0.0;
        std::memcpy(&time, m_AnalogBuffer.data(), sizeof time);
        time += double(m_fTimeOffset);
        std::memcpy(m_AnalogBuffer.data(), &time, sizeof time);
    }
    file->StoreAnalogScan(samples, channels, m_AnalogBuffer.data());
}

// Call this after the last scan and while the file can still be written: it stores what summing
// functions hold from an unfinished sum.
void CAcquisitionExperiment::FlushData(CGenDataFile* file) {
    for (unsigned int n = 1; n <= CoveredCount(); ++n)
        GetFunction(n)->FlushData(file);
}

// The target holds six coefficients. Order 2 copies coefficients 0 to 2 and zeroes 3 to 5; order 7
// is stored as 5 with all six copied. A type other than 1 becomes 0.
void CAcquisitionExperiment::CopyRawCalibCoeffs(RawCalibCoEffs& source,
                                                CGenDataFile::CalibCoefficients& target) {
    const int32_t order = source.m_nOrder;
    target.m_nOrder = std::min<int32_t>(order, 5);
    for (int i = 0; i < 6; ++i)
        target.m_dCoefficients[i] = i <= order ? source.m_dCoefficients[i] : 0.0;
    target.m_nType = source.m_nType == 1 ? 1 : 0;
    // The length is the target's, so the source array must be at least as long.
    std::memcpy(target.m_abReference, source.m_abReference, sizeof target.m_abReference);
}
