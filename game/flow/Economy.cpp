// The card texts of the economy's table (Economy.h): built from the same numbers the shop charges,
// so that what a card says and what a press costs cannot drift apart.
#include "game/flow/Economy.h"

#include "game/SceneRefs.h"

namespace game::economy {

std::string LevelText(const Upgrade<float>& u, float level) {
    return "Level " + FormatNumber(Shown(u, level));
}
std::string LevelText(const Upgrade<int>& u, int level) {
    return "Level " + std::to_string(Shown(u, level));
}
std::string PriceText(const Upgrade<float>& u, float level) {
    return FormatNumber(Price(u, level));
}
std::string PriceText(const Upgrade<int>& u, int level) {
    return std::to_string(Price(u, level));
}
std::string MaxText(const Upgrade<float>& u) {
    return "MAX " + FormatNumber(Shown(u, u.cap));
}
std::string MaxText(const Upgrade<int>& u) {
    return "MAX " + std::to_string(Shown(u, u.cap));
}
std::string EggPowerUpLabel() {
    return "+2 Egg, " + FormatNumber(kTwoBombSecondsUpgraded) + "s";
}
std::string GunPowerUpLabel() {
    return "2 Bullet, " + FormatNumber(kCannonSecondsUpgraded) + "s";
}

} // namespace game::economy
