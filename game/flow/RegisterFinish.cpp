#include "game/GameModule.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Registry.h"

namespace game {

void RegisterFinish() {
    auto& r = fx::Registry::Get();
    // The end screen's claim buttons: "true" on the advert button (four times the coins).
    r.RegisterMethod("GameSetup.GetCoin", [](fx::Behaviour& b, const std::string& a) {
        static_cast<GameSetup&>(b).GetCoin(a == "1" || a == "true");
    });
    r.RegisterMethod("GameSetup.Skip",
                     [](fx::Behaviour& b, const std::string&) { static_cast<GameSetup&>(b).Skip(); });
}

} // namespace game
