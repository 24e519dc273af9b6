// One scan published and read back through the acquisition interface share, against a memcpy of
// the same bytes (record, two per-point arrays).
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The static object is constructed before main, so the prefix is set before any publisher exists.
// The process id keeps simultaneous runs apart, and the share is removed at exit.
struct Prefix {
    Prefix() {
        std::string p = "iwbench_" + std::to_string(getpid());
        setenv("IONWRIGHT_SHM_PREFIX", p.c_str(), 1);
        ionwright::shm::refreshPrefix();
    }
    ~Prefix() { ionwright::removeAcquisitionShare(); }
} prefix;

} // namespace

static void BM_SharePublishAndRead(benchmark::State& state) {
    const int points = int(state.range(0));
    ionwright::AcquisitionPublisher pub;
    // Without a working publisher the run is reported as an error and the timed loop is never
    // entered.
    if (!pub.ok()) {
        state.SkipWithError(pub.error().c_str());
        return;
    }
    // With an argument of 0 both vectors are empty and only the record carries data.
    std::vector<float> masses(points, 100.0f), counts(points, 5.0f);
    AcqScanRecord rec{};
    rec.nFunction = 1;
    // Each entry gives address, element size (4, a float) and count. They point into the vectors,
    // which must stay alive and unresized during the loop.
    ionwright::AcqArray arrays[] = {{masses.data(), 4, uint32_t(points)},
                                    {counts.data(), 4, uint32_t(points)}};
    for (auto _ : state) {
        rec.dTime += 1.0;
        pub.PublishScan(rec, points, 100, 1000, arrays, {});
        // Constructed anew on each pass, so its construction and destruction are part of the
        // measured cost.
        CAcquisitionInterfaceShare share;
        benchmark::DoNotOptimize(CAcquisitionInterfaceShare::GetEntryData(3));
        benchmark::ClobberMemory();
    }
    // The same byte count as the memcpy benchmark: 1000 points give 8000 bytes plus the record, so
    // the two throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(sizeof rec + 2 * sizeof(float) * size_t(points)));
}
BENCHMARK(BM_SharePublishAndRead)->Name("PublishAndRead/ours")->Arg(0)->Arg(1000)->Arg(100000);

static void BM_MemcpyScan(benchmark::State& state) {
    const int points = int(state.range(0));
    size_t bytes = sizeof(AcqScanRecord) + 2 * sizeof(float) * size_t(points);
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        // Makes the compiler assume the copied bytes are read, which keeps it from dropping the
        // memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyScan)->Name("PublishAndRead/memcpy-floor")->Arg(0)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
