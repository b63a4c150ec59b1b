/*
 * Grows and shrinks the bar with two tweens that start one another, in a 3 s cycle that has no
 * stop flag.
 */
#include "game/obstacles/SizerController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace {
constexpr const char* kWho = "SizerController";
} // namespace

void SizerController::Start() {
    LeftMove();
    ch = game::FindCharacter(scene(), kWho);
}

void SizerController::LeftMove() {
    fx::tween::ScaleAxis(&go(), 0, 3.5f, 2.0f, fx::Ease::Linear, [this] { RightMove(); });
}

void SizerController::RightMove() {
    fx::tween::ScaleAxis(&go(), 0, 1.0f, 1.0f, fx::Ease::Linear, [this] { LeftMove(); });
}

void SizerController::OnTriggerEnter(fx::GameObject& other) {
    // TakeEgg and Flinch are called separately here, so that the log line can come between them.
    MyCharacterController* c = game::TakeEgg(other, ch, hurt, false, kWho);
    if (!c) return;
    fx::Log("trigger");
    // The egg is already taken at this point; force mode spares the character just the flinch.
    if (!c->force) game::Flinch(*this, *c, hurt);
}
