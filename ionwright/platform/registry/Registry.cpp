/*
 * Serves the registry calls from two SQLite databases, one for each hive, and offers tree dumps
 * and batches of changes on the same store. A call takes the mutex in State, turns its key handle
 * into a hive and a row id, and gets that hive's connection from db(), which opens it on first
 * use. Reads and writes then go through the cached statements of Db, with stored changes wrapped
 * in a Txn that rolls back unless its commit succeeded. Names are matched in folded form and
 * returned as stored. After a commit that removed keys, keysDeleted() must run so that no process
 * goes on using cached paths.
 */
#include <ionwright/platform/Paths.h>
#include <ionwright/platform/registry/Registry.h>
#include <ionwright/platform/registry/detail/RegistryStore.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

using ionwright::detail::Hive;

namespace {

// Row id of a hive's root key. The schema inserts it with parent 0, an id that no row has, so 0
// can also stand for "no key" in deleteTree.
constexpr int64_t kRoot = 1;
// Counted in bytes for one path component: 255 passes splitPath, 256 makes it fail.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
// Bounds both the components of one path in splitPath and the recursion of dumpKey.
constexpr size_t kMaxDepth = 512;
// SQLite keeps retrying a locked database for this long before it answers busy. The calling thread
// holds the State mutex meanwhile, so other registry calls of the process wait too.
constexpr int kBusyTimeoutMs = 15000;
constexpr REGSAM kReadControl = 0x00020000;
// One of these rights is enough for deleteKey; the handle need not hold all three.
constexpr REGSAM kAnyWrite = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_DELETE_RIGHT;

// Names compare as the platform compares them in its narrow code page (Windows-1252): ASCII
// letters, the Latin-1 letters and the few extra letters of that page fold to lower case.
unsigned char foldChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // Upper and lower case lie 32 apart here, so 0xC4 becomes 0xE4. 0xD7 is the multiplication
    // sign in the middle of the letters and has no lower case; 0xDF is already a lower-case letter
    // and lies outside the range.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    // These three letters have their lower case 16 places on: 0x8A becomes 0x9A.
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<unsigned char>(c + 0x10);
    // The lower case of this letter lies in the Latin-1 range, so neither fixed distance fits it.
    if (c == 0x9F)
        return 0xFF;
    return c;
}

// The result is stored in the lname columns and used as the cache key. Every look-up has to fold
// in the same way, and a change to the folding would leave rows already stored under names that
// are no longer found.
std::string fold(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(foldChar(static_cast<unsigned char>(c)));
    return out;
}

// A FILETIME counts 100-nanosecond steps from 1601, while the system clock here counts from 1970;
// the constant is the distance between the two. One second after the start of 1970 gives the
// constant plus 10000000.
int64_t nowFileTime() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return ns / 100 + 116444736000000000LL;
}

// Why the store could not be used the last time it failed, in a few words for a user.
std::mutex g_problemMutex;
// Has its own mutex because registryStoreProblem reads it without taking the State mutex. Success
// does not clear it, so it keeps the text of the last failure. noteProblem runs with the State
// mutex held, so code holding g_problemMutex must not ask for the State mutex.
std::string g_problem;

void noteProblem(std::string text) {
    std::lock_guard lock(g_problemMutex);
    g_problem = std::move(text);
}

// Takes the number as an argument, so callers must read errno before another system call can
// change it.
std::string errnoProblem(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EFBIG:
        return "the disk is full (the file size limit is reached)";
    case EROFS:
        return "the store is read-only (a read-only file system)";
    case EACCES:
    case EPERM:
        return "the store is read-only (permission denied)";
    default:
        return std::strerror(e);
    }
}

// `system` is the operating system's error behind the database's, when there is one.
std::string sqliteProblem(int rc, int system = 0) {
    // An extended SQLite code carries the primary code in its low byte. SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xFF is 10, which is SQLITE_IOERR.
    switch (rc & 0xFF) {
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return "the store is read-only";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "the database is damaged";
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // The operating system's number says more than the two general codes, so it is used first
        // when there is one.
        if (system)
            return errnoProblem(system);
        if ((rc & 0xFF) == SQLITE_CANTOPEN)
            return "the database cannot be opened";
        // The database keeps no error number for a failed write; the file system tells.
        if (rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC || rc == SQLITE_IOERR_TRUNCATE ||
            rc == SQLITE_IOERR_SHMSIZE) {
            // Less than 1 MiB left for ordinary users counts as full. With 4096-byte units, 255
            // free units are 1044480 bytes and count as full; 256 are exactly 1048576 and do not.
            struct statvfs fs {};
            rlimit limit{};
            if (::statvfs(ionwright::registryDir().c_str(), &fs) == 0 &&
                uint64_t(fs.f_bavail) * fs.f_frsize < (uint64_t(1) << 20))
                return errnoProblem(ENOSPC);
            // Asked second, so a nearly full disk is reported as such even when a file size limit
            // is also set.
            if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
                return errnoProblem(EFBIG);
        }
        return "a disk error";
    default:
        return sqlite3_errstr(rc);
    }
}

// The connection the running operation uses (every operation starts by asking db() for it),
// whose system error tells a full disk from other disk errors.
thread_local sqlite3* t_operationDb = nullptr;

// Call it straight after the failing step, while the connection still holds that step's error;
// another database call in between could replace it. Lack of memory has its own result and leaves
// the noted problem text as it was.
LONG sqlError(int rc) {
    if ((rc & 0xFF) == SQLITE_NOMEM)
        return ERROR_OUTOFMEMORY;
    // Statements answer with the primary code; the connection keeps the detailed one.
    int detailed = t_operationDb ? sqlite3_extended_errcode(t_operationDb) : rc;
    // The detailed code is used only when it belongs to the same failure. For rc 10, a detailed
    // 778 has the low byte 10 and is kept; a detailed 5 comes from something else, so rc itself is
    // reported.
    if ((detailed & 0xFF) != (rc & 0xFF))
        detailed = rc;
    noteProblem(sqliteProblem(detailed, t_operationDb ? sqlite3_system_errno(t_operationDb) : 0));
    return ERROR_REGISTRY_IO_FAILED;
}

// Each value is the index of its text in kSql and of its prepared statement in Db::stmts. A new
// entry must go in at the same position in both lists, before kStmtCount.
enum StmtId {
    kFindChild,
    kKeyExists,
    kKeyParent,
    kInsertKey,
    kGetSd,
    kSetSd,
    kTouch,
    kGetValue,
    kSetValue,
    kDelValue,
    kEnumKey,
    kEnumValue,
    kHasChild,
    kDelTreeValues,
    kDelTreeKeys,
    kDelKeyValues,
    kDelKeyRow,
    kChildren,
    kValues,
    kBeginWrite,
    kBeginRead,
    kCommit,
    kRollback,
    kStmtCount
};

// Look-ups and sorting use lname, while name keeps the spelling for output. The upsert does not
// update name, so a value keeps its first spelling. Enumerations address rows by OFFSET, so
// positions move when a row goes: after index 0 is deleted, the former index 1 is found at 0.
// BEGIN IMMEDIATE takes the write lock at once, which avoids failing later when a read transaction
// would have to become a writing one.
const char* const kSql[kStmtCount] = {
    "SELECT id, name FROM keys WHERE parent = ?1 AND lname = ?2",
    "SELECT 1 FROM keys WHERE id = ?1",
    "SELECT parent FROM keys WHERE id = ?1",
    "INSERT INTO keys(parent, name, lname, class, sd, modified) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
    "SELECT sd FROM keys WHERE id = ?1",
    "UPDATE keys SET sd = ?2 WHERE id = ?1",
    "UPDATE keys SET modified = ?2 WHERE id = ?1",
    "SELECT type, data FROM vals WHERE key = ?1 AND lname = ?2",
    "INSERT INTO vals(key, name, lname, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM vals WHERE key = ?1 AND lname = ?2",
    "SELECT name, class, modified FROM keys WHERE parent = ?1 ORDER BY lname LIMIT 1 OFFSET ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY lname LIMIT 1 OFFSET ?2",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM vals WHERE key IN (WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL "
    "SELECT k.id FROM keys k JOIN t ON k.parent = t.id) SELECT id FROM t)",
    "DELETE FROM keys WHERE id IN (WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL "
    "SELECT k.id FROM keys k JOIN t ON k.parent = t.id) SELECT id FROM t) AND id <> ?2",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "SELECT id, name FROM keys WHERE parent = ?1 ORDER BY lname",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY lname",
    "BEGIN IMMEDIATE",
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
};

// AUTOINCREMENT keeps a deleted key's id from being given out again, so an old handle can never
// reach a newer key. No foreign key ties vals to keys: deletions must remove the values
// themselves, and writers must check that the key exists. The version number is set in the same
// transaction as the tables, so a half-made layout never reads as version 1.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " lname TEXT NOT NULL,"
    " class TEXT,"
    " sd TEXT,"
    " modified INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(parent, lname));"
    "CREATE TABLE IF NOT EXISTS vals("
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " lname TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, lname)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO keys(id, parent, name, lname, modified) VALUES(1, 0, '', '', 0);"
    "PRAGMA user_version = 1;";

// A cached statement borrowed for one use; it is reset when the borrow ends.
class Stmt {
public:
    // The pointer is null when preparing failed, so test the object before binding. Two borrows of
    // the same StmtId at once would share one cursor and one set of bindings; end the first before
    // asking for the second.
    explicit Stmt(sqlite3_stmt* s) : s_(s) {}
    ~Stmt() {
        if (s_) {
            // A statement left in the middle of its rows would keep its read transaction open.
            // Bound text and blobs point into the caller's strings, which soon end, so the
            // bindings are dropped as well.
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
        }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit operator bool() const { return s_ != nullptr; }
    void bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
    void bindText(int i, const std::string& t) {
        sqlite3_bind_text(s_, i, t.data(), int(t.size()), SQLITE_STATIC);
    }
    // Bound without a copy, so a temporary must not be bound.
    void bindText(int, std::string&&) = delete;
    void bindBlob(int i, const std::string& b) {
        // data() of an empty string is not null, so an empty value is bound as a blob of length
        // zero and not as NULL, which the data column would refuse.
        sqlite3_bind_blob(s_, i, b.data(), int(b.size()), SQLITE_STATIC);
    }
    void bindNull(int i) { sqlite3_bind_null(s_, i); }
    int step() { return sqlite3_step(s_); }
    int64_t i64(int c) { return sqlite3_column_int64(s_, c); }
    bool isNull(int c) { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
    // Reads the bytes through the blob call, so no text conversion takes place and embedded zero
    // bytes survive. NULL and empty both come back as an empty string; use isNull where the
    // difference matters.
    std::string text(int c) {
        const void* p = sqlite3_column_blob(s_, c);
        int n = sqlite3_column_bytes(s_, c);
        return p && n > 0 ? std::string(static_cast<const char*>(p), size_t(n)) : std::string();
    }
    // The pointer belongs to the statement and ends with its next step or reset. A blob of length
    // zero gives a null pointer, so callers look at n before copying.
    const void* blob(int c, size_t& n) {
        const void* p = sqlite3_column_blob(s_, c);
        n = size_t(sqlite3_column_bytes(s_, c));
        return p;
    }

private:
    sqlite3_stmt* s_;
};

// Cache key for one step down the tree: the id of the parent row and the folded name of the child.
struct ChildKey {
    int64_t parent;
    std::string lname;
    bool operator==(const ChildKey&) const = default;
};
struct ChildKeyHash {
    size_t operator()(const ChildKey& k) const noexcept {
        // Row ids are small neighbouring numbers, and std::hash may return an integer unchanged.
        // The multiplication spreads them over the whole word before they are mixed with the
        // name's hash.
        return std::hash<std::string>()(k.lname) ^
               (std::hash<int64_t>()(k.parent) * 0x9E3779B97F4A7C15ull);
    }
};

// One hive's connection with its prepared statements. Resolved key paths are cached; the cache
// is trusted while a generation word shared by every process (a small file beside the database)
// is unchanged, and every key deletion advances that word.
struct Db {
    sqlite3* db = nullptr;
    // Filled by get() as statements are first needed; a null entry is not yet prepared or failed
    // to prepare.
    sqlite3_stmt* stmts[kStmtCount] = {};
    // Null for a store in memory or when the file could not be mapped. resolve then leaves the
    // cache alone, since nothing would tell it of deletions by others.
    uint64_t* gen = nullptr;
    // Maps to the child's row id and the generation under which it was read. An entry with another
    // generation is ignored and later overwritten.
    std::unordered_map<ChildKey, std::pair<int64_t, uint64_t>, ChildKeyHash> cache;

    // Statements are finalized first so that the close can release the connection at once;
    // finalizing a null statement does nothing. The unmapped length must match the one in
    // mapGeneration.
    ~Db() {
        for (auto* s : stmts)
            sqlite3_finalize(s);
        if (db)
            sqlite3_close_v2(db);
        if (gen)
            ::munmap(gen, 4096);
    }
    // A failed prepare leaves the slot null, so the next call tries again, and the caller gets a
    // Stmt that tests false.
    Stmt get(StmtId id) {
        if (!stmts[id] && sqlite3_prepare_v3(db, kSql[id], -1, SQLITE_PREPARE_PERSISTENT,
                                             &stmts[id], nullptr) != SQLITE_OK)
            noteProblem(sqliteProblem(sqlite3_extended_errcode(db), sqlite3_system_errno(db)));
        return Stmt(stmts[id]);
    }
    uint64_t generation() const { return gen ? __atomic_load_n(gen, __ATOMIC_ACQUIRE) : 0; }
    // Call it after the commit. If the word moved earlier, another process could still read the
    // old row and cache it under the new number. With the word going from 7 to 8, entries marked 7
    // stop matching in every process that shares the file.
    void keysDeleted() {
        if (gen)
            __atomic_add_fetch(gen, 1, __ATOMIC_ACQ_REL);
        cache.clear();
    }
};

// An open key is a row id and not a path, and it does not hold the row in place. The key can be
// deleted while handles to it are open, which is why operations check with keyExists or
// missingKey.
struct Handle {
    Hive hive;
    int64_t id;
    REGSAM access;
};

// Set in the child of a fork and cleared by the first db() or resetRegistryStore() there, once the
// inherited connections have been let go.
std::atomic<bool> g_forked{false};

struct State {
    State() {
        // A child must not use its parent's connections; noticing the fork here keeps a
        // process-id check out of every call.
        ::pthread_atfork(nullptr, nullptr, [] { g_forked = true; });
    }
    // Held for the whole of an operation. The connections are opened with SQLITE_OPEN_NOMUTEX, so
    // this lock is what keeps two threads from using one connection together; it also guards the
    // handles and the statement cache.
    std::mutex mutex;
    // Indexed by the number of the Hive value; empty until the hive is first used.
    std::unique_ptr<Db> db[2];
    std::unordered_map<uintptr_t, Handle> handles;
    // Above every 32-bit value, so no handle can look like a predefined one; never reused.
    uintptr_t next = uintptr_t(1) << 32;
};
static_assert(sizeof(uintptr_t) == 8, "key handles need 64-bit pointers");

State& state() {
    static State* s = new State; // outlives every static object that may still close a key
    return *s;
}

// Closes the databases cleanly at exit, so the write-ahead log is folded back.
struct CloseAtExit {
    ~CloseAtExit() {
        State& s = state();
        std::lock_guard lock(s.mutex);
        // A child that exits without having used the registry since the fork still holds its
        // parent's connections and must not close them. Once db() has cleared the flag, the
        // connections are the child's own and are closed here.
        if (!g_forked) {
            s.db[0].reset();
            s.db[1].reset();
        }
    }
} g_closeAtExit;

bool ensureDir(const std::string& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = dir.find_last_of('/');
    // For "/a/b/registry" this makes "/a/b" first. A slash at position 0 means that the parent is
    // the root folder, which needs no making.
    if (slash != std::string::npos && slash > 0 && !ionwright::makeDirs(dir.substr(0, slash)))
        return false;
    // Another process may have made the folder since the stat above; that counts as success.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool execAll(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Reads the layout version without a lock first, so opening an existing store needs no write lock.
// Only version 0, a new database, goes on to create the tables.
bool setUpSchema(sqlite3* db) {
    auto userVersion = [db](int& v) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) != SQLITE_OK)
            return false;
        bool ok = sqlite3_step(s) == SQLITE_ROW;
        v = ok ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return ok;
    };
    int v = -1;
    if (!userVersion(v))
        return false;
    if (v == 1)
        return true;
    if (v != 0)
        return false; // a newer layout than ours: leave it alone
    if (!execAll(db, "BEGIN IMMEDIATE"))
        return false;
    // The version is read again under the write lock, because another process may have created the
    // tables while this one waited. If it is 1 by now, the schema is skipped and the empty
    // transaction is committed.
    if (!userVersion(v) || (v != 0 && v != 1) || (v == 0 && !execAll(db, kSchema)) ||
        !execAll(db, "COMMIT")) {
        execAll(db, "ROLLBACK");
        return false;
    }
    return true;
}

// Maps the shared generation word. A failure gives null and costs only the path cache, so the
// store still opens.
uint64_t* mapGeneration(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st;
    void* p = MAP_FAILED;
    // The file must cover the whole mapping, since touching a page past its end raises a signal. A
    // new file grows with zeros, so counting starts at 0, and growing a file to a size another
    // process has just given it changes nothing. The mapping stays valid after the descriptor is
    // closed.
    if (::fstat(fd, &st) == 0 && (st.st_size >= 4096 || ::ftruncate(fd, 4096) == 0))
        p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<uint64_t*>(p);
}

// ":memory:" as the folder: each hive a database in this process's memory, empty at the start
// and gone with the process (or a reset of the store). Fuzzing and throw-away runs use it;
// nothing touches a disk.
std::unique_ptr<Db> openMemoryDb() {
    auto d = std::make_unique<Db>();
    int rc =
        sqlite3_open_v2(":memory:", &d->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // An rc of SQLITE_OK here means that the schema step failed, so its code is fetched from the
    // connection.
    if (rc != SQLITE_OK || !setUpSchema(d->db)) {
        noteProblem(sqliteProblem(rc == SQLITE_OK ? sqlite3_extended_errcode(d->db) : rc) +
                    ": a store in memory");
        return nullptr;
    }
    // gen stays null, so paths in a memory store are looked up in the database each time.
    return d;
}

// Returns null after noting the problem together with the path. Failures after the Db exists close
// the connection through its destructor.
std::unique_ptr<Db> openDb(Hive hive) {
    std::string dir = ionwright::registryDir();
    if (dir == ionwright::kRegistryInMemory)
        return openMemoryDb();
    if (!ensureDir(dir)) {
        noteProblem(errnoProblem(errno) + ": " + dir);
        return nullptr;
    }
    std::string path = dir + (hive == Hive::Machine ? "/machine.db" : "/user.db");
    // Created here so the database starts readable by its owner only; SQLite gives its log
    // and index files the same mode.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        noteProblem(errnoProblem(errno) + ": " + path);
        return nullptr;
    }
    ::close(fd);
    auto d = std::make_unique<Db>();
    // Builds the message while d is still open, because the system error number is read from the
    // connection.
    auto failed = [&](int rc) {
        noteProblem(sqliteProblem(rc, d->db ? sqlite3_system_errno(d->db) : 0) + ": " + path);
        return nullptr;
    };
    // SQLITE_OPEN_CREATE is not needed: the file exists by now, and SQLite takes an empty file as
    // an empty database.
    if (int rc = sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        rc != SQLITE_OK)
        return failed(rc);
    sqlite3_busy_timeout(d->db, kBusyTimeoutMs);
    // Switching a new file to WAL needs it to itself for a moment; another process that opens
    // it at the same time makes us wait.
    bool wal = false;
    // The pauses add up to at most 50 times 20 ms, one second, on top of any time SQLite itself
    // spends waiting for a lock.
    for (int attempt = 0; attempt < 50 && !wal; ++attempt) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(d->db, "PRAGMA journal_mode = WAL", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* mode = sqlite3_column_text(s, 0);
            wal = mode && strcasecmp(reinterpret_cast<const char*>(mode), "wal") == 0;
        }
        int rc = sqlite3_extended_errcode(d->db);
        sqlite3_finalize(s);
        // Only a busy or locked database can change by waiting; any other error ends the attempts
        // at once.
        if (!wal && (rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED)
            return failed(rc == SQLITE_OK ? SQLITE_READONLY : rc);
        if (!wal)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!wal)
        return failed(SQLITE_BUSY);
    // With a write-ahead log, FULL syncs the log at each commit, so a committed change survives a
    // power failure. RegFlushKey relies on this.
    if (!execAll(d->db, "PRAGMA synchronous = FULL") || !setUpSchema(d->db))
        return failed(sqlite3_extended_errcode(d->db));
    d->gen = mapGeneration(path + "-gen");
    return d;
}

// Gives the hive's connection, opening it when needed; err is written only when that fails. A
// failed open is not remembered, so the next operation tries again. The State mutex must be held.
Db* db(State& s, Hive hive, LONG& err) {
    if (g_forked.exchange(false)) {
        // A connection must not cross a fork: the child opens its own and leaves the parent's be.
        for (auto& d : s.db)
            (void)d.release();
    }
    auto& slot = s.db[int(hive)];
    if (!slot)
        slot = openDb(hive);
    if (!slot)
        err = ERROR_REGISTRY_IO_FAILED;
    t_operationDb = slot ? slot->db : nullptr;
    return slot.get();
}

// The two predefined keys are plain numbers that lead to the root row with full access and have no
// entry in the table. On failure h is left unchanged. No database is opened, so a bad handle is
// reported even when the store is unusable.
bool lookup(State& s, HKEY key, Handle& h) {
    auto v = reinterpret_cast<uintptr_t>(key);
    if (v == 0x80000002u) {
        h = {Hive::Machine, kRoot, KEY_ALL_ACCESS};
        return true;
    }
    if (v == 0x80000001u) {
        h = {Hive::User, kRoot, KEY_ALL_ACCESS};
        return true;
    }
    auto it = s.handles.find(v);
    if (it == s.handles.end())
        return false;
    h = it->second;
    return true;
}

// The common start of every operation on an open key: a live handle, the access right the
// operation needs, and the hive's database.
LONG openForUse(State& s, HKEY key, REGSAM need, Handle& h, Db*& d) {
    if (!lookup(s, key, h))
        return ERROR_INVALID_HANDLE;
    // Passes when one of the bits in need is present, so callers ask for a single right.
    if (!(h.access & need))
        return ERROR_ACCESS_DENIED;
    LONG err = ERROR_SUCCESS;
    d = db(s, h.hive, err);
    return d ? ERROR_SUCCESS : err;
}

// The first handle is 0x100000000, the next 0x100000004. MAXIMUM_ALLOWED is turned into full
// access here because later checks test the individual rights.
HKEY newHandle(State& s, Hive hive, int64_t id, REGSAM access) {
    if (access & MAXIMUM_ALLOWED)
        access |= KEY_ALL_ACCESS;
    uintptr_t v = s.next;
    s.next += 4;
    s.handles[v] = {hive, id, access};
    return reinterpret_cast<HKEY>(v);
}

// Splits a key path; empty components (a doubled or trailing backslash) add nothing.
bool splitPath(const char* text, std::vector<std::string>& parts) {
    parts.clear();
    // A null path has no components and means the open key itself, as an empty one does.
    if (!text)
        return true;
    std::string_view p(text);
    size_t start = 0;
    // In a path with a doubled backslash, Software, two backslashes, then x, start goes 0, 9, 10:
    // the first round adds Software, the second finds the next backslash at 9 and adds nothing,
    // the third adds x. start then lies past the end and the loop stops.
    while (start <= p.size()) {
        size_t e = p.find('\\', start);
        if (e == std::string_view::npos)
            e = p.size();
        if (e > start) {
            if (e - start > kMaxKeyName)
                return false;
            parts.emplace_back(p.substr(start, e - start));
        }
        start = e + 1;
    }
    return parts.size() <= kMaxDepth;
}

// 1 when the key row exists, 0 when not, -1 on a store error.
int keyExists(Db& d, int64_t id) {
    Stmt st = d.get(kKeyExists);
    if (!st)
        return -1;
    st.bind(1, id);
    int rc = st.step();
    return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
}

// Tells "the item is not there" from "the key that should hold it is gone", after a look-up has
// come back empty. If the key row still exists, the caller's notFound is returned.
LONG missingKey(Db& d, int64_t id, LONG notFound) {
    int e = keyExists(d, id);
    if (e < 0)
        return ERROR_REGISTRY_IO_FAILED;
    if (e == 0) {
        d.keysDeleted(); // in case a stale cached path led here
        return ERROR_KEY_DELETED;
    }
    return notFound;
}

// Follows the components from `from` as far as they exist: `found` components were found and
// `id` is the last key reached; `names` collects the names as stored.
LONG resolve(Db& d, int64_t from, const std::vector<std::string>& parts, bool useCache, int64_t& id,
             size_t& found, std::vector<std::string>* names = nullptr) {
    // A missing component is no error here: the result is ERROR_SUCCESS and the caller compares
    // found with parts.size(). For Software, x, y where only Software exists, found is 1 and id is
    // the row of Software, which is where createRest continues.
    id = from;
    found = 0;
    // Read once, before any row. If a key is deleted during the walk, the entries made here carry
    // the old number and are not used again.
    uint64_t gen = d.generation();
    // Callers inside a transaction pass false for useCache: ids of rows not yet committed must not
    // be cached, since a rollback would remove them. When names are wanted the cache cannot help
    // either, because it does not hold the stored spelling.
    bool cacheOk = useCache && d.gen && !names;
    for (const auto& part : parts) {
        ChildKey ck{id, fold(part)};
        if (cacheOk) {
            auto it = d.cache.find(ck);
            if (it != d.cache.end() && it->second.second == gen) {
                id = it->second.first;
                ++found;
                continue;
            }
        }
        Stmt st = d.get(kFindChild);
        if (!st)
            return ERROR_REGISTRY_IO_FAILED;
        st.bind(1, id);
        st.bindText(2, ck.lname);
        int rc = st.step();
        if (rc == SQLITE_DONE)
            return ERROR_SUCCESS;
        if (rc != SQLITE_ROW)
            return sqlError(rc);
        int64_t child = st.i64(0);
        if (names)
            names->push_back(st.text(1));
        if (cacheOk) {
            // The size is kept down by dropping the whole cache; it only saves look-ups, so
            // nothing is lost but time.
            if (d.cache.size() > 4096)
                d.cache.clear();
            // The key is moved only now that the row has been read, because the statement's bound
            // text points into ck.lname.
            d.cache[std::move(ck)] = {child, gen};
        }
        id = child;
        ++found;
    }
    return ERROR_SUCCESS;
}

class Txn {
public:
    explicit Txn(Db& d) : d_(d) {}
    ~Txn() {
        // Every early return after begin() ends here and undoes its changes. Statements declared
        // after the Txn are destroyed before it, so they are already reset when the rollback runs.
        if (active_) {
            Stmt st = d_.get(kRollback);
            if (st)
                st.step();
        }
    }
    Txn(const Txn&) = delete;
    Txn& operator=(const Txn&) = delete;
    LONG begin(bool write) {
        // The plain BEGIN of the reading form makes all later reads see one state of the database,
        // fixed by the first of them.
        Stmt st = d_.get(write ? kBeginWrite : kBeginRead);
        if (!st)
            return ERROR_REGISTRY_IO_FAILED;
        int rc = st.step();
        if (rc != SQLITE_DONE)
            return sqlError(rc);
        active_ = true;
        return ERROR_SUCCESS;
    }
    LONG commit() {
        Stmt st = d_.get(kCommit);
        if (!st)
            return ERROR_REGISTRY_IO_FAILED;
        int rc = st.step();
        if (rc != SQLITE_DONE)
            return sqlError(rc);
        // A commit that fails leaves active_ set, so the destructor still rolls back.
        active_ = false;
        return ERROR_SUCCESS;
    }

private:
    Db& d_;
    bool active_ = false;
};

// For statements that return no rows. Call it while the strings bound to the statement are alive.
LONG stepDone(Stmt& st) {
    int rc = st.step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : sqlError(rc);
}

LONG touch(Db& d, int64_t id) {
    Stmt st = d.get(kTouch);
    if (!st)
        return ERROR_REGISTRY_IO_FAILED;
    st.bind(1, id);
    st.bind(2, nowFileTime());
    return stepDone(st);
}

// Text left empty means that the key has no stored descriptor; a row that is not there gives
// ERROR_KEY_DELETED.
LONG getSd(Db& d, int64_t id, std::string& sd) {
    Stmt st = d.get(kGetSd);
    if (!st)
        return ERROR_REGISTRY_IO_FAILED;
    st.bind(1, id);
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW)
        return sqlError(rc);
    sd = st.isNull(0) ? std::string() : st.text(0);
    return ERROR_SUCCESS;
}

// Inside a write transaction: creates the components from `found` on below `id`. Keys made on
// the way inherit their parent's inheritable access entries; the last gets the class text and
// the explicit descriptor when one is given.
LONG createRest(Db& d, const std::vector<std::string>& parts, size_t found, int64_t& id,
                const char* keyClass, const std::string* sd) {
    std::string parentSd;
    // The parent's descriptor is needed only when something will be created. With all components
    // present the function changes nothing and succeeds.
    if (found < parts.size()) {
        LONG rc = getSd(d, id, parentSd);
        if (rc)
            return rc;
    }
    // For a, b, c with only a present, found is 1: the first round makes b with inherited entries,
    // the second makes c with the class and, when given, the explicit descriptor. Each new key
    // becomes the parent of the next.
    for (size_t i = found; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        std::string mine = last && sd ? *sd : ionwright::inheritedAclText(parentSd);
        Stmt st = d.get(kInsertKey);
        if (!st)
            return ERROR_REGISTRY_IO_FAILED;
        st.bind(1, id);
        // Kept in a named variable because the statement holds only a pointer until it has been
        // stepped; cls and mine are there for the same reason.
        std::string lname = fold(parts[i]);
        st.bindText(2, parts[i]);
        st.bindText(3, lname);
        std::string cls = last && keyClass ? std::string(keyClass) : std::string();
        // No class is stored as NULL, a class given as an empty string as empty text.
        if (last && keyClass)
            st.bindText(4, cls);
        else
            st.bindNull(4);
        if (mine.empty())
            st.bindNull(5);
        else
            st.bindText(5, mine);
        st.bind(6, nowFileTime());
        LONG rc = stepDone(st);
        if (rc)
            return rc;
        // Must be read before another insert on this connection replaces it.
        int64_t child = sqlite3_last_insert_rowid(d.db);
        if ((rc = touch(d, id)))
            return rc;
        id = child;
        parentSd = mine;
    }
    return ERROR_SUCCESS;
}

// Writing "Path" and then "PATH" hits the same row through the folded name: type and data are
// replaced and the name stays "Path". The caller makes sure that the key exists and that a
// transaction is open.
LONG upsertValue(Db& d, int64_t id, const std::string& name, DWORD type, const std::string& data) {
    Stmt st = d.get(kSetValue);
    if (!st)
        return ERROR_REGISTRY_IO_FAILED;
    std::string lname = fold(name);
    st.bind(1, id);
    st.bindText(2, name);
    st.bindText(3, lname);
    st.bind(4, int64_t(type));
    st.bindBlob(5, data);
    LONG rc = stepDone(st);
    return rc ? rc : touch(d, id);
}

// Removes the key's values and sub keys, and the key itself unless keepSelf.
LONG deleteTree(Db& d, int64_t id, bool keepSelf) {
    // Values go first, because their statement finds the keys of the subtree by walking the keys
    // table. Once those rows were gone, the values below could no longer be found.
    Stmt v = d.get(kDelTreeValues);
    if (!v)
        return ERROR_REGISTRY_IO_FAILED;
    v.bind(1, id);
    LONG rc = stepDone(v);
    if (rc)
        return rc;
    Stmt k = d.get(kDelTreeKeys);
    if (!k)
        return ERROR_REGISTRY_IO_FAILED;
    k.bind(1, id);
    // The row with this id is spared. Since no row has id 0, passing 0 deletes the top key too.
    // Its values are removed in either case.
    k.bind(2, keepSelf ? id : int64_t(0));
    return stepDone(k);
}

// The root answers with 0, so callers deal with kRoot before they use the result as a key.
LONG parentOf(Db& d, int64_t id, int64_t& parent) {
    Stmt st = d.get(kKeyParent);
    if (!st)
        return ERROR_REGISTRY_IO_FAILED;
    st.bind(1, id);
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW)
        return sqlError(rc);
    parent = st.i64(0);
    return ERROR_SUCCESS;
}

bool descriptorText(const void* descriptor, std::string& text) {
    const auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
    if (sd->Revision != SECURITY_DESCRIPTOR_REVISION)
        return false;
    return ionwright::aclToText(sd->Dacl, (sd->Control & SE_DACL_PRESENT) != 0, text);
}

// On entry *size is the room including the terminator, on success the length without it: "abc"
// needs 4 and reports 3. When the room is too small, *size and the buffer stay as they were,
// unlike in copyValue.
LONG copyOut(const std::string& s, LPSTR buf, LPDWORD size) {
    if (s.size() + 1 > *size)
        return ERROR_MORE_DATA;
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = '\0';
    *size = DWORD(s.size());
    return ERROR_SUCCESS;
}

} // namespace

// The path is first looked up without a transaction, so opening a key that exists takes no write
// lock. Only a missing part leads to the write transaction, where the walk is repeated. A class or
// descriptor given for a key that already exists is not applied to it.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR subKey, DWORD, LPCSTR keyClass, DWORD, REGSAM desired,
                     const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle parent;
    if (!lookup(s, hKey, parent))
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts;
    if (!splitPath(subKey, parts))
        return ERROR_INVALID_PARAMETER;
    std::string sd;
    bool hasSd = security && security->lpSecurityDescriptor;
    if (hasSd && !descriptorText(security->lpSecurityDescriptor, sd))
        return ERROR_INVALID_PARAMETER;
    LONG err = ERROR_SUCCESS;
    Db* d = db(s, parent.hive, err);
    if (!d)
        return err;

    int64_t id;
    size_t found;
    LONG rc = resolve(*d, parent.id, parts, true, id, found);
    if (rc)
        return rc;
    bool created = false;
    if (found == parts.size()) {
        // With no components resolve has read no row, so the key behind the handle must be checked
        // here.
        if (parts.empty() && keyExists(*d, id) != 1)
            return missingKey(*d, id, ERROR_KEY_DELETED);
    } else {
        if (!(parent.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        Txn t(*d);
        if ((rc = t.begin(true)))
            return rc;
        // Another process may have made some of the path since the look-up above.
        if ((rc = resolve(*d, parent.id, parts, false, id, found)))
            return rc;
        // Nothing was found below the starting key, so that key itself may be gone; inserting
        // below it would leave rows with no parent.
        if (found == 0 && keyExists(*d, id) != 1)
            return missingKey(*d, id, ERROR_KEY_DELETED);
        // False when another process completed the path in the meantime, and the caller is then
        // told that the key was opened.
        created = found < parts.size();
        if ((rc = createRest(*d, parts, found, id, keyClass, hasSd ? &sd : nullptr)))
            return rc;
        // The handle is made only after this succeeds, so a failed commit leaves *result null.
        if ((rc = t.commit()))
            return rc;
    }
    *result = newHandle(s, parent.hive, id, desired);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle parent;
    if (!lookup(s, hKey, parent))
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts;
    if (!splitPath(subKey, parts))
        return ERROR_INVALID_PARAMETER;
    LONG err = ERROR_SUCCESS;
    Db* d = db(s, parent.hive, err);
    if (!d)
        return err;
    int64_t id;
    size_t found;
    LONG rc = resolve(*d, parent.id, parts, true, id, found);
    if (rc)
        return rc;
    // With found 0 even the first component is missing, which can mean that the starting key was
    // deleted, so missingKey decides. A later gap proves that the starting key had a child and is
    // plainly "not found".
    if (found < parts.size())
        return found == 0 ? missingKey(*d, id, ERROR_FILE_NOT_FOUND) : ERROR_FILE_NOT_FOUND;
    if (parts.empty() && keyExists(*d, id) != 1)
        return missingKey(*d, id, ERROR_KEY_DELETED);
    *result = newHandle(s, parent.hive, id, desired);
    return ERROR_SUCCESS;
}

// Hands a value row's type and data to the caller; a buffer too small gets "more data" and the
// size it needs.
static LONG copyValue(Stmt& st, int typeColumn, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    // The data must be in the column after the type. The type is filled in even when the buffer
    // turns out too small. A null data pointer with a dataSize asks for the size alone and
    // succeeds.
    if (type)
        *type = DWORD(st.i64(typeColumn));
    size_t n = 0;
    const void* p = st.blob(typeColumn + 1, n);
    if (data) {
        // A 10-byte value for a 4-byte buffer sets *dataSize to 10 and copies nothing.
        if (*dataSize < n) {
            *dataSize = DWORD(n);
            return ERROR_MORE_DATA;
        }
        if (n)
            std::memcpy(data, p, n);
    }
    if (dataSize)
        *dataSize = DWORD(n);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
    if (reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    Db* d = nullptr;
    if (LONG err = openForUse(s, hKey, KEY_QUERY_VALUE, h, d))
        return err;
    Stmt st = d->get(kGetValue);
    if (!st)
        return ERROR_REGISTRY_IO_FAILED;
    // A null name means the default value, which is stored under the empty name. The bytes come
    // back as stored; no terminator is added to text.
    std::string lname = fold(valueName ? valueName : "");
    st.bind(1, h.id);
    st.bindText(2, lname);
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return missingKey(*d, h.id, ERROR_FILE_NOT_FOUND);
    if (rc != SQLITE_ROW)
        return sqlError(rc);
    return copyValue(st, 0, type, data, dataSize);
}

LONG RegSetValueExA(HKEY hKey, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                    DWORD dataSize) {
    if (!data && dataSize)
        return ERROR_INVALID_PARAMETER;
    std::string name = valueName ? valueName : "";
    if (name.size() > kMaxValueName)
        return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    Db* d = nullptr;
    if (LONG err = openForUse(s, hKey, KEY_SET_VALUE, h, d))
        return err;
    // The check for the key and the write share one transaction, so the key cannot be deleted
    // between them and leave a value without an owner.
    Txn t(*d);
    LONG rc = t.begin(true);
    if (rc)
        return rc;
    if (keyExists(*d, h.id) != 1)
        return missingKey(*d, h.id, ERROR_KEY_DELETED);
    std::string bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
    if ((rc = upsertValue(*d, h.id, name, type, bytes)))
        return rc;
    return t.commit();
}

// Steps an enumeration to its index-th row; "no more items" past the last one, or "key deleted"
// when the key itself went away meanwhile.
static LONG stepToIndex(Db& d, Stmt& st, int64_t id, DWORD index) {
    // Callers pass the borrowed statement untested; a failed prepare is caught here for them.
    if (!st)
        return ERROR_REGISTRY_IO_FAILED;
    st.bind(1, id);
    st.bind(2, int64_t(index));
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return missingKey(d, id, ERROR_NO_MORE_ITEMS);
    return rc == SQLITE_ROW ? ERROR_SUCCESS : sqlError(rc);
}

LONG RegEnumKeyExA(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPSTR keyClass, LPDWORD classSize, PFILETIME lastWriteTime) {
    if (!name || !nameSize || reserved || (keyClass && !classSize))
        return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    Db* d = nullptr;
    if (LONG err = openForUse(s, hKey, KEY_ENUMERATE_SUB_KEYS, h, d))
        return err;
    Stmt st = d->get(kEnumKey);
    if (LONG rc = stepToIndex(*d, st, h.id, index))
        return rc;
    std::string n = st.text(0);
    std::string c = st.text(1);
    int64_t modified = st.i64(2);
    // The name is written first. If the class buffer is then too small, the call fails with name
    // and nameSize already filled in.
    LONG out = copyOut(n, name, nameSize);
    if (out)
        return out;
    if (keyClass && (out = copyOut(c, keyClass, classSize)))
        return out;
    // Without a class buffer, the size pointer alone still receives the length of the class.
    if (!keyClass && classSize)
        *classSize = DWORD(c.size());
    if (lastWriteTime) {
        lastWriteTime->dwLowDateTime = DWORD(uint64_t(modified) & 0xFFFFFFFFu);
        lastWriteTime->dwHighDateTime = DWORD(uint64_t(modified) >> 32);
    }
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY hKey, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    if (!valueName || !valueNameSize || reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    Db* d = nullptr;
    if (LONG err = openForUse(s, hKey, KEY_QUERY_VALUE, h, d))
        return err;
    Stmt st = d->get(kEnumValue);
    if (LONG rc = stepToIndex(*d, st, h.id, index))
        return rc;
    LONG out = copyOut(st.text(0), valueName, valueNameSize);
    if (out)
        return out;
    // The name has already been copied when this finds the data buffer too small; dataSize then
    // holds the size needed.
    return copyValue(st, 1, type, data, dataSize);
}

namespace {

// Shared by RegDeleteKey and RegDeleteTree: finds the key to delete inside a write transaction.
LONG deleteKey(HKEY hKey, LPCSTR subKey, bool tree) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    if (!lookup(s, hKey, h))
        return ERROR_INVALID_HANDLE;
    if (!(h.access & kAnyWrite))
        return ERROR_ACCESS_DENIED;
    std::vector<std::string> parts;
    if (!splitPath(subKey, parts))
        return ERROR_INVALID_PARAMETER;
    LONG err = ERROR_SUCCESS;
    Db* d = db(s, h.hive, err);
    if (!d)
        return err;
    // Opened before the path is followed, so that no other process can change the tree between
    // finding the key and deleting it.
    Txn t(*d);
    LONG rc = t.begin(true);
    if (rc)
        return rc;
    int64_t id;
    size_t found;
    if ((rc = resolve(*d, h.id, parts, false, id, found)))
        return rc;
    if (found < parts.size())
        return found == 0 ? missingKey(*d, id, ERROR_FILE_NOT_FOUND) : ERROR_FILE_NOT_FOUND;
    if (keyExists(*d, id) != 1)
        return missingKey(*d, id, ERROR_KEY_DELETED);
    // Only a null subKey keeps the key and empties it. An empty string names the key itself, which
    // is then deleted with its contents.
    bool contentsOnly = tree && !subKey;
    if (id == kRoot && !contentsOnly)
        return ERROR_ACCESS_DENIED;
    // The key whose time is updated at the end: the parent of a deleted key, or the key itself
    // when only its contents go.
    int64_t parent = id;
    if (!contentsOnly && (rc = parentOf(*d, id, parent)))
        return rc;
    // The plain delete refuses a key that has sub keys; its values are no obstacle and go with it.
    if (!tree) {
        Stmt st = d->get(kHasChild);
        if (!st)
            return ERROR_REGISTRY_IO_FAILED;
        st.bind(1, id);
        int r = st.step();
        if (r == SQLITE_ROW)
            return ERROR_ACCESS_DENIED;
        if (r != SQLITE_DONE)
            return sqlError(r);
    }
    if ((rc = deleteTree(*d, id, contentsOnly)))
        return rc;
    if ((rc = touch(*d, parent)))
        return rc;
    if ((rc = t.commit()))
        return rc;
    d->keysDeleted();
    return ERROR_SUCCESS;
}

} // namespace

LONG RegDeleteKeyA(HKEY hKey, LPCSTR subKey) {
    // Null is refused here because deleteKey gives it a meaning only for whole trees.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return deleteKey(hKey, subKey, false);
}

LONG RegDeleteTreeA(HKEY hKey, LPCSTR subKey) {
    return deleteKey(hKey, subKey, true);
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR valueName) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    Db* d = nullptr;
    if (LONG err = openForUse(s, hKey, KEY_SET_VALUE, h, d))
        return err;
    Txn t(*d);
    LONG rc = t.begin(true);
    if (rc)
        return rc;
    Stmt st = d->get(kDelValue);
    if (!st)
        return ERROR_REGISTRY_IO_FAILED;
    std::string lname = fold(valueName ? valueName : "");
    st.bind(1, h.id);
    st.bindText(2, lname);
    if ((rc = stepDone(st)))
        return rc;
    // Read before touch(), whose own update would replace the count. Returning here leaves the
    // transaction to be rolled back, with nothing changed.
    if (sqlite3_changes(d->db) == 0)
        return missingKey(*d, h.id, ERROR_FILE_NOT_FOUND);
    if ((rc = touch(*d, h.id)))
        return rc;
    return t.commit();
}

// Predefined keys can be closed any number of times and stay usable. Other handles are not reused,
// so closing one twice gives ERROR_INVALID_HANDLE and cannot hit a newer key.
LONG RegCloseKey(HKEY hKey) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto v = reinterpret_cast<uintptr_t>(hKey);
    if (v == 0x80000001u || v == 0x80000002u)
        return ERROR_SUCCESS;
    return s.handles.erase(v) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY hKey) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    // There is nothing left to write, since each change was synced when it was committed; only the
    // handle is checked.
    return lookup(s, hKey, h) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor) {
    if (!descriptor)
        return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    if (!lookup(s, hKey, h))
        return ERROR_INVALID_HANDLE;
    // Only the access list is stored. A request that does not include it succeeds without a
    // change, before rights are checked.
    if (!(info & DACL_SECURITY_INFORMATION))
        return ERROR_SUCCESS;
    if (!(h.access & KEY_WRITE_DAC_RIGHT))
        return ERROR_ACCESS_DENIED;
    std::string text;
    if (!descriptorText(descriptor, text))
        return ERROR_INVALID_PARAMETER;
    LONG err = ERROR_SUCCESS;
    Db* d = db(s, h.hive, err);
    if (!d)
        return err;
    Txn t(*d);
    LONG rc = t.begin(true);
    if (rc)
        return rc;
    if (keyExists(*d, h.id) != 1)
        return missingKey(*d, h.id, ERROR_KEY_DELETED);
    Stmt st = d->get(kSetSd);
    if (!st)
        return ERROR_REGISTRY_IO_FAILED;
    st.bind(1, h.id);
    // Empty text is stored as NULL, as createRest does; getSd reads it back as empty.
    if (text.empty())
        st.bindNull(2);
    else
        st.bindText(2, text);
    if ((rc = stepDone(st)))
        return rc;
    return t.commit();
}

namespace ionwright {

// A variable that is set but empty counts as not set. The folder is read when a hive is opened, so
// a later change takes effect only after resetRegistryStore has closed the connections.
std::string registryDir() {
    const char* v = std::getenv("IONWRIGHT_REGISTRY_DIR");
    if (v && *v)
        return v;
    return homeDir() + "/registry";
}

std::string registryStoreProblem() {
    std::lock_guard lock(g_problemMutex);
    return g_problem.empty() ? std::string("the store cannot be used") : g_problem;
}

// Opens the hive's database as a real operation would, so a failure shows up early and
// registryStoreProblem can explain it.
LONG registryStoreCheck(HKEY hive) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    if (!lookup(s, hive, h))
        return ERROR_INVALID_HANDLE;
    LONG err = ERROR_SUCCESS;
    return db(s, h.hive, err) ? ERROR_SUCCESS : err;
}

void resetRegistryStore() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (g_forked.exchange(false)) {
        for (auto& d : s.db)
            (void)d.release();
    }
    s.db[0].reset();
    s.db[1].reset();
    // The counter for new handles is not set back, so handles from before the reset stay invalid.
    // A store in memory loses its contents with its connection.
    s.handles.clear();
}

LONG regGetKeySecurityText(HKEY hKey, std::string& text) {
    text.clear();
    State& s = state();
    std::lock_guard lock(s.mutex);
    Handle h;
    if (!lookup(s, hKey, h))
        return ERROR_INVALID_HANDLE;
    if (!(h.access & kReadControl))
        return ERROR_ACCESS_DENIED;
    LONG err = ERROR_SUCCESS;
    Db* d = db(s, h.hive, err);
    if (!d)
        return err;
    LONG rc = getSd(*d, h.id, text);
    // missingKey asks again so that a stale cached path is also dropped, here and in the other
    // processes.
    return rc == ERROR_KEY_DELETED ? missingKey(*d, h.id, ERROR_KEY_DELETED) : rc;
}

bool splitRegistryKey(const std::string& text, HKEY& hive, std::string& path) {
    Hive h;
    if (!detail::splitHivePath(text, h, path))
        return false;
    hive = h == Hive::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    return true;
}

} // namespace ionwright

namespace ionwright::detail {

namespace {

// Adds the key itself before its sub keys, so a reader of the list meets each parent before its
// children.
LONG dumpKey(Db& d, int64_t id, const std::string& path, size_t depth,
             std::vector<RegKeyDump>& out) {
    if (depth > kMaxDepth)
        return ERROR_REGISTRY_IO_FAILED;
    RegKeyDump k;
    k.path = path;
    {
        // All levels of the recursion share the same two cached statements. Each is read to its
        // end and given back before the first recursive call, which would otherwise reset a cursor
        // still in use.
        Stmt st = d.get(kValues);
        if (!st)
            return ERROR_REGISTRY_IO_FAILED;
        st.bind(1, id);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            size_t n = 0;
            const void* p = st.blob(2, n);
            k.values.push_back({st.text(0), DWORD(st.i64(1)),
                                n ? std::string(static_cast<const char*>(p), n) : std::string()});
        }
        if (rc != SQLITE_DONE)
            return sqlError(rc);
    }
    out.push_back(std::move(k));
    std::vector<std::pair<int64_t, std::string>> children;
    {
        Stmt st = d.get(kChildren);
        if (!st)
            return ERROR_REGISTRY_IO_FAILED;
        st.bind(1, id);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW)
            children.emplace_back(st.i64(0), st.text(1));
        if (rc != SQLITE_DONE)
            return sqlError(rc);
    }
    for (const auto& [child, name] : children) {
        // The root has an empty path, and its children get no leading backslash: "Software" first,
        // then "Software\x".
        LONG rc = dumpKey(d, child, path.empty() ? name : path + "\\" + name, depth + 1, out);
        if (rc)
            return rc;
    }
    return ERROR_SUCCESS;
}

// Runs inside the transaction of regApply, which is why the path cache is left out. deleted is set
// when keys were removed and is otherwise left alone, so it adds up over a batch.
LONG applyOne(Db& d, const RegChange& c, bool& deleted) {
    std::vector<std::string> parts;
    if (!splitPath(c.path.c_str(), parts))
        return ERROR_INVALID_PARAMETER;
    int64_t id;
    size_t found;
    LONG rc = resolve(d, kRoot, parts, false, id, found);
    if (rc)
        return rc;
    switch (c.kind) {
    case RegChange::CreateKey:
        return createRest(d, parts, found, id, nullptr, nullptr);
    case RegChange::SetValue:
        if (c.name.size() > kMaxValueName)
            return ERROR_INVALID_PARAMETER;
        if ((rc = createRest(d, parts, found, id, nullptr, nullptr)))
            return rc;
        return upsertValue(d, id, c.name, c.type, c.data);
    case RegChange::DeleteTree: {
        // Deleting what is not there counts as done, so the same changes can be applied twice.
        if (found < parts.size())
            return ERROR_SUCCESS;
        if (id == kRoot)
            return ERROR_ACCESS_DENIED;
        int64_t parent;
        if ((rc = parentOf(d, id, parent)) || (rc = deleteTree(d, id, false)))
            return rc;
        deleted = true;
        return touch(d, parent);
    }
    case RegChange::DeleteValue: {
        if (found < parts.size())
            return ERROR_SUCCESS;
        Stmt st = d.get(kDelValue);
        if (!st)
            return ERROR_REGISTRY_IO_FAILED;
        std::string lname = fold(c.name);
        st.bind(1, id);
        st.bindText(2, lname);
        if ((rc = stepDone(st)))
            return rc;
        // The key's time moves only if a value was really removed.
        return sqlite3_changes(d.db) ? touch(d, id) : ERROR_SUCCESS;
    }
    }
    return ERROR_INVALID_PARAMETER;
}

} // namespace

LONG regDumpTree(Hive hive, const std::string& path, std::vector<RegKeyDump>& out) {
    out.clear();
    State& s = state();
    std::lock_guard lock(s.mutex);
    LONG err = ERROR_SUCCESS;
    Db* d = db(s, hive, err);
    if (!d)
        return err;
    std::vector<std::string> parts;
    if (!splitPath(path.c_str(), parts))
        return ERROR_INVALID_PARAMETER;
    // Keeps the whole walk on one state of the database, even while other processes write.
    Txn t(*d);
    LONG rc = t.begin(false);
    if (rc)
        return rc;
    int64_t id;
    size_t found;
    std::vector<std::string> names;
    if ((rc = resolve(*d, kRoot, parts, false, id, found, &names)))
        return rc;
    if (found < parts.size())
        return ERROR_FILE_NOT_FOUND;
    // Joins the names as stored, so a request for "software\X" can give paths that begin with
    // "Software\x".
    std::string stored;
    for (const auto& n : names)
        stored += (stored.empty() ? "" : "\\") + n;
    if ((rc = dumpKey(*d, id, stored, 0, out))) {
        out.clear();
        return rc;
    }
    return t.commit();
}

// failed receives 0 when a hive cannot be opened or locked, the index of the change that failed,
// or changes.size() when a commit failed. It is not written on success.
LONG regApply(const std::vector<RegChange>& changes, size_t* failed) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Only hives named by some change are opened and locked, so a batch for one hive does not wait
    // for writers of the other.
    bool used[2] = {false, false};
    for (const auto& c : changes)
        used[int(c.hive)] = true;
    Db* dbs[2] = {nullptr, nullptr};
    std::unique_ptr<Txn> txns[2];
    // Always machine before user, so two importers cannot wait on each other.
    for (int h = 0; h < 2; ++h) {
        if (!used[h])
            continue;
        LONG err = ERROR_SUCCESS;
        dbs[h] = db(s, Hive(h), err);
        if (!dbs[h]) {
            if (failed)
                *failed = 0;
            return err;
        }
        txns[h] = std::make_unique<Txn>(*dbs[h]);
        if (LONG rc = txns[h]->begin(true)) {
            if (failed)
                *failed = 0;
            return rc;
        }
    }
    bool deleted[2] = {false, false};
    for (size_t i = 0; i < changes.size(); ++i) {
        int h = int(changes[i].hive);
        // Returning from here destroys the open transactions, which rolls back the changes already
        // applied in both hives.
        if (LONG rc = applyOne(*dbs[h], changes[i], deleted[h])) {
            if (failed)
                *failed = i;
            return rc;
        }
    }
    for (int h = 0; h < 2; ++h) {
        if (!txns[h])
            continue;
        if (LONG rc = txns[h]->commit()) {
            if (failed)
                *failed = changes.size();
            return rc;
        }
        // Done only after this hive's commit, for the reason given at keysDeleted.
        if (deleted[h])
            dbs[h]->keysDeleted();
    }
    return ERROR_SUCCESS;
}

// "HKLM\Software\x" gives the machine hive and "Software\x"; a hive name alone gives an empty
// path. Case does not matter in the hive name. On failure hive and path are left unchanged.
bool splitHivePath(const std::string& text, Hive& hive, std::string& path) {
    size_t slash = text.find('\\');
    std::string head = text.substr(0, slash);
    if (strcasecmp(head.c_str(), "HKLM") == 0 ||
        strcasecmp(head.c_str(), "HKEY_LOCAL_MACHINE") == 0)
        hive = Hive::Machine;
    else if (strcasecmp(head.c_str(), "HKCU") == 0 ||
             strcasecmp(head.c_str(), "HKEY_CURRENT_USER") == 0)
        hive = Hive::User;
    else
        return false;
    path = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    return true;
}

const char* hiveName(Hive hive) {
    return hive == Hive::Machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

} // namespace ionwright::detail
