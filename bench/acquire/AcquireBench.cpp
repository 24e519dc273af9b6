// Scans per second through CAcquisitionExperiment::StoreScan: with a writer that discards (the
// library's own cost per scan), against a memcpy of the scan record and its data (the floor),
// and with our raw data file writer.
#include <ionwright/method/AcquisitionSimulator.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Stands in for a real writer so that the timed loop pays for no file output. It overrides the
// StoreScan overload that takes the separate arrays.
class DiscardingWriter : public CGenDataFile {
public:
    int StoreScan(int, COptScanStats&, SScanFlags&, UINT, double, double, double, const void* m,
                  const void*, const void*, const void*, int n, int, int) override {
        // Marking the pointer and the count as used keeps the compiler from dropping the work that
        // produced them.
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(n);
        return 0;
    }
};

// The four arrays hold one element per point and must keep equal lengths, because publish and the
// memcpy floor take the count from masses alone. The flags are four bytes whatever the size.
struct Scan {
    std::vector<double> masses, alt;
    std::vector<float> intensities, extra;
    std::vector<uint8_t> flags = std::vector<uint8_t>(4, 1);
    AcqScanRecord record{};
};

Scan makeScan(int points) {
    Scan s;
    // For 100 points the masses run from 100 to 199, the alternative masses lie 0.0005 above them
    // and the intensities run from 0 to 99.
    for (int i = 0; i < points; ++i) {
        s.masses.push_back(100.0 + i);
        s.alt.push_back(100.0005 + i);
        s.intensities.push_back(float(i));
        s.extra.push_back(0.5f);
    }
    s.record.dTime = 12.0;
    s.record.nFunction = 1;
    return s;
}

// Puts the scan where later StoreScan calls find it. The publisher is gone when this returns, so
// the loops that follow read what it left in the share.
void publish(const Scan& s) {
    const auto n = uint32_t(s.masses.size());
    // Each entry gives address, element size and count. The size must match the vector's type, 8
    // for double and 4 for float.
    const ionwright::AcqArray arrays[4] = {{s.masses.data(), 8, n},
                                           {s.intensities.data(), 4, n},
                                           {s.extra.data(), 4, n},
                                           {s.alt.data(), 8, n}};
    ionwright::AcquisitionPublisher p;
    // Without a published scan the timings would mean nothing, so a failure ends the whole
    // program.
    if (!p.PublishScan(s.record, int32_t(n), 100.0, 100.0 + n, arrays, s.flags))
        std::abort();
}

struct Fixture {
    Fixture() {
        std::string prefix = "iwbench_" + std::to_string(getpid());
        // The process id in the prefix gives two runs at the same time different names.
        setenv("IONWRIGHT_SHM_PREFIX", prefix.c_str(), 1);
        experiment.Init();
        experiment.AddFunction(
            new ionwright::SimulatedAcquisitionFunction(experiment.GetParamFile(), true), 1);
    }
    ~Fixture() { ionwright::removeAcquisitionShare(); }
    ionwright::SimulatedAcquisitionExperiment experiment;
};

Fixture& fixture() {
    // Built on the first call and kept until the program exits, so the benchmarks share one
    // experiment.
    static Fixture f;
    return f;
}

void BM_StoreScanDiscarding(benchmark::State& state) {
    Scan s = makeScan(int(state.range(0)));
    publish(s);
    DiscardingWriter writer;
    for (auto _ : state)
        fixture().experiment.StoreScan(&writer);
    state.SetItemsProcessed(state.iterations());
}

void BM_MemcpyFloor(benchmark::State& state) {
    Scan s = makeScan(int(state.range(0)));
    const size_t n = s.masses.size();
    // A point takes 24 bytes: 8 + 4 + 4 + 8 for its four values. With 1000 points that is 24000
    // bytes, plus the record and the 4 flag bytes.
    std::vector<unsigned char> to(sizeof s.record + n * 24 + s.flags.size());
    for (auto _ : state) {
        unsigned char* p = to.data();
        std::memcpy(p, &s.record, sizeof s.record);
        p += sizeof s.record;
        std::memcpy(p, s.masses.data(), n * 8);
        p += n * 8;
        std::memcpy(p, s.intensities.data(), n * 4);
        p += n * 4;
        std::memcpy(p, s.extra.data(), n * 4);
        p += n * 4;
        std::memcpy(p, s.alt.data(), n * 8);
        p += n * 8;
        std::memcpy(p, s.flags.data(), s.flags.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as read, so that the copies are really carried
        // out in each iteration.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StoreScanToFile(benchmark::State& state) {
    Scan s = makeScan(int(state.range(0)));
    publish(s);
    auto dir =
        std::filesystem::temp_directory_path() / ("iwbench_" + std::to_string(getpid()) + ".raw");
    CGenDataFile writer;
    // Opened once before the loop, so the time covers storing scans and not creating or closing
    // the file.
    if (writer.Open(dir.c_str(), true) != 0) {
        state.SkipWithError(writer.GetLastErrorText().c_str());
        return;
    }
    for (auto _ : state)
        fixture().experiment.StoreScan(&writer);
    state.SetItemsProcessed(state.iterations());
    // Close comes before the removal, so the writer is finished with its files when they are
    // deleted.
    writer.Close();
    std::filesystem::remove_all(dir);
}

// The share's own copy of the scan, which every StoreScan takes first: the part of the cost
// that belongs to the acquisition interface share rather than to the experiment.
void BM_ShareCopy(benchmark::State& state) {
    Scan s = makeScan(int(state.range(0)));
    publish(s);
    for (auto _ : state) {
        // Constructing the object is the work being timed. It goes out of scope at the end of each
        // iteration, so the next one starts afresh.
        CAcquisitionInterfaceShare share;
        benchmark::DoNotOptimize(CAcquisitionInterfaceShare::GetScanRecord());
    }
    state.SetItemsProcessed(state.iterations());
}

// Three sizes a factor of ten apart separate the fixed cost of a call from the part that grows
// with the points.
BENCHMARK(BM_StoreScanDiscarding)->Name("StoreScan/ours")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MemcpyFloor)->Name("StoreScan/memcpy-floor")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_StoreScanToFile)->Name("StoreScanToFile/ours")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ShareCopy)->Name("ShareCopy/ours")->Arg(100)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
