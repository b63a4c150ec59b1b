/*
 * Copies the character's position each frame through a handle looked up once.
 */
#include "game/character/LightFollow.h"

#include "platform/core/Scene.h"

void LightFollow::Start() {
    if (fx::GameObject* c = scene().Find("Character"))
        character = c->handle();
    else
        fx::LogWarning("LightFollow: the scene has no object named Character");
}

void LightFollow::Update() {
    // With an empty handle the light stays put.
    if (fx::GameObject* c = character.get()) go().setPosition(c->position());
}
