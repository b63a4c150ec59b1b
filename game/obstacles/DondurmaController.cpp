/*
 * Turns the ice cream upright on the first hit by either of two tags. Both branches share `donce`:
 * game::HurtOnContact sets it for the character, the explosion branch sets it itself.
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

// If no character can be charged, HurtOnContact returns false and leaves `donce` clear, so the ice
// cream stays tilted and can still be hit.
void DondurmaController::OnTriggerEnter(fx::GameObject& other) {
    // The character first: its contact sets `donce`, so the explosion test after it is skipped.
    if (other.CompareTag("Player") && !donce)
        if (game::HurtOnContact(*this, other, ch, donce, mycc, false, false, kWho)) TurnUpright();
    if (other.CompareTag("explosionBullet") && !donce) {
        donce = true;
        TurnUpright();
    }
}
