/*
 * Runs the ball's pulse as two tweens that start one another from their completion callbacks.
 * `broken` ends that chain, while contacts go straight to the shared hurt protocol.
 */
#include "game/obstacles/BallScalerController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace {
constexpr const char* kWho = "BallScalerController";
} // namespace

void BallScalerController::Start() {
    ScaleUp();
    ch = game::FindCharacter(scene(), kWho);
}

void BallScalerController::ScaleUp() {
    if (broken) return;
    fx::tween::Scale(&go(), fx::Vec3(1.8f), 0.2f, fx::Ease::Linear, [this] { ScaleDown(); });
}

void BallScalerController::ScaleDown() {
    if (broken) return;
    fx::tween::Scale(&go(), fx::Vec3(1.0f), 1.0f, fx::Ease::Linear, [this] { ScaleUp(); });
}

void BallScalerController::Broke() {
    broken = true;
    // The flag is already set, so a late ScaleUp or ScaleDown returns at once; the kill stops the
    // running pulse from competing with the shrink below.
    fx::tween::Kill(&go());
    fx::tween::Scale(&go(), fx::Vec3(0.8f), 0.05f);
}

void BallScalerController::OnTriggerEnter(fx::GameObject& other) {
    game::HurtOnContact(*this, other, ch, hurt, false, false, kWho);
}
