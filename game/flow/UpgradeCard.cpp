// The upgrade cards' texts (UpgradeCard.h).
#include "game/flow/UpgradeCard.h"

#include "game/SceneRefs.h"

namespace game {

namespace {
// Warnings name GameSetup because the text fields passed in belong to it, whoever calls.
constexpr const char* kWho = "GameSetup";
} // namespace

// Expects the level after the purchase: BuyLevel raises it first, so the price shown is for the
// next step.
void ShowUpgradeCard(const fx::Obj& text, std::string_view textField, const fx::Obj& price,
                     std::string_view priceField, const economy::Upgrade<float>& u, float level) {
    SetText(text, economy::LevelText(u, level), kWho, textField);
    SetText(price, economy::PriceText(u, level), kWho, priceField);
}

void ShowUpgradeCard(const fx::Obj& text, std::string_view textField, const fx::Obj& price,
                     std::string_view priceField, const economy::Upgrade<int>& u, int level) {
    SetText(text, economy::LevelText(u, level), kWho, textField);
    SetText(price, economy::PriceText(u, level), kWho, priceField);
}

// Leaves the price text untouched. After the last purchase BuyLevel calls this second, so the cap
// text replaces the level text just written.
void ShowUpgradeCap(const fx::Obj& text, std::string_view textField, const economy::Upgrade<float>& u) {
    SetText(text, economy::MaxText(u), kWho, textField);
}
void ShowUpgradeCap(const fx::Obj& text, std::string_view textField, const economy::Upgrade<int>& u) {
    SetText(text, economy::MaxText(u), kWho, textField);
}

} // namespace game
