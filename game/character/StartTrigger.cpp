#include "game/character/StartTrigger.h"

#include "game/combat/BombCollect.h"
#include "game/combat/EnemyController.h"
#include "platform/core/Scene.h"

void StartTrigger::Update() {
    if (fx::GameObject* c = character.get()) go().setPosition(c->position());
}

void StartTrigger::OnTriggerEnter(fx::GameObject& other) {
    if (other.CompareTag("Enemy")) {
        // The enemy starts to act.
        if (auto* e = other.GetBehaviour<EnemyController>()) e->triggered = true;
    }
    if (other.CompareTag("Bomb")) {
        // The egg pickup wakes and starts its pulse.
        if (auto* b = other.GetBehaviour<BombCollect>()) {
            b->triggered = true;
            b->Trigger();
        }
    }
}
