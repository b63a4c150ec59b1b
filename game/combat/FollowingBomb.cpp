/*
 * Moves its object with the target each frame; without one it stays put.
 */
#include "game/combat/FollowingBomb.h"

#include "platform/core/Scene.h"

void FollowingBomb::Update() {
    if (fx::GameObject* t = target.get()) go().setPosition(t->position() + fx::Vec3(0, -0.5f, 0));
}
