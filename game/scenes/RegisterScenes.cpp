/*
 * Adds the scene behaviours to the shared registry by type; a behaviour joining this group gets
 * its own call here.
 */
#include "game/GameModule.h"

#include "game/scenes/LoadScene.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/Quit.h"
#include "game/scenes/SafeAreaFilter.h"
#include "platform/core/Registry.h"

namespace game {

void RegisterScenes() {
    auto& r = fx::Registry::Get();
    r.RegisterBehaviour<MainMenu>();
    r.RegisterBehaviour<LoadScene>();
    r.RegisterBehaviour<Quit>();
    r.RegisterBehaviour<SafeAreaFilter>();
}

} // namespace game
