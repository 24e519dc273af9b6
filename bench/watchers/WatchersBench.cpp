// DataWatcherList::Notify against the floor: a loop over a vector of std::function.
#include <ionwright/services/DataWatcherList.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

struct AcqDataEvent {
    int scan;
};

// Kept tiny so that the dispatch dominates the timing. The increment gives each call a visible
// effect, and the pointers are marked as used so they are still passed.
static void watcher(AcqDataEvent* e, float* a, float* b) {
    e->scan += 1;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
}

static void BM_DataWatcherListNotify(benchmark::State& state) {
    DataWatcherList list;
    for (int i = 0; i < state.range(0); ++i)
        list.AddWatcher(&watcher);
    AcqDataEvent event{0};
    float a[4] = {}, b[4] = {};
    for (auto _ : state) {
        list.Notify(&event, a, b);
        benchmark::ClobberMemory();
    }
    // Uses the final count, so the increments cannot be discarded as dead.
    benchmark::DoNotOptimize(event.scan);
}
BENCHMARK(BM_DataWatcherListNotify)->Name("Notify/ours")->Arg(1)->Arg(4)->Arg(16);

static void BM_FunctionVectorLoop(benchmark::State& state) {
    // Holds the same plain function pointer as the other benchmark, here called through
    // std::function's indirection. With an argument of 4, one pass makes four calls.
    std::vector<std::function<void(AcqDataEvent*, float*, float*)>> list;
    for (int i = 0; i < state.range(0); ++i)
        list.emplace_back(&watcher);
    AcqDataEvent event{0};
    float a[4] = {}, b[4] = {};
    for (auto _ : state) {
        for (auto& f : list)
            f(&event, a, b);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(event.scan);
}
BENCHMARK(BM_FunctionVectorLoop)->Name("Notify/function-loop-floor")->Arg(1)->Arg(4)->Arg(16);

BENCHMARK_MAIN();
