// Google Benchmark wrapper of the reference physics scene (the printed figures come from
// `fendrix bench physics`, which runs the same scene).
#include "bench/scene/PhysicsScene.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PhysicsScene(benchmark::State& state) {
    fx::PhysicsSceneOptions o;
    o.ghostRunner = state.range(0) != 0;
    o.steps = 600;
    for (auto _ : state)
        benchmark::DoNotOptimize(fx::RunPhysicsScene(o).allEntries);
    state.SetLabel(o.ghostRunner ? "ghost runner, 600 steps" : "pushing runner, 600 steps");
}
BENCHMARK(BM_PhysicsScene)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
