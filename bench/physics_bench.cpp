// Google Benchmark wrapper of the reference physics scene (the printed figures come from
// `fendrix bench physics`, which calls the same function).
#include "platform/physics/PhysicsBench.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

void BM_PhysicsScene(benchmark::State& state) {
    const bool ghost = state.range(0) != 0;
    for (auto _ : state) {
        std::ostringstream out;
        benchmark::DoNotOptimize(fx::RunPhysicsBench(ghost, 600, out));
    }
    state.SetLabel(ghost ? "ghost runner, 600 frames" : "pushing runner, 600 frames");
}
BENCHMARK(BM_PhysicsScene)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
