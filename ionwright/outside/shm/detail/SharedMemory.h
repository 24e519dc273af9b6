#pragma once
// POSIX shared memory under the installation's prefix, shared by the outside stores.
// Every store begins with StoreHeader; its magic is written last, so a process that opens a
// block still being set up by its creator waits rather than reading a half-made layout.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <string_view>

namespace ionwright::shm {

// $IONWRIGHT_SHM_PREFIX, default "ionwright", read once; refreshPrefix reads it again (a test
// or host that changes it) and makes every store reopen under the new prefix.
std::string prefix();
void refreshPrefix();
// Counts the prefix readings; 0 until the first.
extern std::atomic<uint64_t> g_prefixGeneration;
// "/<prefix>.<kind>.<name>": characters that a POSIX name cannot hold are escaped, and a name
// too long for the system is shortened with a hash of the whole.
std::string objectName(std::string_view kind, std::string_view name = {});

struct StoreHeader {
    std::atomic<uint32_t> magic;
    uint32_t version;
    // Set by a process that replaces the block, so mapped users know to open the new one.
    std::atomic<uint32_t> retired;
    uint32_t reserved;
    uint64_t totalSize;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// One mapping of a shared memory object; unmapped when the last reference goes. Another process
// may cut the object short at any time, and touching a mapped page beyond the object's end is a
// bus error: users check intact() before they touch the block (after each remap and whenever
// the block may have been replaced).
class Mapping {
public:
    // Keeps `fd` (its own descriptor of the object) to check the object's size.
    Mapping(void* base, size_t size, std::string name, int fd)
        : base_(base), size_(size), name_(std::move(name)), fd_(fd) {}
    ~Mapping();
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    std::byte* base() const { return static_cast<std::byte*>(base_); }
    size_t size() const { return size_; }
    const std::string& name() const { return name_; }
    template <class T> T* at(size_t offset) const { return reinterpret_cast<T*>(base() + offset); }
    // True when [offset, offset + length) lies inside the mapping.
    bool contains(uint64_t offset, uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    // True while the object still holds every mapped byte. The first time it does not, one
    // trace line says so; the caller treats the block as damaged from then on.
    bool intact() const;

private:
    void* base_;
    size_t size_;
    std::string name_;
    int fd_;
    mutable std::atomic<bool> shortTraced_{false};
};

// A plain block (named global memory): created with at least `size` bytes, or opened as it is.
// Returns null and sets `error` on failure.
std::shared_ptr<Mapping> createPlain(const std::string& name, size_t size, std::string& error);
std::shared_ptr<Mapping> openPlain(const std::string& name, std::string& error);
bool unlinkObject(const std::string& name);
bool objectExists(const std::string& name);

struct StoreLayout {
    uint32_t magic;
    uint32_t version;
    size_t size;
    // Fills a fresh, zeroed block (the header's magic is set afterwards).
    std::function<void(Mapping&)> init;
    // Checks a block opened from another process; gets its mapping as found.
    std::function<bool(const Mapping&)> valid;
};

enum class OpenMode {
    Existing,    // only an existing, valid block
    Create,      // create when missing; an invalid existing block is an error
    Replace,     // create when missing; an invalid existing block is retired and replaced
    FreshReplace // always start from a new block, retiring any old one
};

std::shared_ptr<Mapping> openStore(const std::string& name, const StoreLayout& layout,
                                   OpenMode mode, std::string& error);

// Keeps one store open per process and reopens it when the prefix changes or the block has been
// replaced by another process.
class StoreCache {
public:
    // What a mapping got from the cache is checked against later: the prefix it was opened
    // under and the cache's count of reopenings and resets.
    struct Stamp {
        uint64_t generation = 0;
        uint64_t epoch = 0;
    };

    StoreCache(std::string kind, std::function<StoreLayout()> layout)
        : kind_(std::move(kind)), layout_(std::move(layout)) {}
    std::shared_ptr<Mapping> get(OpenMode mode, std::string* error = nullptr,
                                 Stamp* stamp = nullptr);
    // True while `m`, got with `stamp`, is what get would still return. A caller that keeps the
    // mapping checks it with a few loads instead of taking the cache's lock on every use.
    bool current(const Mapping& m, const Stamp& stamp) const {
        return stamp.epoch == epoch_.load(std::memory_order_acquire) &&
               stamp.generation == g_prefixGeneration.load(std::memory_order_acquire) &&
               m.intact() && m.at<StoreHeader>(0)->retired.load(std::memory_order_acquire) == 0;
    }
    void reset();

private:
    std::string kind_;
    std::function<StoreLayout()> layout_;
    std::mutex mutex_;
    uint64_t generation_ = 0; // of the prefix the mapping was opened under
    std::atomic<uint64_t> epoch_{1};
    std::string name_;
    std::shared_ptr<Mapping> mapping_;
};

// A process-shared, robust mutex inside a block. A holder that died leaves the mutex to the
// next locker, which is told so that it can repair what the dead holder may have half-written.
void initSharedMutex(pthread_mutex_t* m);
class SharedLock {
public:
    explicit SharedLock(pthread_mutex_t* m);
    ~SharedLock();
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;
    bool locked() const { return locked_; }
    bool ownerDied() const { return ownerDied_; }

private:
    pthread_mutex_t* m_;
    bool locked_ = false;
    bool ownerDied_ = false;
};

// Sequence lock over a region with writers serialised by a SharedLock. Readers copy, then check
// that no write began or ended meanwhile.
inline uint32_t seqBeginWrite(std::atomic<uint32_t>& seq) {
    uint32_t s = seq.load(std::memory_order_relaxed);
    if (s & 1u)
        ++s; // a writer died mid-write: the region is being rewritten anyway
    seq.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    return s + 1;
}
inline void seqEndWrite(std::atomic<uint32_t>& seq, uint32_t odd) {
    seq.store(odd + 1, std::memory_order_release);
}
// Runs `copy` until it saw a stable region; after many tries it copies under the writers'
// lock instead, which also recovers a region left odd by a writer that died.
void seqYield(int attempt);
bool seqReadLocked(std::atomic<uint32_t>& seq, pthread_mutex_t* writers);
template <class Copy>
bool seqRead(std::atomic<uint32_t>& seq, pthread_mutex_t* writers, Copy&& copy) {
    for (int i = 0; i < 4000; ++i) {
        uint32_t s1 = seq.load(std::memory_order_acquire);
        if (s1 & 1u) {
            seqYield(i);
            continue;
        }
        copy();
        std::atomic_thread_fence(std::memory_order_acquire);
        if (seq.load(std::memory_order_relaxed) == s1)
            return true;
    }
    SharedLock lock(writers);
    if (!lock.locked())
        return false;
    seqReadLocked(seq, writers);
    copy();
    return true;
}

// Futex on a 32-bit word in shared memory: waits while *word == expected, or until timeout.
void futexWait(std::atomic<uint32_t>& word, uint32_t expected, int timeoutMs);
void futexWakeAll(std::atomic<uint32_t>& word);

} // namespace ionwright::shm
