#include "game/GameModule.h"

#include "game/scenes/Quit.h"
#include "game/scenes/SafeAreaFilter.h"
#include "platform/core/Registry.h"

namespace game {

void RegisterScenes() {
    auto& r = fx::Registry::Get();
    r.RegisterBehaviour<Quit>();
    r.RegisterBehaviour<SafeAreaFilter>();
}

} // namespace game
