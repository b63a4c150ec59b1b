/*
 * Spins the object a step per frame and lets game::HurtOnContact decide what a contact costs.
 */
#include "game/obstacles/HammerUpDownController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"

namespace {
constexpr const char* kWho = "HammerUpDownController";
const fx::Vec3 kSpin{0, 0, -100}; // degrees per second about the object's own axes
} // namespace

void HammerUpDownController::Start() {
    ch = game::FindCharacter(scene(), kWho);
}

void HammerUpDownController::Update() {
    // The minus sign in `kSpin` sets the direction: a 0.1 s frame adds -100 * 0.1 = -10 degrees
    // about z.
    go().Rotate(kSpin * deltaTime());
}

void HammerUpDownController::OnTriggerEnter(fx::GameObject& other) {
    game::HurtOnContact(*this, other, ch, donce, mycc, false, false, kWho);
}
