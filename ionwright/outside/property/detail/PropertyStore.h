#pragma once
// What the property directory keeps per property and gauge, and its shared value block.
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/property/VacuumGauge.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>

#include <map>
#include <mutex>

struct RIOPropertyTag {
    ionwright::PropertyDefinition def;
    uint32_t slot = 0;
    uint64_t generation = 0;
};

namespace ionwright::rio {

struct GaugeRecord : VacuumGaugeTag {
    GaugeDefinition def;
    uint32_t valueSlot = 0;
    uint64_t generation = 0;
    int index = 0;
};

struct Slot {
    std::atomic<uint64_t> bits; // the value's double
    std::atomic<uint32_t> seq;  // moves on every transfer
    std::atomic<int32_t> ionMode;
};

struct WriteEntry {
    std::atomic<uint64_t> seq; // running number + 1 once complete, 0 while being written
    uint32_t slot;
    uint32_t kind;
    int32_t ionMode;
    int32_t relation;
    double requested;
    double applied;
    int64_t timeUs;
    int32_t pid;
    int32_t reserved;
};
static_assert(sizeof(WriteEntry) == 56);

struct Header {
    shm::StoreHeader base;
    uint64_t digest;
    uint32_t slotCount;
    uint32_t ringCapacity;
    std::atomic<uint32_t> changeCounter; // futex word
    std::atomic<int32_t> ionMode;
    std::atomic<int32_t> polarity;
    uint32_t reserved;
    std::atomic<uint64_t> ringHead;
};

constexpr uint32_t kRingCapacity = 4096;

inline uint64_t slotsOffset() {
    return (sizeof(Header) + 63) & ~uint64_t(63);
}
inline uint64_t ringOffset(uint32_t slots) {
    return (slotsOffset() + uint64_t(slots) * sizeof(Slot) + 63) & ~uint64_t(63);
}
inline uint64_t storeSize(uint32_t slots) {
    return ringOffset(slots) + uint64_t(kRingCapacity) * sizeof(WriteEntry);
}

// The directory's gauges (valid while its definition stays loaded).
std::vector<GaugeRecord*> gauges();
bool gaugeValid(const VacuumGaugeTag* gauge);

} // namespace ionwright::rio
