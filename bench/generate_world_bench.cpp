// The largest level build: level 11, castle 3 (ten long-pool chunks), with a fresh castle of every
// part and three fire-ball cannons. Only GenerateWorld is timed; the frame after it, which carries
// out the removal of the previous level, is not.
#include "game/GameModule.h"
#include "game/character/CameraFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// content/ next to this file's folder, unless FENDRIX_CONTENT_DIR says otherwise.
std::string ContentDir() {
    if (const char* e = std::getenv("FENDRIX_CONTENT_DIR")) return e;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "content").string();
}

void BM_GenerateWorld(benchmark::State& state) {
    fx::SetLogToStderr(false);
    fx::Host host;
    fx::HostOptions o;
    o.contentDir = ContentDir();
    o.registerGame = game::RegisterGame;
    std::string error;
    if (!host.Start(o, error)) {
        state.SkipWithError(("content did not load: " + error).c_str());
        return;
    }
    // Start-up: the loader scene, then the game scene and its first build.
    host.Frame(1.0 / 60);
    for (int i = 0; i < 60 && !host.scene().Find("GameSetup"); ++i)
        host.Frame(1.0 / 60);
    fx::GameObject* setup = host.scene().Find("GameSetup");
    if (!setup) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    GameSetup* gs = setup->GetBehaviour<GameSetup>();
    MyCharacterController* ch = gs->myCharacterController.get();
    gs->level = 11;
    gs->castleLevel = 2;
    gs->baseLevel = 30;
    for (auto _ : state) {
        ch->gameWon = true; // a won castle: the castle is replaced too
        gs->GenerateWorld();
        state.PauseTiming();
        host.Frame(1.0 / 60);
        state.ResumeTiming();
    }
    state.SetLabel("level 11, castle 3");
}
BENCHMARK(BM_GenerateWorld)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace
