#include "game/GameModule.h"
#include "game/services/Notifications.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "game/services/IARManager.h"
#include "platform/core/Registry.h"

namespace game {

void RegisterServices() {
    auto& r = fx::Registry::Get();
    r.RegisterBehaviour<AdMobScript>();
    r.RegisterBehaviour<IARManager>();
    r.RegisterBehaviour<Notifications>();
}

} // namespace game
