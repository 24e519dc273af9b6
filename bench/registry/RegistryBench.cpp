// CRegControl's reads and writes against the floor: one prepared SQLite statement doing the
// same read or write on an equivalent table, in a database set up as the store's (WAL,
// synchronous=FULL). Read the results as ratios.
#include <ionwright/instrument/RegControl.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Assigned once by main before any benchmark runs. Floor builds its file name from it, so no Floor
// may be constructed earlier.
std::string g_dir;

// One connection with both statements prepared in the constructor, so a timed call pays for bind,
// step and reset but not for opening the file or parsing SQL.
class Floor {
public:
    Floor() {
        std::string path = g_dir + "/floor.db";
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Waits up to 15 seconds for a lock held by another connection, where SQLite would
        // otherwise return SQLITE_BUSY at once.
        sqlite3_busy_timeout(db_, 15000);
        // Must run before the two prepares, which fail if the settings table does not exist. IF
        // NOT EXISTS lets a later Floor reopen the same file, since the benchmark library may call
        // a benchmark function several times.
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE IF NOT EXISTS settings(path TEXT NOT NULL, name TEXT NOT NULL,"
                     " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(path, name))"
                     " WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db_, "SELECT type, data FROM settings WHERE path = ?1 AND name = ?2", -1,
                           SQLITE_PREPARE_PERSISTENT, &read_, nullptr);
        // The type is fixed at 1 on insert; a conflict replaces only the data.
        sqlite3_prepare_v3(db_,
                           "INSERT INTO settings(path, name, type, data) VALUES(?1, ?2, 1, ?3) "
                           "ON CONFLICT(path, name) DO UPDATE SET data = excluded.data",
                           -1, SQLITE_PREPARE_PERSISTENT, &write_, nullptr);
    }
    ~Floor() {
        // Statements go before the connection: sqlite3_close refuses to close while any of them is
        // unfinalized.
        sqlite3_finalize(read_);
        sqlite3_finalize(write_);
        sqlite3_close(db_);
    }
    // Copies the value into the caller's buffer, as a registry read does.
    bool read(const char* path, const char* name, char* buf, size_t size) {
        // SQLITE_STATIC makes no copy, so the strings must stay valid through the step. Bindings
        // survive a reset, but both are replaced on every call.
        sqlite3_bind_text(read_, 1, path, -1, SQLITE_STATIC);
        sqlite3_bind_text(read_, 2, name, -1, SQLITE_STATIC);
        bool ok = false;
        if (sqlite3_step(read_) == SQLITE_ROW) {
            // The size includes the terminator that write stores. A value larger than the buffer
            // leaves it untouched and returns false, as a missing row does.
            size_t n = size_t(sqlite3_column_bytes(read_, 1));
            if (n <= size) {
                std::memcpy(buf, sqlite3_column_blob(read_, 1), n);
                ok = true;
            }
        }
        // Reset comes after the copy because it invalidates the blob pointer; it also ends the
        // read transaction.
        sqlite3_reset(read_);
        return ok;
    }
    bool write(const char* path, const char* name, const char* text) {
        sqlite3_bind_text(write_, 1, path, -1, SQLITE_STATIC);
        sqlite3_bind_text(write_, 2, name, -1, SQLITE_STATIC);
        // The extra byte stores the terminating zero, so read hands back a C string: the 41
        // characters of kValue take 42 bytes.
        sqlite3_bind_blob(write_, 3, text, int(std::strlen(text) + 1), SQLITE_STATIC);
        bool ok = sqlite3_step(write_) == SQLITE_DONE;
        sqlite3_reset(write_);
        return ok;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
    sqlite3_stmt* write_ = nullptr;
};

const char* const kValue = "c:\\orbanta\\default.pro\\acqudb\\default.exp";

void BM_GetProfileString(benchmark::State& state) {
    CRegControl rc;
    rc.SetProfileString("Tune", "Experiment", kValue);
    for (auto _ : state) {
        CString v = rc.GetProfileString("Tune", "Experiment", "none");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_GetProfileString)->Name("Read/ours");

void BM_FloorRead(benchmark::State& state) {
    Floor f;
    f.write("software\\instruments\\tune", "experiment", kValue);
    char buf[261];
    for (auto _ : state) {
        bool ok = f.read("software\\instruments\\tune", "experiment", buf, 260);
        // Builds a CString so that this side also pays for the string GetProfileString returns.
        CString v(ok ? buf : "none");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_FloorRead)->Name("Read/sqlite-floor");

// Each write stores a different value: SQLite skips a write that changes nothing.
void BM_SetProfileString(benchmark::State& state) {
    CRegControl rc;
    int n = 0;
    for (auto _ : state) {
        std::string v = kValue + std::to_string(++n);
        benchmark::DoNotOptimize(rc.SetProfileString("Tune", "Experiment", v.c_str()));
    }
}
// Wall-clock time counts the wait for the disk, which CPU time would miss.
BENCHMARK(BM_SetProfileString)->Name("Write/ours")->UseRealTime();

void BM_FloorWrite(benchmark::State& state) {
    Floor f;
    int n = 0;
    for (auto _ : state) {
        std::string v = kValue + std::to_string(++n);
        benchmark::DoNotOptimize(f.write("software\\instruments\\tune", "experiment", v.c_str()));
    }
}
BENCHMARK(BM_FloorWrite)->Name("Write/sqlite-floor")->UseRealTime();

} // namespace

// Replaces BENCHMARK_MAIN because the directory and the environment variable must exist before the
// first benchmark.
int main(int argc, char** argv) {
    // A writable array, since mkdtemp overwrites the six X's in place.
    char tmpl[] = "/tmp/ionwright-bench-XXXXXX";
    if (!::mkdtemp(tmpl))
        return 1;
    g_dir = tmpl;
    ::setenv("IONWRIGHT_REGISTRY_DIR", (g_dir + "/registry").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dir);
    return 0;
}
