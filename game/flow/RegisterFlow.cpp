/*
 * Ties string method names to GameSetup's C++ methods, so that callers holding only a name and a
 * text argument can reach them. RegisterFlow registers the behaviour types first, then the
 * handlers, each of which casts the behaviour it receives and forwards the call. DeveloperActions
 * goes the other way: its key handler calls one of those registered names.
 */
#include "game/GameModule.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/ClothController.h"
#include "game/flow/GameSetup.h"
#include "game/flow/SaveNotice.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace game {

std::vector<fx::DeveloperAction> DeveloperActions() {
    return {{"F9", "export the wardrobe preview", [](fx::Scene& scene) {
                 // The name must match the one registered in RegisterFlow exactly, as nothing
                 // checks it at compile time. Without a GameSetup object in the scene the key does
                 // nothing.
                 if (fx::GameObject* g = scene.Find("GameSetup")) fx::CallMethod(*g, "GameSetup.SaveTexture", "");
             }}};
}

void RegisterFlow() {
    auto& r = fx::Registry::Get();
    r.RegisterBehaviour<GameSetup>();
    r.RegisterBehaviour<ClothController>();
    r.RegisterBehaviour<SaveNotice>();
    // Buttons and toggles of the start screen and the settings panel. A toggle's argument is
    // "1"/"true" for on; anything else is off.
    auto on = [](const std::string& a) { return a == "1" || a == "true"; };
    // The cast is unchecked, so this name must only be invoked on a GameSetup. The helper is
    // captured by copy because the handler outlives this function's locals.
    r.RegisterMethod("GameSetup.SetMusic", [on](fx::Behaviour& b, const std::string& a) {
        static_cast<GameSetup&>(b).SetMusic(on(a));
    });
    r.RegisterMethod("GameSetup.SetSound", [on](fx::Behaviour& b, const std::string& a) {
        static_cast<GameSetup&>(b).SetSound(on(a));
    });
    r.RegisterMethod("GameSetup.SetVibration", [on](fx::Behaviour& b, const std::string& a) {
        static_cast<GameSetup&>(b).SetVibration(on(a));
    });
    r.RegisterMethod("GameSetup.SetReduceMotion", [on](fx::Behaviour& b, const std::string& a) {
        static_cast<GameSetup&>(b).SetReduceMotion(on(a));
    });
    // The development export of the wardrobe preview (the window's F9, DeveloperActions).
    r.RegisterMethod("GameSetup.SaveTexture",
                     [](fx::Behaviour& b, const std::string&) { static_cast<GameSetup&>(b).SaveTexture(); });
    r.RegisterMethod("GameSetup.OpenSettings",
                     [](fx::Behaviour& b, const std::string&) { static_cast<GameSetup&>(b).OpenSettings(); });
    r.RegisterMethod("GameSetup.BackFromSettings", [](fx::Behaviour& b, const std::string&) {
        static_cast<GameSetup&>(b).BackFromSettings();
    });
    r.RegisterMethod("GameSetup.RemoveAds",
                     [](fx::Behaviour& b, const std::string&) { static_cast<GameSetup&>(b).RemoveAds(); });
    // Adds the end screen's GetCoin and Skip handlers to the same registry.
    RegisterFinish();
    RegisterShop();
    RegisterWardrobe();
}

} // namespace game
