// Frame-loop overhead: 1000 objects with one behaviour each whose Update reads a field.
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"

#include <benchmark/benchmark.h>

namespace {

class Reader : public fx::BehaviourT<Reader> {
  public:
    FX_BEHAVIOUR(Reader);
    template <class V> void Reflect(V& v) { v("value", value); }
    float value = 1;
    float sum = 0;
    void Update() override { sum += value; }
};

void BM_FrameLoop1000(benchmark::State& state) {
    fx::Scene scene;
    for (int i = 0; i < 1000; ++i) scene.CreateObject("o")->AddBehaviour<Reader>();
    scene.Frame(1.0 / 60); // starts them
    // The reported time per iteration is the time of one frame.
    for (auto _ : state) scene.Frame(1.0 / 60);
}
BENCHMARK(BM_FrameLoop1000)->Unit(benchmark::kMicrosecond);

} // namespace
