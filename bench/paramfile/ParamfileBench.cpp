// Parameter file speed against its peers, on a method-sized file: a general section and 1024
// function sections of 300 entries each (about 300 000 lines).
//   reading: cache-mode open plus a lookup of every entry, against inih parsing the same
//            entries written as an INI file, against a bare getline loop (the floor);
//   writing: the output operations and Close(true), against one fwrite of the same bytes
//            (with and without an fsync, since Close(true) syncs).
#include <ionwright/ionwright.h>

#include <benchmark/benchmark.h>
#include <ini.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Keeps the value in its own type next to its name, so that writing goes through the typed output
// operations and includes formatting the number.
struct Entry {
    int kind; // 0 text, 1 int, 2 double (four decimals), 3 two numbers
    CString section;
    CString name;
    CString text;
    int i = 0;
    double d = 0, d2 = 0;
};

// Filled once by generate and only read by the benchmarks. text, ini and entries describe the same
// content and must grow together.
struct Data {
    std::filesystem::path dir;
    std::string text; // the parameter file
    std::string ini;  // the same entries as INI
    std::vector<Entry> entries;
    // The first section starts at 0, FUNCTION 1 at 120 and FUNCTION 2 at 420.
    std::vector<int> headingBefore; // index of the entry that starts each section
    CString path, iniPath, outPath, floorPath;
};

Data& data() {
    static Data d;
    return d;
}

// Appends one entry to the parameter text, the INI text and the list in a single step, which keeps
// the three in agreement. The seed makes the value repeatable. In function 1, where seeds start at
// 301, the first four entries hold "Value 10", 202, 43.2857 and the pair 152 and 1152.25.
void addEntry(Data& d, const CString& section, const std::string& name, int kind, int seed) {
    Entry e;
    e.kind = kind;
    e.section = section;
    e.name = name.c_str();
    std::string value;
    switch (kind) {
    case 0:
        e.text = ("Value " + std::to_string(seed % 97)).c_str();
        value = e.text.str();
        break;
    case 1:
        e.i = seed % 5000 - 100;
        value = std::to_string(e.i);
        break;
    case 2:
        e.d = (seed % 100000) / 7.0;
        // The text has four decimals while the entry keeps the full double. The output operation
        // must round in the same way, which main checks before anything is timed.
        value = ionwright::formatFixed(e.d, 4);
        break;
    default:
        e.d = (seed % 2000) * 0.5;
        // Both numbers are multiples of a quarter, which a double holds exactly, so their decimal
        // texts stay short.
        e.d2 = e.d + 1000.25;
        value = ionwright::formatGeneral(e.d) + "," + ionwright::formatGeneral(e.d2);
    }
    d.text += name + "," + value + "\n";
    d.ini += name + "=" + value + "\n";
    d.entries.push_back(std::move(e));
}

// Must run once, before any benchmark: it appends to the shared data, so a second call would
// double the content.
void generate() {
    Data& d = data();
    const char* home = std::getenv("IONWRIGHT_HOME");
    d.dir = std::filesystem::path(home && *home ? home : ".") / "paramfile-bench";
    std::filesystem::create_directories(d.dir);
    auto section = [&](const std::string& heading) {
        d.text += heading + "\n";
        d.ini += "[" + heading + "]\n";
        // Taken before the section's entries are added, so the current size is the index of its
        // first entry.
        d.headingBefore.push_back(int(d.entries.size()));
    };
    section("GENERAL INFORMATION");
    for (int k = 0; k < 120; ++k)
        addEntry(d, "GENERAL INFORMATION", "General Key " + std::to_string(k), k % 4, k);
    // 1024 functions of 300 entries and the 120 general ones make 307320 entries. With the 1025
    // headings that is 308345 lines.
    for (int f = 1; f <= 1024; ++f) {
        const std::string heading = "FUNCTION " + std::to_string(f);
        section(heading);
        for (int k = 0; k < 300; ++k)
            addEntry(d, heading.c_str(), "Function Parameter " + std::to_string(k), k % 4,
                     f * 301 + k);
    }
    d.path = (d.dir / "method.exp").string().c_str();
    d.iniPath = (d.dir / "method.ini").string().c_str();
    d.outPath = (d.dir / "written.exp").string().c_str();
    d.floorPath = (d.dir / "floor.exp").string().c_str();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(d.path.GetString(), std::ios::binary) << d.text;
    std::ofstream(d.iniPath.GetString(), std::ios::binary) << d.ini;
}

// Replays the entries through the output operations. Only one heading is compared per entry, so
// each section needs at least one entry; an empty one would make all later headings fail to match.
void writeThroughOutputs(CParameterFile& f) {
    const Data& d = data();
    size_t next = 0;
    for (size_t i = 0; i < d.entries.size(); ++i) {
        const Entry& e = d.entries[i];
        if (next < d.headingBefore.size() && int(i) == d.headingBefore[next]) {
            f.OutputHeading(e.section);
            ++next;
        }
        // The argument types choose the OutputParameter overload. Passing an int as a double here
        // would change the text that is written.
        switch (e.kind) {
        case 0:
            f.OutputParameter(e.name, e.text);
            break;
        case 1:
            f.OutputParameter(e.name, e.i);
            break;
        case 2:
            f.OutputParameter(e.name, e.d);
            break;
        default:
            f.OutputParameter(e.name, e.d, e.d2);
        }
    }
}

void BM_CacheOpenAndLookups(benchmark::State& state) {
    Data& d = data();
    CString value;
    size_t found = 0;
    for (auto _ : state) {
        CParameterFile f(true);
        f.Open(d.path);
        for (const Entry& e : d.entries)
            found += f.FindAndReadEntry(e.name, value, e.section, "");
        f.Close();
        benchmark::DoNotOptimize(value);
    }
    if (found != d.entries.size() * state.iterations())
        state.SkipWithError("lookups failed");
    state.SetItemsProcessed(int64_t(d.entries.size()) * state.iterations());
}

// Called by inih for each name and value pair. It looks at the first character of all three
// strings, so that the parse has a visible result.
int iniHandler(void* user, const char* section, const char* name, const char* value) {
    auto* n = static_cast<size_t*>(user);
    *n += size_t(section[0] != 0) + size_t(name[0] != 0) + size_t(value[0] != 0);
    // inih takes a zero as an error, so the handler must return something else.
    return 1;
}

void BM_InihParse(benchmark::State& state) {
    Data& d = data();
    size_t n = 0;
    for (auto _ : state) {
        if (ini_parse(d.iniPath.GetString(), iniHandler, &n) != 0)
            state.SkipWithError("inih failed");
        benchmark::DoNotOptimize(n);
    }
    // Uses the entry count from the generated data and not a count from the handler, so the rate
    // has the same base as the cache-mode benchmark.
    state.SetItemsProcessed(int64_t(d.entries.size()) * state.iterations());
}

void BM_GetlineFloor(benchmark::State& state) {
    Data& d = data();
    size_t lines = 0;
    for (auto _ : state) {
        std::ifstream in(d.path.GetString());
        std::string line;
        while (std::getline(in, line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    // The loop also reads the headings, but the rate is given per entry to match the other read
    // benchmarks.
    state.SetItemsProcessed(int64_t(d.entries.size()) * state.iterations());
}

void BM_WriteOutputOperations(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        CParameterFile f;
        f.New(d.outPath);
        writeThroughOutputs(f);
        // Close is inside the loop because its write and sync belong to the cost that the fsync
        // floor is compared with.
        if (!f.Close(true))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(d.text.size()) * state.iterations());
}

// The shared body of the two floors. Without the sync, fclose only hands the bytes to the kernel
// and does not wait for the disk.
void fwriteFloor(benchmark::State& state, bool sync) {
    Data& d = data();
    for (auto _ : state) {
        FILE* f = std::fopen(d.floorPath.GetString(), "wb");
        std::fwrite(d.text.data(), 1, d.text.size(), f);
        if (sync) {
            // Empties the stdio buffer into the kernel first, as fsync knows nothing of bytes
            // still held in the process.
            std::fflush(f);
            ::fsync(::fileno(f));
        }
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(d.text.size()) * state.iterations());
}
void BM_FwriteFloor(benchmark::State& state) {
    fwriteFloor(state, false);
}
void BM_FwriteFsyncFloor(benchmark::State& state) {
    fwriteFloor(state, true);
}

// Keeps each run's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the mean stands for the benchmark.
        for (const Run& r : runs) {
            // A failed run leaves no time behind, so the ratios that need it are left out.
            if (r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean")
                continue;
            // The run name carries no aggregate suffix, so the mean, reported after the single
            // repetitions, overwrites their times under the same key. The times are in each
            // benchmark's own unit, so two of them may be divided only if their units agree.
            times[r.run_name.str()] = r.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    generate();
    {
        // The output operations must write exactly the generated file.
        CParameterFile f;
        // Runs before the timing, because speeds for a file with different content could not be
        // compared.
        f.New(data().outPath);
        writeThroughOutputs(f);
        // The file must be closed before it is read back for the comparison.
        f.Close(true);
        std::ifstream in(data().outPath.GetString(), std::ios::binary);
        std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (back != data().text) {
            std::cerr << "the output operations do not reproduce the generated file\n";
            return 1;
        }
    }
    std::cout << "file: " << data().entries.size() << " entries, " << data().text.size()
              << " bytes\n";
    const auto ms = benchmark::kMillisecond;
    // The ratios look the times up by these names. An Arg or UseRealTime added here would extend
    // the run name, and the ratio would then be missing without any message.
    benchmark::RegisterBenchmark("Read/ours", BM_CacheOpenAndLookups)->Unit(ms);
    benchmark::RegisterBenchmark("Read/inih", BM_InihParse)->Unit(ms);
    benchmark::RegisterBenchmark("Read/getline-floor", BM_GetlineFloor)->Unit(ms);
    benchmark::RegisterBenchmark("Write/ours", BM_WriteOutputOperations)->Unit(ms);
    benchmark::RegisterBenchmark("Write/fwrite-floor", BM_FwriteFloor)->Unit(ms);
    benchmark::RegisterBenchmark("Write/fwrite-fsync-floor", BM_FwriteFsyncFloor)->Unit(ms);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    auto ratio = [&](const char* what, const char* a, const char* b, const char* goal) {
        // A benchmark may be missing because of a filter on the command line or an error. Testing
        // with count first also avoids adding an empty entry through the index operator, and the
        // last test avoids dividing by zero.
        if (!t.count(a) || !t.count(b) || t[b] <= 0)
            return;
        std::printf("%-52s %6.2f   %s\n", what, t[a] / t[b], goal);
    };
    std::printf("\nratios (time / time of the peer):\n");
    ratio("cache-mode open + every lookup / inih parse", "Read/ours", "Read/inih", "goal <= 1.0");
    ratio("cache-mode open + every lookup / getline floor", "Read/ours", "Read/getline-floor", "");
    ratio("inih parse / getline floor", "Read/inih", "Read/getline-floor", "");
    ratio("output operations + Close(true) / fwrite + fsync", "Write/ours",
          "Write/fwrite-fsync-floor", "goal <= 1.5");
    ratio("output operations + Close(true) / fwrite", "Write/ours", "Write/fwrite-floor", "");
    benchmark::Shutdown();
    // The generated files go last, when all benchmarks that read them are done.
    std::filesystem::remove_all(data().dir);
    return 0;
}
