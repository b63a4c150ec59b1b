// One frame of a running level 1: the real content booted headless, the character running down a
// built track with the camera, light and start trigger following it. The level is rebuilt and the
// run restarted (outside the timing) before the character reaches the castle, so that every timed
// frame is a plain running frame.
#include "game/GameModule.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string ContentDir() {
    // bench/run_frame_bench.cpp -> <repo>/content
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/content";
}

void Frame(fx::Host& host) {
    host.scene().input().BeginFrame();
    host.Frame(1.0 / 60);
}

/// The starting tap, as a player gives it on the empty track below the start screen.
void StartRun(fx::Host& host) {
    fx::Input& in = host.scene().input();
    in.BeginFrame();
    in.PointerDown(fx::Vec2(270, 600));
    host.Frame(1.0 / 60);
    in.BeginFrame();
    in.PointerUp(fx::Vec2(270, 600));
    host.Frame(1.0 / 60);
}

void BM_RunningLevelOneFrame(benchmark::State& state) {
    fx::Host host;
    fx::HostOptions o;
    o.contentDir = ContentDir();
    o.registerGame = game::RegisterGame;
    std::string error;
    if (!host.Start(o, error)) {
        state.SkipWithError(("content did not load: " + error).c_str());
        return;
    }
    fx::SetLogToStderr(false);
    auto* gs = host.scene().Find("GameSetup")->GetBehaviour<GameSetup>();
    fx::GameObject* character = host.scene().Find("Character");
    for (int i = 0; i < 70; ++i)
        Frame(host); // the first second blocks the starting tap
    StartRun(host);
    if (!gs->gameStarted) {
        state.SkipWithError("the run did not start");
        return;
    }
    // Stop well before the power phase (30.5 units before the blast point near the end piece).
    float turnBack = static_cast<float>(gs->startSize) - 60.0f;
    long restarts = 0;
    for (auto _ : state) {
        Frame(host);
        if (character->position().z > turnBack || !gs->gameStarted || gs->gameDied) {
            state.PauseTiming();
            gs->GenerateWorld();
            Frame(host);
            StartRun(host);
            turnBack = static_cast<float>(gs->startSize) - 60.0f;
            ++restarts;
            state.ResumeTiming();
        }
    }
    state.counters["restarts"] = static_cast<double>(restarts);
}
BENCHMARK(BM_RunningLevelOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
