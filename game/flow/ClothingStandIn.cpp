// Stand-in for the wardrobe reward until the wardrobe lands (this file then goes).
#include "game/flow/GameSetup.h"

#include "platform/core/Scene.h"

// The wardrobe comes later: meanwhile a won level's claim goes straight on to the next level.
void GameSetup::OpenClothingSection() {
    StartCoroutine(GenerateWorldAfterGet());
}
