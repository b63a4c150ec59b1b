/*
 * Swings the axe through a loop of chained tweens: an outward swing ends in MoveMid, and MoveMid
 * ends in the opposite outward swing. `left` carries the side from one step to the next. Four
 * tweens of 1 s make a full cycle.
 */
#include "game/obstacles/BaltaController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace {
constexpr const char* kWho = "BaltaController";
constexpr float kSwingDegrees = 45.0f;
constexpr float kSwingSeconds = 1.0f; // each quarter of the swing
} // namespace

void BaltaController::Start() {
    if (leftStart)
        LeftMove();
    else
        RightMove();
    ch = game::FindCharacter(scene(), kWho);
}

void BaltaController::LeftMove() {
    fx::tween::Rotate(&go(), fx::Vec3(0, 0, kSwingDegrees), kSwingSeconds, fx::Ease::Linear,
                      [this] { MoveMid(); });
    left = true;
}

void BaltaController::RightMove() {
    left = false;
    fx::tween::Rotate(&go(), fx::Vec3(0, 0, -kSwingDegrees), kSwingSeconds, fx::Ease::Linear,
                      [this] { MoveMid(); });
}

// With `left` true the axe stands at +45 here: it turns to 0, then RightMove takes it to -45 and
// clears `left`, so the next pass picks LeftMove.
void BaltaController::MoveMid() {
    // The way back out is chosen now, from the side the axe is coming from.
    if (left)
        fx::tween::Rotate(&go(), fx::Vec3(0), kSwingSeconds, fx::Ease::Linear, [this] { RightMove(); });
    else
        fx::tween::Rotate(&go(), fx::Vec3(0), kSwingSeconds, fx::Ease::Linear, [this] { LeftMove(); });
}

void BaltaController::OnTriggerEnter(fx::GameObject& other) {
    game::HurtOnContact(*this, other, ch, hurt, false, true, kWho);
}
