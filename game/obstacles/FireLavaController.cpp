/*
 * Hurts the character through the shared contact protocol and plays the lava sound when that
 * reports a hit.
 */
#include "game/obstacles/FireLavaController.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"

namespace {
constexpr const char* kWho = "FireLavaController";
} // namespace

void FireLavaController::Start() {
    ch = game::FindCharacter(scene(), kWho);
}

void FireLavaController::OnTriggerEnter(fx::GameObject& other) {
    // The result is false for other objects and for repeated contacts, which keeps the sound to
    // the first hit.
    if (game::HurtOnContact(*this, other, ch, hurt, false, true, kWho))
        game::PlaySound(lavaSound, kWho, "lavaSound");
}
