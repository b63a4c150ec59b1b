// The upgrade shop's five buttons.
#include "game/GameModule.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Registry.h"

namespace game {

// Each handler downcasts without a check, so a name must be invoked only on a GameSetup; the
// string argument is ignored because a press always buys one step.
void RegisterShop() {
    auto& r = fx::Registry::Get();
    // A press short of coins can start a delayed advert offer instead of a purchase.
    r.RegisterMethod("GameSetup.IncreaseAttackSpeed", [](fx::Behaviour& b, const std::string&) {
        static_cast<GameSetup&>(b).IncreaseAttackSpeed();
    });
    r.RegisterMethod("GameSetup.IncreaseBombStartCount", [](fx::Behaviour& b, const std::string&) {
        static_cast<GameSetup&>(b).IncreaseBombStartCount();
    });
    r.RegisterMethod("GameSetup.IncreaseAreaOfEffect", [](fx::Behaviour& b, const std::string&) {
        static_cast<GameSetup&>(b).IncreaseAreaOfEffect();
    });
    // Owned power-ups ignore further presses, so repeated calls charge once.
    r.RegisterMethod("GameSetup.IncreasePowerUpEgg", [](fx::Behaviour& b, const std::string&) {
        static_cast<GameSetup&>(b).IncreasePowerUpEgg();
    });
    r.RegisterMethod("GameSetup.IncreasePowerUpGun", [](fx::Behaviour& b, const std::string&) {
        static_cast<GameSetup&>(b).IncreasePowerUpGun();
    });
}

} // namespace game
