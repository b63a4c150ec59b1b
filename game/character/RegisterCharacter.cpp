#include "game/GameModule.h"

#include "game/character/CameraFollow.h"
#include "game/character/HandTranslate.h"
#include "game/character/LightFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/character/PlayerController.h"
#include "game/character/StartTrigger.h"
#include "game/character/TextController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Registry.h"

namespace game {

void RegisterCharacter() {
    fx::Registry& r = fx::Registry::Get();
    r.RegisterBehaviour<MyCharacterController>();
    r.RegisterBehaviour<CameraFollow>();
    r.RegisterBehaviour<LightFollow>();
    r.RegisterBehaviour<StartTrigger>();
    r.RegisterBehaviour<TextController>();
    r.RegisterBehaviour<HandTranslate>();
    r.RegisterBehaviour<PlayerController>();
    // The throw clip's event, when the egg leaves the hand.
    r.RegisterMethod("MyCharacterController.Throw", [](fx::Behaviour& b, const std::string&) {
        static_cast<MyCharacterController&>(b).Throw();
    });
    // The fail screen's retry button (the level loop's, bound here with the run).
    r.RegisterMethod("GameSetup.RetryButton",
                     [](fx::Behaviour& b, const std::string&) { static_cast<GameSetup&>(b).RetryButton(); });
}

} // namespace game
