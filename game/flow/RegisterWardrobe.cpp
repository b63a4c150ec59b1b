/*
 * Binds the wardrobe's button names to GameSetup methods, turning the text argument into an item
 * index for the two equip calls. The other handlers ignore their argument. Every handler downcasts
 * unchecked, so the behaviour passed in must be a GameSetup.
 */
#include "game/GameModule.h"
#include "game/flow/ClothController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Registry.h"

#include <charconv>
#include <string>

namespace game {

void RegisterWardrobe() {
    auto& r = fx::Registry::Get();
    // The item buttons carry the item's index as their argument; text that is not a whole number
    // reads as -1 (nothing changes but the store).
    auto index = [](const std::string& a) {
        int v = -1;
        auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
        // Both checks matter: "3a" parses as 3 but stops before the end, so it gives -1, as do
        // empty and overflowing text.
        return ec == std::errc() && end == a.data() + a.size() ? v : -1;
    };
    // The parser is captured by copy, since the handler outlives this function's locals.
    r.RegisterMethod("GameSetup.EquipCloth", [index](fx::Behaviour& b, const std::string& a) {
        static_cast<GameSetup&>(b).EquipCloth(index(a));
    });
    r.RegisterMethod("GameSetup.EquipHair", [index](fx::Behaviour& b, const std::string& a) {
        static_cast<GameSetup&>(b).EquipHair(index(a));
    });
    r.RegisterMethod("GameSetup.OpenMyCloths",
                     [](fx::Behaviour& b, const std::string&) { static_cast<GameSetup&>(b).OpenMyCloths(); });
    r.RegisterMethod("GameSetup.BackFromMyCloths", [](fx::Behaviour& b, const std::string&) {
        static_cast<GameSetup&>(b).BackFromMyCloths();
    });
    r.RegisterMethod("GameSetup.GetCloth",
                     [](fx::Behaviour& b, const std::string&) { static_cast<GameSetup&>(b).GetCloth(); });
    r.RegisterMethod("GameSetup.SkipCloth",
                     [](fx::Behaviour& b, const std::string&) { static_cast<GameSetup&>(b).SkipCloth(); });
}

} // namespace game
