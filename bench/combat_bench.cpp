// A frame at the busiest moment of a level: 20 woken enemies chasing the character, 6 eggs in
// flight, 3 explosions and the splash effects at their cap, with the character targeting every
// frame. The scene is rebuilt (outside the timing) before the eggs land, so every timed frame has
// the full load.
#include "tests/combat/CombatFixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Busiest {
    std::unique_ptr<fxtest::CombatFixture> f;

    void Build() {
        f = std::make_unique<fxtest::CombatFixture>();
        auto& s = f->scene;
        f->gs->gameStarted = true;
        f->ch->bombCount = 20;
        f->ch->enabled = true; // targeting runs in its frame step
        f->ch->speed = 0;
        // Four groups of five, 5 to 9 units ahead: all within chase reach.
        for (int g = 0; g < 4; ++g) {
            auto members = f->Group(fx::Vec3(static_cast<float>(g) - 1.5f, 0, 5.0f + static_cast<float>(g)),
                                    {1, 1, 2, 1, 1}, 4);
            for (EnemyController* e : members)
                e->triggered = true;
        }
        // Six eggs towards points away from the enemies (so that nobody dies mid-measure).
        for (int i = 0; i < 6; ++i) {
            fx::GameObject* egg = s.Instantiate(f->egg, fx::Vec3(0, 1, 0));
            egg->GetBehaviour<BombController>()->target =
                fx::Vec3(-6.0f + static_cast<float>(i) * 2.4f, 0, 14);
        }
        for (int i = 0; i < 3; ++i)
            s.Destroy(s.Instantiate(f->explosion, fx::Vec3(9, 0, 4.0f * static_cast<float>(i))), 3.0f);
        for (int i = 0; i < 7; ++i) {
            fx::GameObject* sp = s.Instantiate(f->splash, fx::Vec3(-6, 0, static_cast<float>(i)));
            sp->GetBehaviour<Splash>()->characterController = f->ch;
            f->ch->splashes += 1;
            s.Destroy(sp, 1.0f);
        }
        f->Frame(); // everything starts
    }
};

void BM_CombatBusiestFrame(benchmark::State& state) {
    Busiest b;
    b.Build();
    int frames = 0;
    for (auto _ : state) {
        if (++frames == 20) { // eggs land after 25 to 30 frames
            state.PauseTiming();
            b.Build();
            frames = 1;
            state.ResumeTiming();
        }
        b.f->Frame();
    }
    state.counters["enemies"] = static_cast<double>(b.f->scene.FindGameObjectsWithTag("Enemy").size());
    state.counters["eggs"] = static_cast<double>(b.f->scene.FindObjectsOfType<BombController>().size());
}
BENCHMARK(BM_CombatBusiestFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
