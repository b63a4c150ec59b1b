// One frame of a running level 1 (bench/support/RunningLevel.h): the level is rebuilt and the run
// restarted, outside the timing, before the character reaches the castle, so that every timed
// frame is a plain running frame.
#include "bench/support/RunningLevel.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RunningLevelOneFrame(benchmark::State& state) {
    bench::RunningLevel level;
    if (!level.ok()) {
        state.SkipWithError(level.error().c_str());
        return;
    }
    long restarts = 0;
    for (auto _ : state) {
        level.Frame();
        if (level.NearTheEnd()) {
            state.PauseTiming();
            level.Restart();
            ++restarts;
            state.ResumeTiming();
        }
    }
    state.counters["restarts"] = static_cast<double>(restarts);
}
BENCHMARK(BM_RunningLevelOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
