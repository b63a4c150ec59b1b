/*
 * Looks up the character once at the start, then advances the spin by the elapsed time each frame.
 */
#include "game/obstacles/HammerLeftRightController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"

namespace {
constexpr const char* kWho = "HammerLeftRightController";
const fx::Vec3 kSpin{0, 100, 0}; // degrees per second about the object's own axes
} // namespace

void HammerLeftRightController::Start() {
    ch = game::FindCharacter(scene(), kWho);
}

void HammerLeftRightController::Update() {
    go().Rotate(kSpin * deltaTime());
}

// Both switches are false: the egg is not counted as taken by a ball, and a character in force
// mode loses it without flinching.
void HammerLeftRightController::OnTriggerEnter(fx::GameObject& other) {
    game::HurtOnContact(*this, other, ch, donce, mycc, false, false, kWho);
}
