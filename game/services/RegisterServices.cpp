/*
 * Makes the service behaviours available by name: content files name a behaviour by its registered
 * type name and a button's click handler by its method string, and the registry looks both up.
 */
#include "game/GameModule.h"
#include "game/services/Notifications.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "game/services/CrossMarketingButtonController.h"
#include "game/services/CrossMarketingController.h"
#include "game/services/CrossMarketingUIController.h"
#include "game/services/IARManager.h"
#include "platform/core/Registry.h"

namespace game {

void RegisterServices() {
    auto& r = fx::Registry::Get();
    r.RegisterBehaviour<AdMobScript>();
    r.RegisterBehaviour<IARManager>();
    r.RegisterBehaviour<Notifications>();
    r.RegisterBehaviour<CrossMarketingController>();
    r.RegisterBehaviour<CrossMarketingUIController>();
    r.RegisterBehaviour<CrossMarketingButtonController>();
    // The cast is unchecked: the behaviour passed in must be a CrossMarketingButtonController. The
    // text argument is ignored.
    r.RegisterMethod("CrossMarketingButtonController.ButtonClick", [](fx::Behaviour& b, const std::string&) {
        static_cast<CrossMarketingButtonController&>(b).ButtonClick();
    });
}

} // namespace game
