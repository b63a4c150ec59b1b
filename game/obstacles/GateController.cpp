/*
 * Pulses the bar's x scale with two tweens whose callbacks start one another, until Broke sets
 * `broken` and ends the chain.
 */
#include "game/obstacles/GateController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace {
constexpr const char* kWho = "GateController";
} // namespace

void GateController::Start() {
    ScaleUp();
    ch = game::FindCharacter(scene(), kWho);
}

void GateController::ScaleUp() {
    if (broken) return;
    // One pulse lasts 0.6 s: 0.1 s out to 5.5, then 0.5 s back to 1.
    fx::tween::ScaleAxis(&go(), 0, 5.5f, 0.1f, fx::Ease::Linear, [this] { ScaleDown(); });
}

void GateController::ScaleDown() {
    if (broken) return;
    fx::tween::ScaleAxis(&go(), 0, 1.0f, 0.5f, fx::Ease::Linear, [this] { ScaleUp(); });
}

void GateController::Broke() {
    broken = true;
    // The pulse and the closing move drive the same x scale, so the old tween is removed before
    // the new one starts.
    fx::tween::Kill(&go());
    fx::tween::ScaleAxis(&go(), 0, 1.0f, 0.05f);
}

void GateController::OnTriggerEnter(fx::GameObject& other) {
    game::HurtOnContact(*this, other, ch, hurt, false, false, kWho);
}
