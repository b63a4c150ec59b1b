#pragma once
// The texts of an upgrade's card on the shop screen, written the same way by the start screen,
// a purchase and the free level of the upgrade advert: "Level N" over the next level's price,
// and "MAX N" once the upgrade stops rising. The numbers come from the economy's table.
#include "game/flow/Economy.h"
#include "platform/core/Handle.h"

#include <string_view>

namespace game {

/// The card's level text (`text`) and price text (`price`) for `level`; the fields are GameSetup's,
/// named for the missing-reference warning.
void ShowUpgradeCard(const fx::Obj& text, std::string_view textField, const fx::Obj& price,
                     std::string_view priceField, const economy::Upgrade<float>& u, float level);
void ShowUpgradeCard(const fx::Obj& text, std::string_view textField, const fx::Obj& price,
                     std::string_view priceField, const economy::Upgrade<int>& u, int level);

/// The level text at the cap: "MAX N".
void ShowUpgradeCap(const fx::Obj& text, std::string_view textField, const economy::Upgrade<float>& u);
void ShowUpgradeCap(const fx::Obj& text, std::string_view textField, const economy::Upgrade<int>& u);

} // namespace game
