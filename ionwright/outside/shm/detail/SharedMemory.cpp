/*
 * Creates, opens and replaces named POSIX shared memory blocks and supplies the locks and waits
 * used inside them. Plain blocks are mapped at the size found or asked for, while stores go
 * through openStore, which checks the header and can retire a block it cannot use. StoreCache
 * keeps one store mapping and calls openStore again when the prefix changed or the block was
 * retired or cut short. The prefix generation links the two: refreshPrefix raises it, and a cache
 * holding another number reopens. createPlain, openPlain and openStore report failure as null with
 * an error text.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <mutex>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace ionwright::shm {

namespace {

// Percent and slash are not plain, so an escape cannot be mistaken for literal text and no slash
// gets into the body of a name.
bool plainChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

void appendEscaped(std::string& out, std::string_view in) {
    static const char hex[] = "0123456789ABCDEF";
    for (char c : in) {
        if (plainChar(c)) {
            out += c;
        } else {
            out += '%';
            // The cast keeps bytes above 127 from becoming negative indexes. A slash, 0x2F,
            // becomes %2F.
            out += hex[(unsigned char)c >> 4];
            out += hex[(unsigned char)c & 15];
        }
    }
}

// Shortened object names contain this hash, so processes with different constants would not find
// each other's blocks.
uint64_t fnv1a(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= (unsigned char)c;
        h *= 1099511628211ull;
    }
    return h;
}

// Reads errno, so callers run it before close, munmap or shm_unlink can change it.
std::string errnoText(const char* what, const std::string& name) {
    return std::string(what) + " " + name + ": " + std::strerror(errno);
}

bool young(int fd);

// Waits for a block being made by another process to reach its size.
bool waitForSize(int fd, size_t minimum, off_t& size) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        struct stat st {};
        if (fstat(fd, &st) != 0)
            return false;
        size = st.st_size;
        if (size_t(size) >= minimum)
            return true;
        // A short block that is no longer young fails at once instead of using up the two seconds.
        // The size found is left in size even then, for the trace line in openStore.
        if (std::chrono::steady_clock::now() > until || !young(fd))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::shared_ptr<Mapping> mapFd(int fd, size_t size, const std::string& name, std::string& error) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        error = errnoText("cannot map", name);
        return nullptr;
    }
    // Callers close fd right after this, so the Mapping gets a descriptor of its own for intact().
    // It is closed on exec and so does not leak into started programs.
    int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        error = errnoText("cannot keep", name);
        munmap(p, size);
        return nullptr;
    }
    return std::make_shared<Mapping>(p, size, name, own);
}

// A block whose status changed in the last moments may be one that its creator is still
// sizing and filling (two calls apart); an older one that is too short or unmarked is damaged,
// and waiting for it would stall every use.
bool young(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const double age =
        double(now.tv_sec - st.st_ctim.tv_sec) + double(now.tv_nsec - st.st_ctim.tv_nsec) / 1e9;
    // If the clock was set back the age is negative and the block counts as young; the
    // steady-clock limits in the callers still end the wait.
    return age < 0.25;
}

void traceLine(const std::string& text) {
    TraceLine("%s", text.c_str());
}

// Sets the flag before removing the name, so that processes still mapped to the old block learn to
// reopen. A block too short for StoreHeader is just unlinked, because touching a flag beyond its
// end would be a bus error.
void retire(const std::string& name) {
    int fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && size_t(st.st_size) >= sizeof(StoreHeader)) {
            void* p = mmap(nullptr, sizeof(StoreHeader), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                static_cast<StoreHeader*>(p)->retired.store(1, std::memory_order_release);
                munmap(p, sizeof(StoreHeader));
            }
        }
        close(fd);
    }
    shm_unlink(name.c_str());
}

} // namespace

std::atomic<uint64_t> g_prefixGeneration{0};

namespace {
std::mutex g_prefixMutex;
std::string g_prefix;

std::string readPrefix() {
    const char* p = std::getenv("IONWRIGHT_SHM_PREFIX");
    return (p && *p) ? std::string(p) : std::string("ionwright");
}

uint64_t prefixGeneration() {
    uint64_t g = g_prefixGeneration.load(std::memory_order_acquire);
    if (g)
        return g;
    std::lock_guard<std::mutex> lock(g_prefixMutex);
    // Looked at again under the lock, as another thread may have done the first reading. The
    // prefix is stored before the generation, so a non-zero generation means that g_prefix is
    // filled.
    if (g_prefixGeneration.load() == 0) {
        g_prefix = readPrefix();
        g_prefixGeneration.store(1, std::memory_order_release);
    }
    return g_prefixGeneration.load();
}
} // namespace

std::string prefix() {
    // Must come before the lock: it may take g_prefixMutex itself, and a std::mutex cannot be
    // locked twice by one thread.
    prefixGeneration();
    std::lock_guard<std::mutex> lock(g_prefixMutex);
    return g_prefix;
}

void refreshPrefix() {
    prefixGeneration();
    std::lock_guard<std::mutex> lock(g_prefixMutex);
    g_prefix = readPrefix();
    // Raised after the new prefix is in place, so a cache that sees the new number builds its name
    // from the new prefix.
    g_prefixGeneration.fetch_add(1, std::memory_order_acq_rel);
}

std::string objectName(std::string_view kind, std::string_view name) {
    std::string out = "/";
    appendEscaped(out, prefix());
    out += '.';
    appendEscaped(out, kind);
    if (!name.empty()) {
        out += '.';
        appendEscaped(out, name);
    }
    // The tail is a tilde and 16 hex digits, 17 characters, so a 300-character name keeps its
    // first 233 and ends up at 250. The hash is taken over the uncut name, which keeps long names
    // with the same beginning apart.
    constexpr size_t limit = 250;
    if (out.size() > limit) {
        char tail[24];
        std::snprintf(tail, sizeof tail, "~%016llx", (unsigned long long)fnv1a(out));
        out = out.substr(0, limit - std::strlen(tail)) + tail;
    }
    return out;
}

Mapping::~Mapping() {
    if (base_)
        munmap(base_, size_);
    if (fd_ >= 0)
        close(fd_);
}

bool Mapping::intact() const {
    struct stat st {};
    if (fstat(fd_, &st) == 0 && uint64_t(st.st_size) >= size_)
        return true;
    // A failed fstat also ends here and counts as cut. The exchange returns the earlier value, so
    // among several threads one writes the line.
    if (!shortTraced_.exchange(true))
        traceLine("shared block " + name_ + " was cut to " + std::to_string(st.st_size) +
                  " of its " + std::to_string(size_) + " bytes; it is treated as damaged");
    return false;
}

std::shared_ptr<Mapping> createPlain(const std::string& name, size_t size, std::string& error) {
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) {
        error = errnoText("cannot create", name);
        return nullptr;
    }
    // The mode given to shm_open is reduced by the umask; this asks for owner read and write
    // regardless, on an existing block too.
    fchmod(fd, 0600);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = errnoText("cannot inspect", name);
        close(fd);
        return nullptr;
    }
    // An existing block keeps its size when it is already large enough.
    size_t mapped = size_t(st.st_size);
    // Asking for 4096 bytes maps all of an existing 8192-byte block, but grows a 1024-byte one to
    // 4096, with its content kept and the new bytes zero.
    if (mapped < size) {
        if (ftruncate(fd, off_t(size)) != 0) {
            error = errnoText("cannot size", name);
            close(fd);
            return nullptr;
        }
        mapped = size;
    }
    if (mapped == 0) {
        error = "cannot create an empty block " + name;
        close(fd);
        return nullptr;
    }
    auto m = mapFd(fd, mapped, name, error);
    close(fd);
    return m;
}

std::shared_ptr<Mapping> openPlain(const std::string& name, std::string& error) {
    int fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0) {
        error = errnoText("cannot open", name);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        error = "empty block " + name;
        close(fd);
        return nullptr;
    }
    auto m = mapFd(fd, size_t(st.st_size), name, error);
    close(fd);
    return m;
}

bool unlinkObject(const std::string& name) {
    return shm_unlink(name.c_str()) == 0;
}

bool objectExists(const std::string& name) {
    int fd = shm_open(name.c_str(), O_RDONLY, 0);
    // An error other than ENOENT, such as denied permission, does not show that the name is free,
    // so it counts as existing.
    if (fd < 0)
        return errno != ENOENT;
    close(fd);
    return true;
}

std::shared_ptr<Mapping> openStore(const std::string& name, const StoreLayout& layout,
                                   OpenMode mode, std::string& error) {
    if (mode == OpenMode::FreshReplace)
        retire(name);
    // A pass starts over when the block vanished between the two opens or was just retired; the
    // limit keeps processes that replace each other's blocks from looping forever.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (mode != OpenMode::Existing) {
            // O_EXCL lets one process win and fill the block; the others get EEXIST and go on to
            // open it and wait for its magic.
            int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            if (fd >= 0) {
                fchmod(fd, 0600);
                if (ftruncate(fd, off_t(layout.size)) != 0) {
                    error = errnoText("cannot size", name);
                    close(fd);
                    shm_unlink(name.c_str());
                    return nullptr;
                }
                auto m = mapFd(fd, layout.size, name, error);
                close(fd);
                if (!m) {
                    shm_unlink(name.c_str());
                    return nullptr;
                }
                auto* h = m->at<StoreHeader>(0);
                h->version = layout.version;
                h->totalSize = layout.size;
                if (layout.init)
                    layout.init(*m);
                // Published last with release order: whoever loads this magic with acquire order
                // also sees the version, the size and what init wrote.
                h->magic.store(layout.magic, std::memory_order_release);
                return m;
            }
            if (errno != EEXIST) {
                error = errnoText("cannot create", name);
                return nullptr;
            }
        }
        int fd = shm_open(name.c_str(), O_RDWR, 0);
        if (fd < 0) {
            if (errno == ENOENT && mode != OpenMode::Existing)
                continue; // unlinked meanwhile
            error = errnoText("cannot open", name);
            return nullptr;
        }
        off_t size = 0;
        bool sized = waitForSize(fd, sizeof(StoreHeader), size);
        std::shared_ptr<Mapping> m;
        // When the wait failed, m stays null and the block is treated like a damaged one below.
        if (sized)
            m = mapFd(fd, size_t(size), name, error);
        bool ok = false;
        bool retired = false;
        if (m) {
            auto* h = m->at<StoreHeader>(0);
            // Magic 0 means that the creator has not finished. A wrong non-zero magic ends the
            // wait at once, and so does a block that is no longer young.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (m->intact() && h->magic.load(std::memory_order_acquire) == 0 &&
                   std::chrono::steady_clock::now() < until && young(fd))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The size is checked again before every look: the block may be cut meanwhile.
            ok = m->intact() && h->magic.load(std::memory_order_acquire) == layout.magic &&
                 h->version == layout.version && h->totalSize == m->size() &&
                 (!layout.valid || layout.valid(*m));
            // A retired block can pass every layout check and must still be turned down, because
            // its users are being moved to a new one.
            retired = m->intact() && h->retired.load(std::memory_order_acquire) != 0;
            ok = ok && !retired;
        }
        close(fd);
        if (ok)
            return m;
        // Existing and Create do not touch an unusable block; they report it as an error.
        if (mode == OpenMode::Replace || mode == OpenMode::FreshReplace) {
            // A block that another process retired is on its way out; any other is damaged or
            // of another layout, and what was published in it is lost with it: say so.
            if (!retired && mode == OpenMode::Replace)
                traceLine("shared block " + name + " was damaged or of another layout (" +
                          std::to_string(size) + " bytes); it is replaced, and what was " +
                          "published in it is gone");
            m.reset();
            retire(name);
            continue;
        }
        error = "incompatible or damaged block " + name;
        return nullptr;
    }
    error = "cannot settle on a block " + name;
    return nullptr;
}

std::shared_ptr<Mapping> StoreCache::get(OpenMode mode, std::string* error, Stamp* stamp) {
    // The common case costs two flags: same prefix, block still in use.
    uint64_t generation = prefixGeneration();
    std::lock_guard<std::mutex> lock(mutex_);
    // intact() has to come before the retired flag is read, since reading it in a cut block could
    // be a bus error.
    if (mapping_ && generation_ == generation && mapping_->intact() &&
        mapping_->at<StoreHeader>(0)->retired.load(std::memory_order_acquire) == 0) {
        if (stamp)
            *stamp = {generation_, epoch_.load(std::memory_order_relaxed)};
        return mapping_;
    }
    std::string name = objectName(kind_);
    std::string err;
    // FreshReplace is passed on as Replace, so the cache takes over a valid block instead of
    // retiring it.
    auto m =
        openStore(name, layout_(), mode == OpenMode::FreshReplace ? OpenMode::Replace : mode, err);
    if (!m) {
        if (error)
            *error = err;
        return nullptr;
    }
    // This number was read before the name was built. If the prefix changed in between, it is
    // already out of date and the next get reopens.
    generation_ = generation;
    name_ = name;
    mapping_ = m;
    // The first open takes the epoch from 1 to 2; stamps given out earlier no longer pass
    // current().
    uint64_t epoch = epoch_.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (stamp)
        *stamp = {generation, epoch};
    return m;
}

// Callers that still hold the mapping keep it alive, but the raised epoch makes their stamps
// stale.
void StoreCache::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    mapping_.reset();
    name_.clear();
    generation_ = 0;
    epoch_.fetch_add(1, std::memory_order_acq_rel);
}

// Process sharing lets other processes lock the mutex, and robustness makes a lock attempt return
// EOWNERDEAD instead of hanging after its holder died. Call it once, before the block is
// published: initialising a mutex in use is undefined.
void initSharedMutex(pthread_mutex_t* m) {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(m, &a);
    pthread_mutexattr_destroy(&a);
}

SharedLock::SharedLock(pthread_mutex_t* m) : m_(m) {
    int rc = pthread_mutex_lock(m_);
    // The lock is held in this case. The mutex must be marked consistent before it is unlocked, or
    // every later lock attempt fails.
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(m_);
        ownerDied_ = true;
        rc = 0;
    }
    locked_ = rc == 0;
}

SharedLock::~SharedLock() {
    if (locked_)
        pthread_mutex_unlock(m_);
}

void seqYield(int attempt) {
    // Attempts 0 to 64 spin; later ones give up the processor so that a waiting writer can finish.
    if (attempt > 64)
        sched_yield();
}

// Called with the writers' lock held: a sequence left odd belongs to a writer that died.
bool seqReadLocked(std::atomic<uint32_t>& seq, pthread_mutex_t*) {
    // An odd 5 becomes 6, which lets the readers spinning in seqRead go on; an even value stays.
    // Holding the writers' lock makes the plain load and store enough.
    uint32_t s = seq.load(std::memory_order_relaxed);
    if (s & 1u)
        seq.store(s + 1, std::memory_order_release);
    return true;
}

void futexWait(std::atomic<uint32_t>& word, uint32_t expected, int timeoutMs) {
    struct timespec ts;
    // 1500 ms becomes 1 s and 500000000 ns; a negative timeout passes null and waits without
    // limit.
    ts.tv_sec = timeoutMs / 1000;
    ts.tv_nsec = long(timeoutMs % 1000) * 1000000L;
    // The kernel compares the word with expected before it sleeps, so a change made just before
    // the call is not missed. The wait can also end early, for instance on a signal, so the caller
    // has to look at the word again. The private flag is left out because the waker may be another
    // process.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, expected,
            timeoutMs < 0 ? nullptr : &ts, nullptr, 0);
}

void futexWakeAll(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr,
            0);
}

} // namespace ionwright::shm
