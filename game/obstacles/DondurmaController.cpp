/*
 * Turns the ice cream upright on its first hit, by the character or by an explosion. Both routes
 * share `hurt.donce`, so whichever comes first shuts out the other.
 */
#include "game/obstacles/DondurmaController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace {
constexpr const char* kWho = "DondurmaController";
constexpr float kTurnSeconds = 0.1f;
} // namespace

void DondurmaController::Start() {
    ch = game::FindCharacter(scene(), kWho);
}

void DondurmaController::TurnUpright() {
    fx::tween::Rotate(&go(), fx::Vec3(0), kTurnSeconds);
}

void DondurmaController::OnTriggerEnter(fx::GameObject& other) {
    // The character first: its contact sets `hurt.donce`, so the explosion test after it is skipped.
    if (other.CompareTag("Player") && !hurt.donce)
        if (game::HurtOnContact(*this, other, ch, hurt, false, false, kWho)) TurnUpright();
    // An explosion sets the flag itself because it does not pass through HurtOnContact; a later
    // character contact then costs no egg.
    if (other.CompareTag("explosionBullet") && !hurt.donce) {
        hurt.donce = true;
        TurnUpright();
    }
}
