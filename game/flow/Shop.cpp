// The upgrade shop on the screen before the run: five buttons that spend coins on the character's
// permanent upgrades, the free attack-speed level offered for a rewarded advert, and the bobbing
// hint arrows over whatever the coins can buy. Buying always needs strictly more coins than the
// price; every change is stored at once.
#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/Economy.h"
#include "game/flow/GameSetup.h"
#include "game/flow/UpgradeCard.h"
#include "game/services/AdMobScript.h"
#include "game/services/VibratorManager.h"
#include "platform/core/Saturate.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"
#include "platform/services/Platform.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"

#include <string>

namespace {

constexpr const char* kWho = "GameSetup";

namespace economy = game::economy;
// The caps and prices are the economy's (Economy.h).
constexpr float kAttackSpeedCap = economy::kAttackSpeed.cap;
constexpr int kBombCountCap = economy::kStartBombCount.cap;
constexpr float kAreaCap = economy::kAreaOfEffect.cap;
constexpr int kPowerUpPrice = economy::kPowerUpPrice;

// Hint arrows bob between these local heights, one way in 0.4 s.
constexpr float kArrowLowY = 62;
constexpr float kArrowHighY = 65;
constexpr float kArrowBobSeconds = 0.4f;

float AttackSpeedPrice(float attackSpeed) {
    return economy::Price(economy::kAttackSpeed, attackSpeed);
}
int BombCountPrice(int startBombCount) {
    return economy::Price(economy::kStartBombCount, startBombCount);
}
float AreaPrice(float areaOfEffect) {
    return economy::Price(economy::kAreaOfEffect, areaOfEffect);
}

/// A price in whole coins (the float prices are whole numbers below int's end).
int WholeCoins(float price) {
    return fx::SatInt(price);
}
int WholeCoins(int price) {
    return price;
}

/// The coins cover a price: buying needs strictly more coins than the price.
bool Covers(float coins, float price) {
    return price < coins && coins - price >= 0;
}
bool Covers(int coins, int price) {
    return price < coins && fx::SatSub(coins, price) >= 0;
}

void StoreFloat(fx::Scene& scene, const char* key, float value) {
    fx::Platform* p = scene.platformOrNull();
    if (p && p->prefs)
        p->prefs->SetFloat(key, value);
    else
        game::WarnMissing(kWho, "prefs store");
}

fx::UILook* LookOf(const fx::Obj& o) {
    fx::GameObject* g = o.get();
    fx::UIElement* e = g ? g->Get<fx::UIElement>() : nullptr;
    return e ? &e->look : nullptr;
}

/// The card (the shop's button) that holds an upgrade's level text.
fx::UILook* CardOf(const fx::Obj& levelText) {
    fx::GameObject* t = levelText.get();
    fx::GameObject* card = t ? t->parent() : nullptr;
    fx::UIElement* e = card ? card->Get<fx::UIElement>() : nullptr;
    return e ? &e->look : nullptr;
}

/// `levelText`: the bought upgrade's level text; its card takes the coins.
void Bought(const GameSetup& gs, const fx::Obj& levelText) {
    game::PlaySound(gs.purchase, kWho, "purchase");
    VibratorManager::GeneralInGame::Collect(&gs);
    // On screen: the coins fly from the counter into the card, and both numbers pop.
    if (fx::UILook* card = CardOf(levelText)) {
        ++card->coinFlights;
        card->coinsFrom = gs.myCoinText;
    }
    if (fx::UILook* l = LookOf(levelText)) ++l->pops;
    if (fx::UILook* c = LookOf(gs.myCoinText)) ++c->pops;
}

void Refused(const GameSetup& gs, const fx::Obj& levelText) {
    game::PlaySound(gs.purchaseFail, kWho, "purchaseFail");
    VibratorManager::GeneralInGame::LastSecondsVibration(&gs);
    if (fx::UILook* card = CardOf(levelText)) ++card->shakes;
}

/// A card the coins cannot buy is drawn greyed with its price in red; a capped, owned or
/// advert-offered one is not.
void MarkAffordable(const fx::Obj& levelText, const fx::Obj& price, bool cannotBuy) {
    if (fx::UILook* card = CardOf(levelText)) card->greyed = cannotBuy;
    if (fx::UILook* p = LookOf(price)) p->alert = cannotBuy;
}

/// Shows a hint arrow at its low height and starts its endless bob.
void ShowArrow(const fx::Obj& arrow, const char* field) {
    fx::GameObject* a = arrow.get();
    if (!a) {
        game::WarnMissing(kWho, field);
        return;
    }
    a->SetActive(true);
    const fx::Vec3 p = a->localPosition();
    a->setLocalPosition(fx::Vec3(p.x, kArrowLowY, p.z));
    // One bob at a time: a second show must not leave an older loop fighting the new one.
    fx::tween::Kill(a);
    fx::tween::LocalMoveAxis(a, 1, kArrowHighY, kArrowBobSeconds, fx::Ease::Linear, {}, true);
}

void HideArrow(const fx::Obj& arrow, const char* field) {
    fx::GameObject* a = arrow.get();
    if (!a) {
        game::WarnMissing(kWho, field);
        return;
    }
    a->SetActive(false);
    fx::tween::Kill(a);
}

/// A press on a level-by-level card whose price the coins cover: one level more, paid and shown,
/// unless the upgrade is capped; at the cap the card reads "MAX N" (storing is the caller's).
template <class T>
void BuyLevel(GameSetup& gs, MyCharacterController& ch, T& level, const economy::Upgrade<T>& u,
              const fx::Obj& text, const char* textField, const fx::Obj& price, const char* priceField) {
    if (level < u.cap) {
        gs.myCoin = fx::SatSub(gs.myCoin, WholeCoins(economy::Price(u, level)));
        level += 1;
        ch.Upgrade();
        game::ShowUpgradeCard(text, textField, price, priceField, u, level);
        game::SetText(gs.myCoinText, std::to_string(gs.myCoin), kWho, "myCoinText");
        Bought(gs, text);
    }
    if (level == u.cap) game::ShowUpgradeCap(text, textField, u);
}

bool Active(const fx::Obj& o) {
    return o && o->activeSelf();
}

/// A level-by-level card's hint arrow: shown while the coins cover the next level below the cap,
/// hidden when `hideShort` (the coins fall short, as each card has it) and at the cap.
template <class T>
void LevelArrow(const fx::Obj& arrow, const char* field, const economy::Upgrade<T>& u, T level, bool covered,
                bool hideShort) {
    if (covered && !Active(arrow) && level < u.cap) ShowArrow(arrow, field);
    if (hideShort) HideArrow(arrow, field);
    if (level >= u.cap && Active(arrow)) HideArrow(arrow, field);
}

/// The layout places UI elements by their anchored position; the arrow's bob moves its local
/// position, so the height is carried over to show on screen.
void FollowBob(const fx::Obj& arrow) {
    fx::GameObject* a = arrow.get();
    if (!a || !a->activeSelf()) return;
    if (auto* e = a->Get<fx::UIElement>()) e->anchoredPosition.y = a->localPosition().y;
}

} // namespace

void GameSetup::IncreaseAttackSpeed() {
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) {
        game::WarnMissing(kWho, "myCharacterController");
        return;
    }
    stopToCheck = true;
    if (Covers(static_cast<float>(myCoin), AttackSpeedPrice(ch->attackSpeed))) {
        BuyLevel(*this, *ch, ch->attackSpeed, economy::kAttackSpeed, attackSpeedText, "attackSpeedText",
                 attackSpeedPrice, "attackSpeedPrice");
    } else if (ch->attackSpeed >= 1 && ch->attackSpeed < kAttackSpeedCap) {
        // From the second level on, a shortfall offers the level for an advert instead; the
        // offer checks stay suspended until the sequence is over.
        StartCoroutine(littleDelayShowUpgrade());
        return;
    } else {
        Refused(*this, attackSpeedText);
    }
    {
        // The upgrade and its price are one purchase: written together.
        fx::PrefsBatch batch(game::Prefs(scene()));
        StoreFloat(scene(), "attackSpeed", ch->attackSpeed);
        game::StoreInt(scene(), "myCoin", myCoin, kWho);
    }
    stopToCheck = false;
}

fx::Co GameSetup::littleDelayShowUpgrade() {
    co_await fx::WaitSeconds(0.1);
    if (AdMobScript* ads = admobScript.get())
        ads->ShowUpgrade();
    else
        game::WarnMissing(kWho, "admobScript");
    co_await fx::WaitSeconds(1);
    stopToCheck = false;
}

void GameSetup::IncreaseBombStartCount() {
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) {
        game::WarnMissing(kWho, "myCharacterController");
        return;
    }
    if (Covers(myCoin, BombCountPrice(ch->startBombCount)))
        BuyLevel(*this, *ch, ch->startBombCount, economy::kStartBombCount, startBombCountText,
                 "startBombCountText", startBombCountPrice, "startBombCountPrice");
    else
        Refused(*this, startBombCountText);
    fx::PrefsBatch batch(game::Prefs(scene()));
    game::StoreInt(scene(), "startBombCount", ch->startBombCount, kWho);
    game::StoreInt(scene(), "myCoin", myCoin, kWho);
}

void GameSetup::IncreaseAreaOfEffect() {
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) {
        game::WarnMissing(kWho, "myCharacterController");
        return;
    }
    if (Covers(static_cast<float>(myCoin), AreaPrice(ch->areaOfEffect))) {
        BuyLevel(*this, *ch, ch->areaOfEffect, economy::kAreaOfEffect, areaEffectText, "areaEffectText",
                 areaEffectPrice, "areaEffectPrice");
        RescaleAreaMarkers(); // the markers follow the new blast size
    } else {
        Refused(*this, areaEffectText);
    }
    fx::PrefsBatch batch(game::Prefs(scene()));
    StoreFloat(scene(), "areaOfEffect", ch->areaOfEffect);
    game::StoreInt(scene(), "myCoin", myCoin, kWho);
}

namespace {

/// A start power-up: bought once for kPowerUpPrice coins with at least one coin more in hand.
void BuyPowerUp(GameSetup& gs, bool& bought, const fx::Obj& text, const char* textField,
                const std::string& label, const fx::Obj& price, const char* priceField, const char* key) {
    if (bought) return; // already owned: the button does nothing at all
    if (gs.myCoin <= kPowerUpPrice) {
        Refused(gs, text);
        return;
    }
    gs.myCoin -= kPowerUpPrice;
    bought = true;
    game::SetText(text, label, kWho, textField);
    game::SetText(price, economy::kOwnedPriceText, kWho, priceField);
    game::SetText(gs.myCoinText, std::to_string(gs.myCoin), kWho, "myCoinText");
    Bought(gs, text);
    fx::PrefsBatch batch(game::Prefs(gs.scene()));
    game::StoreInt(gs.scene(), key, 1, kWho);
    game::StoreInt(gs.scene(), "myCoin", gs.myCoin, kWho);
}

} // namespace

void GameSetup::IncreasePowerUpEgg() {
    if (MyCharacterController* ch = myCharacterController.get())
        BuyPowerUp(*this, ch->eggUpgrade, upgradeEggText, "upgradeEggText", economy::EggPowerUpLabel(),
                   upgradeEggPrice, "upgradeEggPrice", "startPowerUpEgg");
    else
        game::WarnMissing(kWho, "myCharacterController");
}

void GameSetup::IncreasePowerUpGun() {
    if (MyCharacterController* ch = myCharacterController.get())
        BuyPowerUp(*this, ch->gunUpgrade, upgradeGunText, "upgradeGunText", economy::GunPowerUpLabel(),
                   upgradeGunPrice, "upgradeGunPrice", "startPowerUpGun");
    else
        game::WarnMissing(kWho, "myCharacterController");
}

void GameSetup::UpgradeHintArrows() {
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) {
        game::WarnMissing(kWho, "myCharacterController");
        return;
    }
    const float coins = static_cast<float>(myCoin);

    // 1. Blast area.
    {
        const float p = AreaPrice(ch->areaOfEffect);
        LevelArrow(upgradeAreaEffect, "upgradeAreaEffect", economy::kAreaOfEffect, ch->areaOfEffect,
                   Covers(coins, p), p > coins);
    }

    // 2-4. Attack speed, and its advert offer when the coins fall short.
    {
        AdMobScript* ads = admobScript.get();
        if (!ads) game::WarnMissing(kWho, "admobScript");
        const bool loaded = ads && ads->UpgradeLoaded();
        const float p = AttackSpeedPrice(ch->attackSpeed);
        // Short of coins, the arrow stays over an advert offer and while a press is being answered.
        LevelArrow(upgradeAttackSpeed, "upgradeAttackSpeed", economy::kAttackSpeed, ch->attackSpeed,
                   Covers(coins, p), !stopToCheck && p > coins && !loaded);

        auto restoreButton = [this] {
            game::SetActive(attackSpeedPrice, true, kWho, "attackSpeedPrice");
            game::SetActive(attackSpeedDiamond, true, kWho, "attackSpeedDiamond");
            game::SetActive(attackSpeedVideo, false, kWho, "attackSpeedVideo");
        };
        if (!stopToCheck) {
            if (p > coins && loaded && !Active(attackSpeedVideo) && ch->attackSpeed >= 1 &&
                ch->attackSpeed < kAttackSpeedCap) {
                game::SetActive(attackSpeedVideo, true, kWho, "attackSpeedVideo");
                ShowArrow(upgradeAttackSpeed, "upgradeAttackSpeed");
                game::SetActive(attackSpeedPrice, false, kWho, "attackSpeedPrice");
                game::SetActive(attackSpeedDiamond, false, kWho, "attackSpeedDiamond");
            }
            if (!loaded && Active(attackSpeedVideo)) restoreButton();
        }
        if (Active(attackSpeedVideo) && p < coins) restoreButton();
    }

    // 5. Eggs at the start.
    {
        const int p = BombCountPrice(ch->startBombCount);
        LevelArrow(upgradeSize, "upgradeSize", economy::kStartBombCount, ch->startBombCount,
                   Covers(myCoin, p), myCoin < p);
    }

    // 6-7. The start power-ups. At exactly kPowerUpPrice coins neither rule applies: the arrow stays as it
    // is.
    const struct {
        const fx::Obj& arrow;
        const char* field;
        bool bought;
    } powerUps[] = {{upgradeGun, "upgradeGun", ch->gunUpgrade}, {upgradeEgg, "upgradeEgg", ch->eggUpgrade}};
    for (const auto& u : powerUps) {
        if (myCoin > kPowerUpPrice && !Active(u.arrow)) ShowArrow(u.arrow, u.field);
        if (myCoin <= kPowerUpPrice - 1) HideArrow(u.arrow, u.field);
        if (u.bought && Active(u.arrow)) HideArrow(u.arrow, u.field);
    }

    for (const fx::Obj* a : {&upgradeAreaEffect, &upgradeAttackSpeed, &upgradeSize, &upgradeGun, &upgradeEgg})
        FollowBob(*a);

    // The cards' look: greyed where a press would be refused (the same comparisons as the buys).
    MarkAffordable(areaEffectText, areaEffectPrice,
                   ch->areaOfEffect < kAreaCap && !(AreaPrice(ch->areaOfEffect) < coins));
    MarkAffordable(attackSpeedText, attackSpeedPrice,
                   ch->attackSpeed < kAttackSpeedCap && !Active(attackSpeedVideo) &&
                       !(AttackSpeedPrice(ch->attackSpeed) < coins));
    MarkAffordable(startBombCountText, startBombCountPrice,
                   ch->startBombCount < kBombCountCap && !(BombCountPrice(ch->startBombCount) < myCoin));
    MarkAffordable(upgradeGunText, upgradeGunPrice, !ch->gunUpgrade && myCoin <= kPowerUpPrice);
    MarkAffordable(upgradeEggText, upgradeEggPrice, !ch->eggUpgrade && myCoin <= kPowerUpPrice);
}
