/*
 * Two tweens that start each other on completion carry the slide, while Update adds the spin frame
 * by frame and the trigger handler hands contacts to the shared hurt logic.
 */
#include "game/obstacles/WheelController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace {
constexpr const char* kWho = "WheelController";
const fx::Vec3 kSpin{0, 0, -100}; // degrees per second about the object's own axes
constexpr float kSideX = 1.8f;    // world x of each end of the slide
constexpr float kSlideSeconds = 2.0f;
} // namespace

void WheelController::Start() {
    LeftMove();
    ch = game::FindCharacter(scene(), kWho);
}

void WheelController::Update() {
    // Scaling by the frame time keeps the rate steady: a 0.02 s frame turns it -2 degrees.
    go().Rotate(kSpin * deltaTime());
}

void WheelController::LeftMove() {
    // The duration is fixed, not the speed: from x 0 the first leg covers 1.8 units, later ones
    // 3.6.
    fx::tween::MoveAxis(&go(), 0, -kSideX, kSlideSeconds, fx::Ease::Linear, [this] { RightMove(); });
}

void WheelController::RightMove() {
    fx::tween::MoveAxis(&go(), 0, kSideX, kSlideSeconds, fx::Ease::Linear, [this] { LeftMove(); });
}

void WheelController::OnTriggerEnter(fx::GameObject& other) {
    game::HurtOnContact(*this, other, ch, hurt, false, false, kWho);
}
