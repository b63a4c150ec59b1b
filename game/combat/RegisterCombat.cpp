#include "game/GameModule.h"
#include "game/combat/CannonController.h"
#include "game/combat/CastleController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Registry.h"

namespace game {

void RegisterCombat() {
    auto& r = fx::Registry::Get();
    // Castle and cannons (level build data).
    r.RegisterBehaviour<CastleController>();
    r.RegisterBehaviour<CannonController>();
}

} // namespace game
