#include "game/character/TextController.h"

#include "platform/core/Scene.h"

void TextController::Update() {
    fx::GameObject* f = toFollow.get();
    if (!f) return; // the text outlives nothing it follows; a stray copy simply stays put
    fx::Vec3 p = go().position();
    go().setPosition(fx::Vec3(p.x, p.y, f->position().z - 0.4f));
}
