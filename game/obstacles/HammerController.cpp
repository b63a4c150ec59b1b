/*
 * Turns the object every frame and sends contacts to game::HurtOnContact. Scaling by the frame
 * time keeps the speed independent of the frame rate: a 0.02 s frame turns 100 * 0.02 = 2 degrees.
 */
#include "game/obstacles/HammerController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"

namespace {
constexpr const char* kWho = "HammerController";
const fx::Vec3 kSpin{100, 0, 0}; // degrees per second about the object's own axes
} // namespace

void HammerController::Start() {
    ch = game::FindCharacter(scene(), kWho);
}

void HammerController::Update() {
    go().Rotate(kSpin * deltaTime());
}

void HammerController::OnTriggerEnter(fx::GameObject& other) {
    game::HurtOnContact(*this, other, ch, donce, mycc, false, false, kWho);
}
