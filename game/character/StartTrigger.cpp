#include "game/character/StartTrigger.h"

#include "platform/core/Scene.h"

void StartTrigger::Update() {
    if (fx::GameObject* c = character.get()) go().setPosition(c->position());
}

void StartTrigger::OnTriggerEnter(fx::GameObject& other) {
    if (other.CompareTag("Enemy")) {
        // The enemy starts to act: its EnemyController.triggered = true (comes with the enemies).
        return;
    }
    if (other.CompareTag("Bomb")) {
        // The egg pickup wakes: its BombCollect.triggered = true, then BombCollect.Trigger()
        // (comes with the collectibles).
        return;
    }
}
