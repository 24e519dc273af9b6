/*
 * Computes where each part of the acquisition block lies from two capacities and the constants.
 * ShareHeader comes first, and layoutFor places the scan record, the arrays, the flags and the
 * areas behind it, each starting at a multiple of 8. Processes that share a block must agree on
 * these structs and constants, since the offsets follow from them.
 */
#pragma once
// The layout of the acquisition interface share inside its block.
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>

namespace ionwright::acqshare {

inline constexpr uint32_t kMagic = 0x51434149; // "IACQ"
constexpr uint32_t kVersion = 1;

struct AreaSpec {
    int32_t number;
    uint32_t capacity;
};
// The order fixes the offsets in areaData, so adding or moving an entry changes the block's
// layout.
constexpr AreaSpec kAreas[] = {
    {eAcqAnalogData, kAcqAnalogDataCapacity},
    {eAcqProbeStatus, kAcqProbeStatusSize},
    {eAcqMultipleIonMode, 4},
};
constexpr int kAreaCount = int(sizeof(kAreas) / sizeof(kAreas[0]));

struct AreaSlot {
    std::atomic<uint32_t> seq;
    uint32_t length;
};

struct ShareHeader {
    shm::StoreHeader base;
    uint32_t maxPoints;
    uint32_t maxFlags;
    pthread_mutex_t lock;
    std::atomic<uint32_t> scanSeq;
    uint32_t scanValid;
    std::atomic<uint64_t> scanCount;
    int32_t dataPoints;
    uint32_t numFlags;
    double lowerMass;
    double upperMass;
    uint32_t arrayBytes[kAcqArrayCount];
    uint32_t elementSize[kAcqArrayCount];
    AcqDataHeader analogHeader; // written with area 11, under its sequence
    AreaSlot areas[kAreaCount];
};

// Rounds up to a multiple of 8: 13 + 7 = 20, and clearing the low three bits gives 16; 16 stays
// 16.
constexpr uint64_t align8(uint64_t v) {
    return (v + 7) & ~uint64_t(7);
}

// Where everything sits for a given capacity; computed, never read from the block.
struct Layout {
    uint64_t record;
    uint64_t arrays;
    uint64_t arrayCapacity;
    uint64_t flags;
    uint64_t areaData[kAreaCount];
    uint64_t size;
};

inline Layout layoutFor(uint32_t maxPoints, uint32_t maxFlags) {
    Layout l{};
    l.record = align8(sizeof(ShareHeader));
    l.arrays = align8(l.record + sizeof(AcqScanRecord));
    // Widened first, so that a large maxPoints does not wrap at 32 bits.
    l.arrayCapacity = align8(uint64_t(maxPoints) * kAcqMaxElementSize);
    l.flags = l.arrays + l.arrayCapacity * kAcqArrayCount;
    uint64_t at = align8(l.flags + maxFlags);
    for (int i = 0; i < kAreaCount; ++i) {
        l.areaData[i] = at;
        // An area of capacity 4 at offset 1000 moves the next offset to 1008.
        at = align8(at + kAreas[i].capacity);
    }
    l.size = at;
    return l;
}

} // namespace ionwright::acqshare
