// The game controller's start-up, the settings toggles, the banner removal, the pointer-over-UI
// test and the wardrobe steps that start-up needs.
#include "game/flow/GameSetup.h"

#include "game/SceneRefs.h"
#include "game/character/CameraFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/Economy.h"
#include "game/flow/UpgradeCard.h"
#include "game/services/VibratorManager.h"
#include "platform/core/Saturate.h"
#include "platform/core/Scene.h"
#include "platform/render/model/VisualFx.h"
#include "platform/services/Platform.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"

using Kind = fx::PrefsStore::Kind;

namespace {

constexpr const char* kWho = "GameSetup";

// True when the key holds an int. A key stored with another kind (say "level" as text, from an
// edited file) counts as absent and is logged once, like PrefsStore's own reads do.
bool HasInt(const fx::PrefsStore& prefs, const char* key) {
    if (prefs.HasKeyOfKind(key, Kind::Int)) return true;
    if (prefs.HasKey(key))
        fx::LogWarning(std::string("prefs: key \"") + key + "\" is stored as " +
                       fx::PrefsStore::KindName(prefs.KindOf(key)) + ", not int: read as absent");
    return false;
}

// Stores a setting flag as 1 or 0.
void StoreFlag(fx::Scene& scene, const char* key, bool on) {
    if (fx::PrefsStore* p = scene.platform().prefs) p->SetInt(key, on ? 1 : 0);
}

} // namespace

void GameSetup::Start() {
    fx::Scene& s = scene();
    // 1. Sixty frames per second.
    s.targetFrameRate = 60;
    // 2. Only vibrates when the switch is already on (not on a fresh start: it is still false).
    VibratorManager::GeneralInGame::LastSecondsVibration(this);

    fx::PrefsStore* prefsPtr = s.platformOrNull() ? s.platform().prefs : nullptr;
    if (!prefsPtr) {
        game::WarnMissing(kWho, "prefs store");
        playVibration = true; // no "Vibration" key: vibration counts as on
    } else {
        fx::PrefsStore& prefs = *prefsPtr;
        // 3. Settings. An absent "Sound"/"Music" leaves the scene's setting and icons as they are.
        if (HasInt(prefs, "Sound")) SetSound(prefs.GetInt("Sound") == 1);
        if (HasInt(prefs, "Music")) SetMusic(prefs.GetInt("Music") == 1);
        if (HasInt(prefs, "Vibration"))
            SetVibration(prefs.GetInt("Vibration") == 1);
        else
            playVibration = true;
        s.musicOn = playMusic; // the scene's own setting when none is saved
        // No "ReduceMotion" key: the system's wish (a browser's prefers-reduced-motion), unsaved.
        if (HasInt(prefs, "ReduceMotion"))
            SetReduceMotion(prefs.GetInt("ReduceMotion") == 1);
        else
            ShowReduceMotion(s.platform().prefersReducedMotion);

        // 4. Wardrobe progress and the owned list.
        degree = prefs.GetInt("degree", 0);
        clothIndex = prefs.GetInt("clothIndex", 0);
        if (prefs.HasKeyOfKind("clothIndex", Kind::Int)) OpenExistingCloths();

        // 5. Worn items; an index outside the owned list is ignored by the equip steps.
        if (HasInt(prefs, "equipedHair")) {
            equipedIndexHair = prefs.GetInt("equipedHair");
            EntranceEquipHair(equipedIndexHair);
        }
        if (HasInt(prefs, "equipedCloth")) {
            equipIndexCloth = prefs.GetInt("equipedCloth");
            EntranceEquipCloth(equipIndexCloth);
        }

        // 6, 7. Coins and the level counters; a stored level 0 counts as absent.
        myCoin = prefs.GetInt("myCoin", 0);
        if (int stored = prefs.GetInt("level", 0); stored != 0) level = stored;
        castleLevel = prefs.GetInt("castleLevel", 0);
        if (HasInt(prefs, "baseLevel")) baseLevel = prefs.GetInt("baseLevel");
    }

    // 8. The character's upgrade levels, then 9. the shop texts.
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) game::WarnMissing(kWho, "myCharacterController");
    float attackSpeed = 0, areaOfEffect = 0;
    int startBombCount = 3;
    bool eggUpgrade = false, gunUpgrade = false;
    if (prefsPtr) {
        fx::PrefsStore& prefs = *prefsPtr;
        attackSpeed = prefs.GetFloat("attackSpeed", 0.0f);
        areaOfEffect = prefs.GetFloat("areaOfEffect", 0.0f);
        eggUpgrade = prefs.GetInt("startPowerUpEgg", 0) == 1;
        gunUpgrade = prefs.GetInt("startPowerUpGun", 0) == 1;
        // A stored 0 counts as absent: three eggs at the start.
        if (int stored = prefs.GetInt("startBombCount", 0); stored != 0) startBombCount = stored;
    }
    if (eggUpgrade) {
        game::SetText(upgradeEggText, game::economy::EggPowerUpLabel(), kWho, "upgradeEggText");
        game::SetText(upgradeEggPrice, game::economy::kOwnedPriceText, kWho, "upgradeEggPrice");
    }
    if (gunUpgrade) {
        game::SetText(upgradeGunText, game::economy::GunPowerUpLabel(), kWho, "upgradeGunText");
        game::SetText(upgradeGunPrice, game::economy::kOwnedPriceText, kWho, "upgradeGunPrice");
    }
    if (ch) {
        ch->attackSpeed = attackSpeed;
        ch->areaOfEffect = areaOfEffect;
        ch->eggUpgrade = eggUpgrade;
        ch->gunUpgrade = gunUpgrade;
        ch->startBombCount = startBombCount;
    }
    game::SetText(myCoinText, std::to_string(myCoin), kWho, "myCoinText");
    // The cards read their level even at a cap: "MAX" is written by a purchase only.
    game::ShowUpgradeCard(attackSpeedText, "attackSpeedText", attackSpeedPrice, "attackSpeedPrice",
                          game::economy::kAttackSpeed, attackSpeed);
    game::ShowUpgradeCard(startBombCountText, "startBombCountText", startBombCountPrice,
                          "startBombCountPrice", game::economy::kStartBombCount, startBombCount);
    game::ShowUpgradeCard(areaEffectText, "areaEffectText", areaEffectPrice, "areaEffectPrice",
                          game::economy::kAreaOfEffect, areaOfEffect);

    // 10. Upgrades onto the character, 11. the first level, 12. the tap block for one second.
    if (ch) ch->Upgrade();
    GenerateWorld();
    StartCoroutine(littleDelayOnStart());
}

fx::Co GameSetup::littleDelayOnStart() {
    co_await fx::WaitSeconds(1);
    inputBlock = false;
}

void GameSetup::SetMusic(bool open) {
    playMusic = open;
    scene().musicOn = open; // the calm loop under the screens follows the switch at once
    game::SetActive(musicOn, open, kWho, "musicOn");
    game::SetActive(musicOff, !open, kWho, "musicOff");
    StoreFlag(scene(), "Music", open);
    if (entrance) game::PlaySound(pop, kWho, "pop");
}

void GameSetup::SetSound(bool open) {
    playSound = open;
    game::SetActive(soundOn, open, kWho, "soundOn");
    game::SetActive(soundOff, !open, kWho, "soundOff");
    scene().listenerVolume = open ? 1.0f : 0.0f;
    StoreFlag(scene(), "Sound", open);
    if (entrance) game::PlaySound(pop, kWho, "pop");
}

void GameSetup::SetVibration(bool open) {
    playVibration = open;
    game::SetActive(vibrationOn, open, kWho, "vibrationOn");
    game::SetActive(vibrationOff, !open, kWho, "vibrationOff");
    StoreFlag(scene(), "Vibration", open);
    if (entrance) game::PlaySound(pop, kWho, "pop");
}

void GameSetup::ShowReduceMotion(bool on) {
    reduceMotion = on;
    game::SetActive(reduceMotionOn, on, kWho, "reduceMotionOn");
    game::SetActive(reduceMotionOff, !on, kWho, "reduceMotionOff");
    fx::SetReduceMotion(scene(), on);
}

void GameSetup::SetReduceMotion(bool on) {
    ShowReduceMotion(on);
    StoreFlag(scene(), "ReduceMotion", on);
    if (entrance) game::PlaySound(pop, kWho, "pop");
}

void GameSetup::OpenSettings() {
    entrance = true;
    game::PlaySound(pop, kWho, "pop");
    game::SetActive(settings, true, kWho, "settings");
}

void GameSetup::BackFromSettings() {
    game::PlaySound(pop, kWho, "pop");
    game::SetActive(settings, false, kWho, "settings");
}

void GameSetup::RemoveAds() {
    if (AdMobScript* ads = admobScript.get())
        ads->DisableBanner();
    else
        game::WarnMissing(kWho, "admobScript");
    adsRemoved = true;
}

bool GameSetup::IsPointerOverUIObject(fx::Scene& scene) {
    return !fx::RaycastAll(scene, scene.input().mousePosition()).empty();
}

// --- wardrobe at start-up ---

void GameSetup::OpenExistingCloths() {
    // A stored count beyond the list of items (an edited file) owns every item there is.
    const int n = std::min<int>(clothIndex, static_cast<int>(allCloths.size()));
    for (int i = 0; i < n; ++i) {
        ClothController* c = allCloths[static_cast<std::size_t>(i)].get();
        if (!c) {
            game::WarnMissing(kWho, "allCloths[" + std::to_string(i) + "]");
            continue;
        }
        myCloths.push_back(allCloths[static_cast<std::size_t>(i)]);
        fx::GameObject* b = c->button.get();
        if (fx::GameObject* owned = b ? b->child(0) : nullptr)
            owned->SetActive(true);
        else
            game::WarnMissing("ClothController", "button child 0");
    }
}

namespace {

// Deactivates (or activates) the item as worn and its worn marker (child 1 of its button).
void Wear(ClothController& c, bool on) {
    if (fx::GameObject* g = c.GO.get()) g->SetActive(on);
    if (fx::GameObject* b = c.button.get())
        if (fx::GameObject* marker = b->child(1)) marker->SetActive(on);
}

// Puts on owned item `index` of the given kind at start-up; nothing is stored.
bool EntranceEquip(std::vector<fx::Ref<ClothController>>& myCloths, int index, bool clothKind) {
    if (index < 0 || index >= static_cast<int>(myCloths.size())) return false;
    for (auto& r : myCloths)
        if (ClothController* c = r.get(); c && c->cloth == clothKind) Wear(*c, false);
    if (ClothController* c = myCloths[static_cast<std::size_t>(index)].get()) Wear(*c, true);
    return true;
}

} // namespace

void GameSetup::EntranceEquipHair(int index) {
    if (EntranceEquip(myCloths, index, false)) equipedIndexHair = index;
}

void GameSetup::EntranceEquipCloth(int index) {
    if (EntranceEquip(myCloths, index, true)) equipIndexCloth = index;
}
