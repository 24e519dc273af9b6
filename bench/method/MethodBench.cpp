// Reading and saving a whole method through the experiment, against the parameter file's floor
// on the same bytes: a getline loop over the file for reading, one fwrite for saving, and the
// parameter file itself opening and looking up every entry in cache mode.
#include <ionwright/extensions/RioOptimiseExtension.h>
#include <ionwright/extensions/TimedEventsExtension.h>
#include <ionwright/method/BasicAcquisitionExperiment.h>
#include <ionwright/paramfile/ParameterFile.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Derives from the function class to reach its channel table directly and fill it to the limit.
class FullFunction : public CAcquisitionFunction {
public:
    using CAcquisitionFunction::CAcquisitionFunction;
    // The setter stops at 31 channels; a full table is what a big method holds.
    void fillChannels() {
        m_nNumChannels = kMaxChannels;
        // Each channel gets its own masses, so the saved lines differ. Channel 2, for example,
        // gets 134.2468 and 57.0, and the flag alternates between 0 and 1.
        for (unsigned c = 0; c < kMaxChannels; ++c) {
            m_SirMasses[c].m_flMass = 100.0 + 17.1234 * c;
            m_SirMasses[c].m_flDaughterMass = 50.0 + 3.5 * c;
            m_SirMasses[c].m_flDwellTime = 0.02;
            m_SirMasses[c].m_flDelayTime = 0.005;
            m_SirMasses[c].m_bChannelFlag = uint8_t(c & 1);
        }
    }
};

std::string folder() {
    // The folder is made on the first call and its name kept, so that every path in this run
    // points to the same place. If mkdtemp fails, the files go straight into /tmp.
    static std::string dir = [] {
        char pattern[] = "/tmp/iw-bench-method-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

std::string methodPath(int functions) {
    return folder() + "/method" + std::to_string(functions) + ".exp";
}

// Builds (once) and saves a method of the given size.
CBasicAcquisitionExperiment& method(int functions) {
    static std::map<int, std::unique_ptr<CBasicAcquisitionExperiment>> made;
    // The map creates an empty slot for a new size. Google Benchmark may call a benchmark function
    // several times to settle on an iteration count, and only the first call for a size pays for
    // building.
    auto& slot = made[functions];
    if (!slot) {
        slot = std::make_unique<CBasicAcquisitionExperiment>();
        slot->Init();
        slot->SetDefaultTimedEventsExtenstion();
        for (int i = 0; i < functions; ++i) {
            auto* f = new FullFunction(slot->GetParamFile(), true);
            // Cycles through the types 1 to 36: function index 35 gets 36, and index 36 starts
            // again at 1.
            f->SetFunctionType(FunctionType(1 + i % 36)); // types with a text of their own
            // Windows of length 5.0 that start 0.05 apart, so neighbours overlap. Index 100 runs
            // from 5.0 to 10.0.
            f->SetStartTime(i * 0.05);
            f->SetEndTime(i * 0.05 + 5.0);
            f->fillChannels();
            // Every eighth function carries an extension, which makes 32 of them in a method of
            // 256.
            if (i % 8 == 0)
                f->SetFunctionExtension(CountedPointer<CFunctionExtension>(
                    new CRioOptimiseExtension("CONE", 10, 60, 5, 2, false)));
            slot->AddFunction(f, 1);
        }
        CString path(methodPath(functions));
        // The read benchmarks and the byte counts depend on this file, so there is no point in
        // going on without it.
        if (slot->Save(path) != 1)
            std::abort();
    }
    return *slot;
}

std::string fileBytes(int functions) {
    // Called for its side effect: it makes sure that the file exists before it is read.
    method(functions);
    std::ifstream in(methodPath(functions), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ReadMethod(benchmark::State& state) {
    const int n = int(state.range(0));
    // Builds and saves the method ahead of the loop, so that only reading is timed.
    method(n);
    CString path(methodPath(n));
    for (auto _ : state) {
        // A new experiment each time: the parameter file's cache is loaded from the file.
        CBasicAcquisitionExperiment e;
        // The function count is checked too, so a read that reports success but comes back short
        // counts as failed.
        if (e.Read(path) != 1 || e.GetFunctionCount() != n)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(e.GetFunction(unsigned(n)));
    }
    // The size of the saved file is the common measure for all read and save benchmarks here,
    // which makes their byte rates comparable. It is worked out after the loop and so costs no
    // measured time.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes(n).size()));
}

// The floor: every line of the same file through getline.
void ReadFloorGetline(benchmark::State& state) {
    const int n = int(state.range(0));
    method(n);
    const std::string path = methodPath(n);
    for (auto _ : state) {
        // Opened inside the loop, because the reading that this is compared with opens its file
        // each time as well.
        std::ifstream in(path);
        std::string line;
        size_t lines = 0;
        while (std::getline(in, line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes(n).size()));
}

struct Entry {
    std::string section, name;
};

// Lists what to look up by splitting the saved file. A line without a comma is a heading and
// applies to the entries below it; a line with one is an entry whose name ends at the first comma.
std::vector<Entry> entriesOf(int n) {
    std::vector<Entry> entries;
    std::istringstream in(fileBytes(n));
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        size_t comma = line.find(',');
        if (comma == std::string::npos) {
            section = line;
            continue;
        }
        entries.push_back(
            {section.rfind("FUNCTION", 0) == 0 ? section : "", line.substr(0, comma)});
    }
    return entries;
}

// The parameter file alone: open in cache mode and look up every entry of the same file.
void ReadFloorParameterFile(benchmark::State& state) {
    const int n = int(state.range(0));
    method(n);
    const std::vector<Entry> entries = entriesOf(n);
    // The strings are converted before the loop, so the lookups are timed without the cost of
    // building their arguments.
    std::vector<CString> names, sections;
    for (const Entry& e : entries) {
        names.emplace_back(e.name);
        sections.emplace_back(e.section);
    }
    CString path(methodPath(n));
    for (auto _ : state) {
        // A fresh object for each iteration, so the time includes loading the cache and not just
        // searching it.
        CParameterFile file(true);
        file.Open(path);
        CString value;
        for (size_t i = 0; i < names.size(); ++i)
            file.FindAndReadEntry(names[i], value, sections[i], "");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes(n).size()));
}

void SaveMethod(benchmark::State& state) {
    const int n = int(state.range(0));
    CBasicAcquisitionExperiment& e = method(n);
    // A separate target, so the file that the read benchmarks use is left alone.
    CString path(folder() + "/save" + std::to_string(n) + ".exp");
    for (auto _ : state)
        if (e.Save(path) != 1)
            state.SkipWithError("save failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes(n).size()));
}

// The parameter file alone: the same lines, as texts, through its output operations.
void SaveFloorParameterFile(benchmark::State& state) {
    const int n = int(state.range(0));
    struct Line {
        CString name, value;
        bool heading, empty;
    };
    std::vector<Line> lines;
    std::istringstream in(fileBytes(n));
    std::string line;
    while (std::getline(in, line)) {
        size_t comma = line.find(',');
        // The empty test has to come first: an empty line has no comma either and would otherwise
        // be taken for a heading.
        if (line.empty())
            lines.push_back({CString(), CString(), false, true});
        else if (comma == std::string::npos)
            lines.push_back({CString(line), CString(), true, false});
        else
            lines.push_back(
                {CString(line.substr(0, comma)), CString(line.substr(comma + 1)), false, false});
    }
    CString path(folder() + "/paramfile" + std::to_string(n) + ".exp");
    for (auto _ : state) {
        CParameterFile file(true);
        file.New(path);
        for (const Line& l : lines) {
            if (l.empty)
                file.OutputLine(1);
            else if (l.heading)
                file.OutputHeading(l.name);
            else
                file.OutputParameter(l.name, l.value);
        }
        // Closing is part of the timed work, and its result shows whether the file was written.
        if (!file.Close(true))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes(n).size()));
}

// The floor: the same bytes in one fwrite to a new file, renamed over the target.
void SaveFloorFwrite(benchmark::State& state) {
    const int n = int(state.range(0));
    // Read once before the loop, so that only writing is timed.
    const std::string bytes = fileBytes(n);
    const std::string path = folder() + "/fwrite" + std::to_string(n) + ".exp";
    for (auto _ : state) {
        std::string temp = path + ".tmp";
        FILE* f = std::fopen(temp.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // fsync reaches only data that the kernel already has. The stdio buffer must therefore be
        // flushed first, or its tail would miss the sync.
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        // Renaming replaces the target in one step. As the data was synced before, the target's
        // name never points to a half-written file.
        std::rename(temp.c_str(), path.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(ReadMethod)
    ->Name("Read/ours")
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFloorParameterFile)
    ->Name("Read/paramfile-floor")
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFloorGetline)
    ->Name("Read/getline-floor")
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
// The sizes are the same as for reading, so both directions work on the same methods.
BENCHMARK(SaveMethod)
    ->Name("Save/ours")
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFloorParameterFile)
    ->Name("Save/paramfile-floor")
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFloorFwrite)
    ->Name("Save/fwrite-floor")
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
