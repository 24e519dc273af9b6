/*
 * Prints a snapshot of the acquisition share as labelled text: the current scan record, the data
 * point count and mass range, the flag count and data area 63. It only reads, and each run prints
 * one snapshot and ends.
 */
#include "Command.h"

#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>

#include <cstdio>
#include <cstring>

using namespace ionwright::cli;

namespace {

int dump(const Parsed&) {
    // Lives until the return, so the static reads below all happen within its lifetime.
    CAcquisitionInterfaceShare share;
    const AcqScanRecord* r = CAcquisitionInterfaceShare::GetScanRecord();
    unsigned int flags = 0;
    share.GetNumFlags(flags);
    int32_t mode = 0;
    int got = CAcquisitionInterfaceShare::GetDataArea(eAcqMultipleIonMode, &mode, sizeof mode);
    std::printf("scan available: %s\n",
                CAcquisitionInterfaceShare::IsScanAvailable() ? "yes" : "no");
    std::printf("time: %.3f s\n", r->dTime);
    std::printf("function: %u\n", r->nFunction);
    std::printf("scan kind: %d\n", r->nScanKind);
    std::printf("sub-kind: %d\n", r->nSubKind);
    // Keeps the low four bits only: 0x1F would print as 0xF.
    std::printf("flag bits: 0x%X\n", unsigned(r->byFlagBits & 0x0F));
    std::printf("skip: %u\n", unsigned(r->bySkip));
    std::printf("mca: %u\n", unsigned(r->byMCA));
    std::printf("data points: %d\n", CAcquisitionInterfaceShare::m_nDataPoints);
    std::printf("mass range: %g to %g\n", CAcquisitionInterfaceShare::m_fLowerMass,
                CAcquisitionInterfaceShare::m_fUpperMass);
    std::printf("flags: %u\n", flags);
    // The mode counts as set only when the whole integer was delivered; otherwise the 0 it started
    // with is not shown as a value.
    if (got == int(sizeof mode))
        std::printf("area 63 (multiple ion mode): %d\n", mode);
    else
        std::printf("area 63 (multiple ion mode): not set\n");
    return 0;
}

const Register reg{{
    .name = "share",
    .sub = "dump",
    .help = "the current scan record and area 63",
    .run = dump,
}};

} // namespace
