/*
 * Publishes the current scan and a few data areas in one shared memory block and copies them out
 * for readers. Writers hold the block's lock and bracket each change with a sequence counter, one
 * for the scan and one per area; readers copy through seqRead on the same counter. Refresh fills a
 * process-wide copy and the entry table describing it, and the entry getters then work on that
 * copy alone. The data area calls and the publisher use a per-thread view, rechecked on each call
 * because the block can be replaced.
 */
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/outside/shm/detail/AcqShareLayout.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

using namespace ionwright;
using namespace ionwright::acqshare;

namespace {

// The result indexes kAreas, the header's areas and the layout's areaData alike, so these three
// must keep the same order. An unknown number gives -1.
int areaIndex(int area) {
    for (int i = 0; i < kAreaCount; ++i)
        if (kAreas[i].number == area)
            return i;
    return -1;
}

shm::StoreLayout storeLayout() {
    uint32_t points = acqMaxPoints();
    Layout l = layoutFor(points, kAcqMaxFlags);
    shm::StoreLayout s;
    s.magic = kMagic;
    s.version = kVersion;
    s.size = size_t(l.size);
    // Records the same point count that sized the block. Reading the environment again here could
    // store a capacity that contradicts the size, and the checks would then reject the block.
    s.init = [points](shm::Mapping& m) {
        auto* h = m.at<ShareHeader>(0);
        h->maxPoints = points;
        h->maxFlags = kAcqMaxFlags;
        shm::initSharedMutex(&h->lock);
    };
    s.valid = [](const shm::Mapping& m) {
        if (m.size() < sizeof(ShareHeader))
            return false;
        auto* h = m.at<ShareHeader>(0);
        // The bounds come before layoutFor so that it is given only limited counts. A block made
        // with a different point limit still passes, provided its own capacity gives exactly the
        // mapped size.
        if (h->maxPoints == 0 || h->maxPoints > (1u << 26) || h->maxFlags > (1u << 20))
            return false;
        return layoutFor(h->maxPoints, h->maxFlags).size == m.size();
    };
    return s;
}

shm::StoreCache& cache() {
    static shm::StoreCache c("acq", storeLayout);
    return c;
}

// The block's layout as found now; false when its capacity no longer matches its size.
bool currentLayout(const shm::Mapping& m, Layout& l, uint32_t& maxPoints, uint32_t& maxFlags) {
    if (m.size() < sizeof(ShareHeader))
        return false;
    auto* h = m.at<const ShareHeader>(0);
    // Copied out of shared memory once, so the values checked below are the same ones the layout
    // is made from.
    maxPoints = h->maxPoints;
    maxFlags = h->maxFlags;
    if (maxPoints == 0 || maxPoints > (1u << 26) || maxFlags > (1u << 20))
        return false;
    l = layoutFor(maxPoints, maxFlags);
    return l.size == m.size();
}

// A hold on the block, with the layout worked out once. Checking that it is still current costs
// a few loads; taking the mapping from the cache costs a lock and a reference count, which the
// small scans of a fast acquisition notice.
struct View {
    // Keeps the block mapped while the view refers to it. The layout and the two maxima belong to
    // this mapping and are refreshed with it.
    std::shared_ptr<shm::Mapping> mapping;
    shm::StoreCache::Stamp stamp;
    Layout l{};
    uint32_t maxPoints = 0;
    uint32_t maxFlags = 0;
    ShareHeader* header() const { return mapping->at<ShareHeader>(0); }
    std::byte* base() const { return mapping->base(); }
};

// Brings the view up to date; false when there is no usable block.
bool update(View& v, shm::OpenMode mode, std::string* error = nullptr) {
    shm::StoreCache& c = cache();
    if (v.mapping && c.current(*v.mapping, v.stamp))
        return true;
    // Dropped first, so a failure leaves the view empty and the next call tries again. The new
    // mapping is stored only after its layout matched, so a view with a mapping has usable
    // offsets.
    v.mapping.reset();
    auto m = c.get(mode, error, &v.stamp);
    if (!m || !currentLayout(*m, v.l, v.maxPoints, v.maxFlags))
        return false;
    v.mapping = std::move(m);
    return true;
}

// This thread's view, good until its next call.
const View* view(shm::OpenMode mode, std::string* error = nullptr) {
    // One view per thread lets the publisher and the data area calls run without a lock around the
    // view itself.
    thread_local View v;
    return update(v, mode, error) ? &v : nullptr;
}

// The reader's copy of the current scan, process-wide, and the view it is taken through.
std::mutex g_copyMutex;
View g_readView;
std::vector<std::byte> g_copy(sizeof(AcqScanRecord));
bool g_scanAvailable = false;

} // namespace

int32_t CAcquisitionInterfaceShare::m_nDataPoints = 0;
double CAcquisitionInterfaceShare::m_fLowerMass = 0.0;
double CAcquisitionInterfaceShare::m_fUpperMass = 0.0;
// All zero until the first Refresh, so GetEntryData returns null for every entry before then.
AcqInterfaceEntry CAcquisitionInterfaceShare::m_aAcqInterfaceEntries[kAcqEntryCount] = {};

// Accepts a plain decimal from 1 to 16777216. "5000" gives 5000, while "5000k", 0 or a larger
// number falls back to the default, as does an unset or empty variable.
uint32_t ionwright::acqMaxPoints() {
    const char* v = std::getenv("IONWRIGHT_ACQ_MAX_POINTS");
    if (v && *v) {
        char* end = nullptr;
        unsigned long n = std::strtoul(v, &end, 10);
        if (end && *end == 0 && n >= 1 && n <= (1ul << 24))
            return uint32_t(n);
    }
    return 262144;
}

bool ionwright::acquisitionShareExists() {
    return shm::objectExists(shm::objectName("acq"));
}

void ionwright::removeAcquisitionShare() {
    cache().reset();
    shm::unlinkObject(shm::objectName("acq"));
}

CAcquisitionInterfaceShare::CAcquisitionInterfaceShare() {
    Refresh();
}
CAcquisitionInterfaceShare::~CAcquisitionInterfaceShare() = default;

namespace {

// Describes a copy holding only the zeroed record.
void clearCopy() {
    g_copy.assign(sizeof(AcqScanRecord), std::byte{0});
    CAcquisitionInterfaceShare::m_nDataPoints = 0;
    CAcquisitionInterfaceShare::m_fLowerMass = CAcquisitionInterfaceShare::m_fUpperMass = 0.0;
    auto* e = CAcquisitionInterfaceShare::m_aAcqInterfaceEntries;
    for (int i = 0; i < kAcqEntryCount; ++i)
        e[i] = {};
    // The record entry keeps its size in an empty copy, so GetScanRecord gives a zeroed record
    // after a failed Refresh instead of null.
    e[kAcqRecordEntry] = {kAcqRecordEntry, sizeof(AcqScanRecord), 0, sizeof(AcqScanRecord)};
    g_scanAvailable = false;
}

} // namespace

// Gathers the scan into locals and g_copy, and sets the static members only once seqRead reports a
// stable copy. On failure the previous scan is cleared, not kept.
BOOL CAcquisitionInterfaceShare::Refresh() {
    std::lock_guard<std::mutex> lock(g_copyMutex);
    if (!update(g_readView, shm::OpenMode::Existing)) {
        clearCopy();
        return FALSE;
    }
    const View* v = &g_readView;
    const Layout& l = v->l;
    const std::byte* base = v->base();
    auto* h = v->header();
    int32_t points = 0;
    uint32_t flags = 0, valid = 0;
    double lower = 0, upper = 0;
    uint32_t bytes[kAcqArrayCount] = {}, elem[kAcqArrayCount] = {};
    // Each run assigns every local afresh and sizes the copy again, so a run disturbed by a write
    // can simply be repeated.
    const bool copied = shm::seqRead(h->scanSeq, &h->lock, [&] {
        valid = h->scanValid;
        points = h->dataPoints;
        flags = h->numFlags;
        lower = h->lowerMass;
        upper = h->upperMass;
        // Counts from the block are cut to what the block can hold before they size a copy.
        if (points < 0 || uint32_t(points) > v->maxPoints)
            points = 0;
        if (flags > v->maxFlags)
            flags = 0;
        size_t total = align8(sizeof(AcqScanRecord));
        for (int i = 0; i < kAcqArrayCount; ++i) {
            // Cut to the array's slot in the block, so the copy below cannot run on into the next
            // array.
            bytes[i] = uint32_t(std::min<uint64_t>(h->arrayBytes[i], l.arrayCapacity));
            elem[i] = h->elementSize[i];
            // An element size outside 1 to 8 is replaced by 4, so a caller can divide nBytes by
            // nElementSize to get a count.
            if (elem[i] == 0 || elem[i] > kAcqMaxElementSize)
                elem[i] = 4;
            total += align8(bytes[i]);
        }
        total += flags;
        g_copy.resize(total);
        // Taken after the resize, which may move the buffer.
        std::byte* to = g_copy.data();
        std::memcpy(to, base + l.record, sizeof(AcqScanRecord));
        size_t at = align8(sizeof(AcqScanRecord));
        for (int i = 0; i < kAcqArrayCount; ++i) {
            if (bytes[i])
                std::memcpy(to + at, base + l.arrays + l.arrayCapacity * i, bytes[i]);
            at += align8(bytes[i]);
        }
        if (flags)
            std::memcpy(to + at, base + l.flags, flags);
    });
    if (!copied) {
        // Neither a stable copy nor the writers' lock could be had: better no scan than a torn one.
        clearCopy();
        return FALSE;
    }
    m_nDataPoints = points;
    m_fLowerMass = lower;
    m_fUpperMass = upper;
    AcqInterfaceEntry* e = m_aAcqInterfaceEntries;
    e[0] = {};
    e[kAcqRecordEntry] = {kAcqRecordEntry, sizeof(AcqScanRecord), 0, sizeof(AcqScanRecord)};
    // Walks the copy in the same order and with the same padding as the loop above; a change to
    // one must be made in the other. With a 320-byte record and three 4-byte elements in the first
    // array, that array starts at 320, uses 12 bytes padded to 16, and the second starts at 336.
    uint32_t at = uint32_t(align8(sizeof(AcqScanRecord)));
    for (int i = 0; i < kAcqArrayCount; ++i) {
        e[kAcqFirstArrayEntry + i] = {uint32_t(kAcqFirstArrayEntry + i), elem[i], at, bytes[i]};
        at += uint32_t(align8(bytes[i]));
    }
    e[kAcqFlagsEntry] = {kAcqFlagsEntry, 1, at, flags};
    // The record's own counts agree with what was copied.
    auto* rec = reinterpret_cast<AcqScanRecord*>(g_copy.data());
    rec->nDataPoints = points;
    rec->nNumFlags = flags;
    // A block whose scanValid is 0 still makes Refresh return TRUE; only IsScanAvailable tells the
    // caller that there is no scan in it.
    g_scanAvailable = valid != 0;
    return TRUE;
}

BOOL CAcquisitionInterfaceShare::IsScanAvailable() {
    return g_scanAvailable ? TRUE : FALSE;
}

// A flag takes one byte, so the entry's byte count is also the number of flags.
int CAcquisitionInterfaceShare::GetNumFlags(unsigned int& count) const {
    count = m_aAcqInterfaceEntries[kAcqFlagsEntry].nBytes;
    return 1;
}

// The pointer leads into the process-wide copy. The next Refresh, or the construction of another
// share object, can overwrite or move that memory, so it must not be kept across either.
void* CAcquisitionInterfaceShare::GetEntryData(int entry) {
    if (entry < 0 || entry >= kAcqEntryCount)
        return nullptr;
    const auto& e = m_aAcqInterfaceEntries[entry];
    // Summed in 64 bits, since a 32-bit sum could wrap around and pass the check.
    if (e.nBytes == 0 || uint64_t(e.nOffset) + e.nBytes > g_copy.size())
        return nullptr;
    return g_copy.data() + e.nOffset;
}

// Asks GetEntryData first, so an entry whose data cannot be reached also reports size 0.
uint32_t CAcquisitionInterfaceShare::GetEntrySize(int entry) {
    if (entry < 0 || entry >= kAcqEntryCount)
        return 0;
    return GetEntryData(entry) ? m_aAcqInterfaceEntries[entry].nBytes : 0;
}

AcqScanRecord* CAcquisitionInterfaceShare::GetScanRecord() {
    return static_cast<AcqScanRecord*>(GetEntryData(kAcqRecordEntry));
}

int CAcquisitionInterfaceShare::GetDataArea(int area, void* buffer, int size) {
    int index = areaIndex(area);
    if (index < 0 || !buffer || size <= 0)
        return 0;
    const View* v = view(shm::OpenMode::Existing);
    if (!v)
        return 0;
    auto* h = v->header();
    uint32_t copied = 0;
    shm::seqRead(h->areas[index].seq, &h->lock, [&] {
        // The length is read in the same sequence as the bytes, so the two belong to one write. A
        // stored length of 40 gives 16 bytes to a 16-byte buffer and 40 to a 64-byte one.
        uint32_t length = std::min(h->areas[index].length, kAreas[index].capacity);
        copied = std::min(length, uint32_t(size));
        std::memcpy(buffer, v->base() + v->l.areaData[index], copied);
    });
    return int(copied);
}

// Data that is too large is refused, not cut. Size 0 is valid even with null data and empties the
// area, after which GetDataArea returns 0.
int CAcquisitionInterfaceShare::SetDataArea(int area, const void* data, int size) {
    int index = areaIndex(area);
    if (index < 0 || size < 0 || (size > 0 && !data) || uint32_t(size) > kAreas[index].capacity)
        return 0;
    const View* v = view(shm::OpenMode::Replace);
    if (!v)
        return 0;
    auto* h = v->header();
    shm::SharedLock lock(&h->lock);
    if (!lock.locked())
        return 0;
    // The lock keeps writers apart, while the counter tells readers that the area is changing. The
    // length must change before seqEndWrite, or a reader could pair new bytes with the old length.
    uint32_t odd = shm::seqBeginWrite(h->areas[index].seq);
    if (size > 0)
        std::memcpy(v->base() + v->l.areaData[index], data, size_t(size));
    h->areas[index].length = uint32_t(size);
    shm::seqEndWrite(h->areas[index].seq, odd);
    return 1;
}

int CAcquisitionInterfaceShare::GetDataHeader(AcqDataHeader* header) {
    if (!header)
        return 0;
    // Cleared before the share is opened, so the counts are 0 when there is no block.
    std::memset(header, 0, sizeof *header);
    const View* v = view(shm::OpenMode::Existing);
    if (!v)
        return 0;
    auto* h = v->header();
    int index = areaIndex(eAcqAnalogData);
    uint32_t length = 0;
    // Uses the analog area's counter because PublishAnalog writes the header and the block under
    // it, which keeps header and length from the same publication.
    shm::seqRead(h->areas[index].seq, &h->lock, [&] {
        std::memcpy(header, &h->analogHeader, sizeof *header);
        length = h->areas[index].length;
    });
    header->szDescription[sizeof header->szDescription - 1] = 0;
    // Counts that do not describe the block the area holds are not handed on.
    int64_t need = (int64_t(header->nChannels) + 1) * int64_t(header->nSamples) * 4;
    if (header->nChannels < 0 || header->nSamples < 0 || need > int64_t(length) ||
        length > kAcqAnalogDataCapacity) {
        header->nChannels = header->nSamples = 0;
        return 0;
    }
    return 1;
}

// Opens the view of the constructing thread only. Another thread that publishes opens its own, so
// ok() speaks for this first attempt.
AcquisitionPublisher::AcquisitionPublisher() {
    ok_ = view(shm::OpenMode::Replace, &error_) != nullptr;
}

// All arguments are checked before the lock is taken and the counter moves, so a refused scan
// leaves the previous one in place for readers.
int AcquisitionPublisher::PublishScan(const AcqScanRecord& record, int32_t dataPoints,
                                      double lowerMass, double upperMass,
                                      std::span<const AcqArray> arrays,
                                      std::span<const uint8_t> flags) {
    const View* v = view(shm::OpenMode::Replace, &error_);
    if (!v)
        return 0;
    const Layout& l = v->l;
    const uint32_t maxPoints = v->maxPoints, maxFlags = v->maxFlags;
    if (dataPoints < 0 || uint32_t(dataPoints) > maxPoints || arrays.size() > kAcqArrayCount ||
        flags.size() > maxFlags) {
        error_ = "scan does not fit the share";
        return 0;
    }
    // An array's count is held to the share's capacity, not to dataPoints, so the arrays may
    // differ in length. An empty array may have null data.
    for (const auto& a : arrays) {
        if (a.elementSize == 0 || a.elementSize > kAcqMaxElementSize || a.count > maxPoints ||
            (a.count && !a.data)) {
            error_ = "scan array does not fit the share";
            return 0;
        }
    }
    auto* h = v->header();
    std::byte* base = v->base();
    shm::SharedLock lock(&h->lock);
    if (!lock.locked())
        return 0;
    uint32_t odd = shm::seqBeginWrite(h->scanSeq);
    auto* rec = v->mapping->at<AcqScanRecord>(l.record);
    // The record is copied whole and its two counts are then overwritten, so the caller's own
    // values for them do not matter.
    std::memcpy(rec, &record, sizeof record);
    rec->nDataPoints = dataPoints;
    rec->nNumFlags = uint32_t(flags.size());
    for (int i = 0; i < kAcqArrayCount; ++i) {
        // Arrays that were not passed are stored with 0 bytes, which hides what an earlier scan
        // left in their slots. With two arrays given, entries 4 to 6 of a reader's table are
        // empty.
        uint32_t bytes = 0, elem = 4;
        if (size_t(i) < arrays.size()) {
            elem = arrays[i].elementSize;
            // Fits in 32 bits: at most 2^26 elements of at most 8 bytes make 2^29.
            bytes = arrays[i].count * elem;
            if (bytes)
                std::memcpy(base + l.arrays + l.arrayCapacity * i, arrays[i].data, bytes);
        }
        h->arrayBytes[i] = bytes;
        h->elementSize[i] = elem;
    }
    if (!flags.empty())
        std::memcpy(base + l.flags, flags.data(), flags.size());
    h->numFlags = uint32_t(flags.size());
    h->dataPoints = dataPoints;
    h->lowerMass = lowerMass;
    h->upperMass = upperMass;
    h->scanValid = 1;
    shm::seqEndWrite(h->scanSeq, odd);
    // Only the holder of the writers' lock counts, so no read-modify-write is needed.
    h->scanCount.store(h->scanCount.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return 1;
}

int AcquisitionPublisher::PublishAnalog(const AcqDataHeader& header, const void* block,
                                        uint32_t bytes) {
    // Here the size must match exactly, where GetDataHeader also accepts a longer area. Zero
    // samples need 0 bytes, so a null block is then allowed and empties the area.
    int64_t need = (int64_t(header.nChannels) + 1) * int64_t(header.nSamples) * 4;
    if (header.nChannels < 0 || header.nSamples < 0 || need != int64_t(bytes) ||
        bytes > kAcqAnalogDataCapacity || (bytes && !block)) {
        error_ = "analog block does not match its header or the share";
        return 0;
    }
    const View* v = view(shm::OpenMode::Replace, &error_);
    if (!v)
        return 0;
    auto* h = v->header();
    int index = areaIndex(eAcqAnalogData);
    shm::SharedLock lock(&h->lock);
    if (!lock.locked())
        return 0;
    // Header, block and length change under one counter, so a reader never sees the new counts
    // with the old length.
    uint32_t odd = shm::seqBeginWrite(h->areas[index].seq);
    std::memcpy(&h->analogHeader, &header, sizeof header);
    if (bytes)
        std::memcpy(v->base() + v->l.areaData[index], block, bytes);
    h->areas[index].length = bytes;
    shm::seqEndWrite(h->areas[index].seq, odd);
    return 1;
}

// The acquire load pairs with the release store in PublishScan: whoever sees a count also sees the
// writes of that scan. A share that cannot be opened also gives 0.
uint64_t AcquisitionPublisher::ScanCount() const {
    const View* v = view(shm::OpenMode::Existing);
    if (!v)
        return 0;
    return v->header()->scanCount.load(std::memory_order_acquire);
}
