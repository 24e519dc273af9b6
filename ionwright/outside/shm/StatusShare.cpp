/*
 * Keeps a table of typed status items and one scan record in a shared block, and reads or writes
 * them under the mutex stored in that block. Item calls go through withItem, which checks the
 * index, gets the block from the process-wide cache, takes the lock and runs the caller's lambda;
 * the scan record calls do the same steps themselves. The cache makes or replaces the block when
 * needed, with storeLayout describing how to fill and check it.
 */
#include <ionwright/outside/shm/StatusShare.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>
#include <ionwright/platform/NumberFormat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ionwright;

namespace {

constexpr uint32_t kMagic = 0x54534249; // "IBST"
constexpr uint32_t kVersion = 1;

// A setter writes kind and the fields of that kind only, so the others keep old values; kind must
// be looked at before a value is read.
struct Item {
    uint32_t kind;
    int32_t intValue;
    float floatValue;
    uint32_t textLength;
    char text[kStatusTextSize];
};

// Processes map this struct directly, so its field order and sizes are a contract between them;
// raise kVersion when it changes.
struct StatusHeader {
    shm::StoreHeader base;
    uint32_t itemCount;
    uint32_t textSize;
    pthread_mutex_t lock;
    uint32_t scanInfoSet;
    uint32_t reserved;
    OBScanInfo scanInfo;
    Item items[kStatusItemCount];
};

shm::StoreLayout storeLayout() {
    shm::StoreLayout s;
    s.magic = kMagic;
    s.version = kVersion;
    s.size = sizeof(StatusHeader);
    // A new block is zero-filled, so just the non-zero fields and the mutex are set; kind 0
    // already means Unset.
    s.init = [](shm::Mapping& m) {
        auto* h = m.at<StatusHeader>(0);
        h->itemCount = kStatusItemCount;
        h->textSize = kStatusTextSize;
        shm::initSharedMutex(&h->lock);
    };
    s.valid = [](const shm::Mapping& m) {
        auto* h = m.at<const StatusHeader>(0);
        return h->itemCount == kStatusItemCount && h->textSize == kStatusTextSize;
    };
    return s;
}

shm::StoreCache& cache() {
    static shm::StoreCache c("status", storeLayout);
    return c;
}

// Runs `f` on the item under the share's lock; 0 when there is no share or no such item.
template <class F> int withItem(int item, F f) {
    if (item < 0 || item >= kStatusItemCount)
        return 0;
    // Replace creates a missing block, so even a getter can bring the share into being.
    auto m = cache().get(shm::OpenMode::Replace);
    if (!m)
        return 0;
    auto* h = m->at<StatusHeader>(0);
    // Declared after m, so the mutex is released before this reference to the mapping goes.
    shm::SharedLock lock(&h->lock);
    if (!lock.locked())
        return 0;
    return f(h->items[item]);
}

} // namespace

extern "C" int OBStatusSetInt(int item, int value) {
    return withItem(item, [&](Item& it) {
        it.kind = uint32_t(StatusKind::Int);
        it.intValue = value;
        return 1;
    });
}

extern "C" int OBStatusSetFloat(int item, float value) {
    return withItem(item, [&](Item& it) {
        it.kind = uint32_t(StatusKind::Float);
        it.floatValue = value;
        return 1;
    });
}

extern "C" int OBStatusSetString(int item, const char* text) {
    if (!text)
        text = "";
    // Leaves room for the NUL at index n: a 300-byte text gives n = 259.
    size_t n = strnlen(text, kStatusTextSize - 1);
    return withItem(item, [&](Item& it) {
        it.kind = uint32_t(StatusKind::Text);
        std::memcpy(it.text, text, n);
        it.text[n] = 0;
        it.textLength = uint32_t(n);
        return 1;
    });
}

extern "C" int OBStatusGetString(int item, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    char local[kStatusTextSize];
    local[0] = 0;
    int ok = withItem(item, [&](Item& it) {
        switch (StatusKind(it.kind)) {
        case StatusKind::Text: {
            // The stored length is only a hint: the text ends at its NUL or the item's end.
            size_t n = strnlen(it.text, kStatusTextSize - 1);
            if (it.textLength < n)
                n = it.textLength;
            std::memcpy(local, it.text, n);
            local[n] = 0;
            return 1;
        }
        case StatusKind::Int:
            std::snprintf(local, sizeof local, "%d", it.intValue);
            return 1;
        case StatusKind::Float:
            std::snprintf(local, sizeof local, "%s", formatGeneral(it.floatValue).c_str());
            return 1;
        default:
            return 0;
        }
    });
    if (!ok)
        return 0;
    // With size 4 and the text 12345, n is min(5, 3) = 3, and the caller gets 123 and a NUL.
    size_t n = std::min(std::strlen(local), size_t(size - 1));
    std::memcpy(buffer, local, n);
    buffer[n] = 0;
    return 1;
}

extern "C" int OBStatusGetScanInfo(OBScanInfo* info) {
    if (!info)
        return 0;
    auto m = cache().get(shm::OpenMode::Replace);
    if (!m)
        return 0;
    auto* h = m->at<StatusHeader>(0);
    shm::SharedLock lock(&h->lock);
    if (!lock.locked())
        return 0;
    // Until a record is set this copies the zeros of the new block, and the call still returns 1.
    std::memcpy(info, &h->scanInfo, sizeof *info);
    return 1;
}

extern "C" int OBStatusSetScanInfo(const OBScanInfo* info) {
    if (!info)
        return 0;
    auto m = cache().get(shm::OpenMode::Replace);
    if (!m)
        return 0;
    auto* h = m->at<StatusHeader>(0);
    shm::SharedLock lock(&h->lock);
    if (!lock.locked())
        return 0;
    std::memcpy(&h->scanInfo, info, sizeof *info);
    h->scanInfoSet = 1;
    return 1;
}

namespace ionwright {

StatusKind statusItemKind(int item) {
    StatusKind k = StatusKind::Unset;
    withItem(item, [&](Item& it) {
        // The number comes from shared memory, so one beyond Text is not cast and the item reports
        // Unset, as it does for a bad index or no share.
        if (it.kind <= uint32_t(StatusKind::Text))
            k = StatusKind(it.kind);
        return 1;
    });
    return k;
}

int statusGetInt(int item, int& value) {
    return withItem(item, [&](Item& it) {
        if (it.kind == uint32_t(StatusKind::Int)) {
            value = it.intValue;
            return 1;
        }
        if (it.kind == uint32_t(StatusKind::Float)) {
            float f = it.floatValue;
            // A float out of the integer range (or not a number) is no integer.
            if (!(f > -2147483648.0f && f < 2147483648.0f))
                return 0;
            // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
            value = int(f);
            return 1;
        }
        return 0;
    });
}

int statusGetFloat(int item, float& value) {
    return withItem(item, [&](Item& it) {
        if (it.kind == uint32_t(StatusKind::Float)) {
            value = it.floatValue;
            return 1;
        }
        if (it.kind == uint32_t(StatusKind::Int)) {
            // Large integers are rounded to the nearest float: 16777217 becomes 16777216.
            value = float(it.intValue);
            return 1;
        }
        return 0;
    });
}

void removeStatusShare() {
    // Without the reset this process would go on using the unlinked block. Unlinking does not set
    // the retired flag, so other processes that have the block mapped keep it.
    cache().reset();
    shm::unlinkObject(shm::objectName("status"));
}

} // namespace ionwright
