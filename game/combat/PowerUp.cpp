/*
 * Ignores whatever is not tagged "Player"; otherwise places the effect at its own position and
 * rotation, then removes itself, effect or not.
 */
#include "game/combat/PowerUp.h"

#include "game/SceneRefs.h"
#include "platform/core/Scene.h"

void PowerUp::OnTriggerEnter(fx::GameObject& other) {
    if (!other.CompareTag("Player")) return;
    if (pickupEffect)
        Instantiate(pickupEffect.get(), go().position(), go().rotation());
    else
        game::WarnMissing("PowerUp", "pickupEffect");
    Destroy(&go());
}
