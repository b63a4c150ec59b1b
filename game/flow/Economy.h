#pragma once
// The economy's numbers in one table: what each shop upgrade costs, where it stops rising and what
// its card reads, what a start power-up costs and buys, and what a level end and a diamond pay.
// The shop, the start screen, the rewarded upgrade advert, the level-end rewards and the character
// all read them here, so that a price, a cap or a "MAX" text changes in one line.
#include "platform/core/Saturate.h"

#include <cstdint>
#include <string>

namespace game::economy {

/// An upgrade bought one level at a time. Its card reads "Level <level + shownOffset>"; level L
/// costs (L + shownOffset) x priceStep coins, so the price is the shown level times the step. At
/// `cap` it rises no more and the card reads "MAX <cap + shownOffset>".
template <class T> struct Upgrade {
    T cap;
    T shownOffset;
    T priceStep;
};

/// Attack speed: level 0 reads "Level 1" and costs 200; 75 is the last level ("MAX 76").
inline constexpr Upgrade<float> kAttackSpeed{75, 1, 200};
/// Eggs at the start: the first three are free, so three read "Level 1" and the fourth costs 2000;
/// at most 15 ("MAX 13").
inline constexpr Upgrade<int> kStartBombCount{15, -2, 2000};
/// Blast area: level 0 reads "Level 1" and costs 2000; 10 is the last level ("MAX 11").
inline constexpr Upgrade<float> kAreaOfEffect{10, 1, 2000};

/// The number an upgrade's card shows for `level`.
constexpr float Shown(const Upgrade<float>& u, float level) {
    return level + u.shownOffset;
}
constexpr int Shown(const Upgrade<int>& u, int level) {
    return fx::SatAdd(level, u.shownOffset);
}
/// The coins the next level costs at `level` (the egg count is saved progress: it saturates).
constexpr float Price(const Upgrade<float>& u, float level) {
    return (level + u.shownOffset) * u.priceStep;
}
constexpr int Price(const Upgrade<int>& u, int level) {
    return fx::SatInt(std::int64_t{level} * u.priceStep + std::int64_t{u.shownOffset} * u.priceStep);
}

/// A start power-up is bought once, for this much with at least one coin more in hand.
inline constexpr int kPowerUpPrice = 500000;
/// What the two power-ups' purchase buys: a longer run of the pickup's power-up, in seconds.
inline constexpr float kTwoBombSeconds = 10.0f, kTwoBombSecondsUpgraded = 15.0f; // the egg power-up
inline constexpr float kCannonSeconds = 5.0f, kCannonSecondsUpgraded = 8.0f;     // the gun power-up
/// An owned power-up's price text.
inline constexpr const char* kOwnedPriceText = "MAX";

/// Level end: kills x level x (castle + 1), plus up to this much for a full power bar.
inline constexpr float kCoinsForFullPower = 25.0f;
/// The rewarded advert's claim pays this many times the plain one.
inline constexpr int kAdvertFactor = 4;
/// A level's first castle (the bonus castle just won, or the first castle failed) pays a flat
/// amount per level.
inline constexpr int kFirstCastleCoinsPerLevel = 1000;
/// A diamond on the track pays this much per level.
inline constexpr int kCoinsPerDiamondLevel = 25;
/// A diamond carried by a castle enemy the blast kills pays a flat amount.
inline constexpr int kDiamondCoins = 100;

// --- the texts the cards read ---

/// "Level N" for `level`.
std::string LevelText(const Upgrade<float>& u, float level);
std::string LevelText(const Upgrade<int>& u, int level);
/// The next level's price, as the card prints it.
std::string PriceText(const Upgrade<float>& u, float level);
std::string PriceText(const Upgrade<int>& u, int level);
/// "MAX N": the card at the cap.
std::string MaxText(const Upgrade<float>& u);
std::string MaxText(const Upgrade<int>& u);
/// The owned power-ups' labels: "+2 Egg, 15s" and "2 Bullet, 8s".
std::string EggPowerUpLabel();
std::string GunPowerUpLabel();

} // namespace game::economy
