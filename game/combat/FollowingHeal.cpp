/*
 * Copies the target's position each frame; on removal it lowers healCount, provided the target
 * still exists and has a MyCharacterController.
 */
#include "game/combat/FollowingHeal.h"

#include "game/character/MyCharacterController.h"
#include "platform/core/Scene.h"

void FollowingHeal::Update() {
    if (fx::GameObject* t = target.get()) go().setPosition(t->position());
}

void FollowingHeal::OnDestroy() {
    if (fx::GameObject* t = target.get())
        if (auto* c = t->GetBehaviour<MyCharacterController>()) c->healCount -= 1;
}
