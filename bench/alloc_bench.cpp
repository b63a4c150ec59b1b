// Heap allocations per frame of a running level 1, after the first second of each run (the
// counting allocator sees every malloc of the process). The target is none: a steady frame reuses
// what earlier frames allocated. FENDRIX_ALLOC_TRACE=N prints the call stacks of the first N
// allocations of counted frames, to find where they come from.
#include "bench/support/CountingAllocator.h"
#include "bench/support/RunningLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSettleFrames = 60; // the first second of a run is not counted

void BM_RunningLevelAllocations(benchmark::State& state) {
    bench::RunningLevel level;
    if (!level.ok()) {
        state.SkipWithError(level.error().c_str());
        return;
    }
    for (int i = 0; i < kSettleFrames; ++i)
        level.Frame();
    const char* trace = std::getenv("FENDRIX_ALLOC_TRACE");
    if (trace) bench::TraceAllocations(true, std::atoi(trace));
    std::uint64_t total = 0, worst = 0, framesWithAny = 0, frames = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        level.Frame();
        const std::uint64_t n = bench::AllocationCount() - before;
        total += n;
        worst = std::max(worst, n);
        framesWithAny += n > 0 ? 1 : 0;
        ++frames;
        if (level.NearTheEnd()) {
            state.PauseTiming();
            bench::TraceAllocations(false);
            level.Restart();
            for (int i = 0; i < kSettleFrames; ++i)
                level.Frame();
            if (trace) bench::TraceAllocations(true, std::atoi(trace));
            state.ResumeTiming();
        }
    }
    bench::TraceAllocations(false);
    const double f = frames > 0 ? double(frames) : 1.0;
    state.counters["allocs_per_frame"] = double(total) / f;
    state.counters["max_allocs_in_a_frame"] = double(worst);
    state.counters["frames_with_allocs"] = double(framesWithAny);
}
// A fixed count: 1800 frames are half a minute of running, a few runs of level 1.
BENCHMARK(BM_RunningLevelAllocations)->Unit(benchmark::kMicrosecond)->Iterations(1800);

} // namespace
