#include "game/scenes/Quit.h"

#include "platform/core/Scene.h"

void Quit::Update() {
    // Nothing is saved here: every change was stored when it happened.
    if (input().GetKeyDown("Escape")) scene().quitRequested = true;
}
