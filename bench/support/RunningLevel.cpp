#include "bench/support/RunningLevel.h"

#include "game/GameModule.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Log.h"

namespace bench {

namespace {

std::string ContentDir() {
    // bench/support/RunningLevel.cpp -> <repo>/content
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/content";
}

} // namespace

RunningLevel::RunningLevel() {
    fx::HostOptions o;
    o.contentDir = ContentDir();
    o.registerGame = game::RegisterGame;
    if (!host_.Start(o, error_)) {
        error_ = "content did not load: " + error_;
        return;
    }
    fx::SetLogToStderr(false);
    // The host boots the loader scene; the game scene follows a few frames later.
    for (int i = 0; i < 60 && !host_.scene().Find("GameSetup"); ++i)
        Frame();
    fx::GameObject* setup = host_.scene().Find("GameSetup");
    if (!setup) {
        error_ = "the game scene did not load";
        return;
    }
    gs_ = setup->GetBehaviour<GameSetup>();
    character_ = host_.scene().Find("Character");
    for (int i = 0; i < 70; ++i)
        Frame(); // the first second blocks the starting tap
    StartRun();
    if (!gs_->gameStarted) error_ = "the run did not start";
}

bool RunningLevel::NearTheEnd() const {
    return character_->position().z > turnBack_ || !gs_->gameStarted || gs_->gameDied;
}

void RunningLevel::Frame() {
    host_.scene().input().BeginFrame();
    host_.Frame(1.0 / 60);
}

void RunningLevel::Restart() {
    gs_->GenerateWorld();
    Frame();
    StartRun();
}

/// The starting tap, as a player gives it on the empty track below the start screen.
void RunningLevel::StartRun() {
    fx::Input& in = host_.scene().input();
    in.BeginFrame();
    in.PointerDown(fx::Vec2(270, 600));
    host_.Frame(1.0 / 60);
    in.BeginFrame();
    in.PointerUp(fx::Vec2(270, 600));
    host_.Frame(1.0 / 60);
    // Stop well before the power phase (30.5 units before the blast point near the end piece).
    turnBack_ = static_cast<float>(gs_->startSize) - 60.0f;
}

} // namespace bench
