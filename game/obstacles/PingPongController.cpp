/*
 * Moves the block with two looping tweens and hands contacts to the shared hurt protocol.
 */
#include "game/obstacles/PingPongController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace {
constexpr const char* kWho = "PingPongController";
} // namespace

void PingPongController::Start() {
    // Two endless back-and-forth tweens on different axes run side by side.
    fx::tween::MoveAxis(&go(), 1, 4.0f, 0.5f, fx::Ease::OutCubic, {}, true);
    // A vertical round trip takes 1 s and a horizontal one 2 s, so the block bounces twice per
    // slide.
    fx::tween::MoveAxis(&go(), 0, 2.0f, 1.0f, fx::Ease::Linear, {}, true);
    ch = game::FindCharacter(scene(), kWho);
}

void PingPongController::OnTriggerEnter(fx::GameObject& other) {
    game::HurtOnContact(*this, other, ch, hurt, false, true, kWho);
}
