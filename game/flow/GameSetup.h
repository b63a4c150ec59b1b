#pragma once
// The game controller: saved progress, run flags, every UI, sound, material and track reference the
// game flow needs; builds each level; runs the start screen and the level end.
#include "game/flow/ClothController.h"
#include "game/services/AdMobScript.h"
#include "game/services/IARManager.h"
#include "platform/core/Behaviour.h"

#include <string>
#include <vector>

namespace fx {
class Material;
struct Image;
} // namespace fx

class MyCharacterController;

class GameSetup : public fx::BehaviourT<GameSetup> {
  public:
    FX_BEHAVIOUR(GameSetup);

    /// castleLevel of a level's bonus castle (after castles 0, 1 and 2).
    static constexpr int kBonusCastle = 3;

    // --- progress (saved) ---
    int level = 1;
    int castleLevel = 0;
    int baseLevel = 1;
    int myCoin = 0;
    int degree = 0;
    int clothIndex = 0;
    int equipIndexCloth = -1;
    int equipedIndexHair = -1;

    // --- per-run flags ---
    bool gameStarted = false;
    bool gameDied = false;
    bool canStart = false;
    bool inputBlock = true;
    bool skipped = false;
    bool stopToCheck = false;
    bool canUpgrade = false;
    bool entrance = false;
    bool adsRemoved = false;
    bool playMusic = true;
    bool playSound = true;
    /// Haptic feedback on: the one switch of this game, which every haptic preset reads (a second
    /// game in the same process has its own).
    bool playVibration = false;

    // --- level build state ---
    int startSize = 10;
    bool shortBefore = true;
    int decreaseAmount = 0;
    int generateSize = 0;
    int castleEnemyCount = 0;

    // --- wardrobe state ---
    std::vector<fx::Ref<ClothController>> myCloths;
    std::vector<fx::Ref<ClothController>> allCloths;
    float clothProgressInt = 0;
    /// Where SaveTexture writes the preview picture (a development setting); empty: the data
    /// folder's "wardrobe_preview.png".
    std::string saveTexturePath;

    // --- character ---
    fx::Ref<MyCharacterController> myCharacterController;
    fx::Obj character, head;

    // --- screen before the run ---
    fx::Obj startButton, attackSpeedButton, startBombCountButton, areaEffectButton, allUpgrades, openClothGO,
        settingsButton, progressLevel, levelShower, eggCounter, tapTap, remotConfigThing,
        remotConfightThingText;

    // --- upgrade shop ---
    fx::Obj attackSpeedPrice, startBombCountPrice, areaEffectPrice, upgradeEggPrice, upgradeGunPrice,
        attackSpeedText, startBombCountText, areaEffectText, upgradeEggText, upgradeGunText, myCoinText;
    fx::Obj upgradeAttackSpeed, upgradeSize, upgradeAreaEffect, upgradeEgg, upgradeGun, attackSpeedDiamond,
        attackSpeedVideo;

    // --- run ---
    fx::Obj inGameProgress, progressBar;

    // --- level end ---
    fx::Obj failScreen, blackFilter, gameFinishObj, resultText, claimNonVideoObj, claimNonVideoText,
        claimText, powerMultText, manKillMultText, levelText, castle1Obj, castle2Obj, castle3Obj, adNotReady;
    /// The skip offer of the win/not-cleared screen: shown when the castle was not cleared, hidden
    /// on a win (there it would skip a castle never played and drop the win's coins). The fail
    /// screen carries its own.
    fx::Obj skipButton;

    // --- wardrobe ---
    fx::Obj clothRewardObj, clothProgess, clothProgressText, getCloth, skipCloth, okCloth, myClothsGO,
        backButton, rt;

    // --- settings ---
    fx::Obj settings, musicOn, musicOff, soundOn, soundOff, vibrationOn, vibrationOff;
    /// The settings panel's "reduce motion" switch (shakes and flashes turned down) and its state.
    fx::Obj reduceMotionOn, reduceMotionOff;
    bool reduceMotion = false;

    // --- sounds (objects with an audio source) ---
    fx::Obj win, loose, rewardCloth, purchase, purchaseFail, pop, prize, saveTheGirlSound,
        saveTheGirlFailSound, cageDownSound;

    // --- level build ---
    std::vector<fx::Obj> level00Maps, level0Maps, level1Maps, level2Maps, level3Maps, level4Maps, level5Maps,
        level6Maps, bonusMaps;
    fx::Obj level00End, level0End, level1End, level2End, level3End, level4End, level5End, level6End,
        bonusFinish;
    fx::Obj castleBase, bonusCastle;
    fx::Material* waterMaterial = nullptr;
    fx::Material* level1Material = nullptr;
    fx::Material* level2Material = nullptr;
    fx::Material* level3Material = nullptr;
    fx::Material* level4Material = nullptr;
    fx::Material* level5Material = nullptr;
    fx::Material* obstacleMaterial = nullptr;
    fx::Material* materialColor = nullptr;
    fx::Obj splash, splashCastle, girlSaveExplosion;

    // --- services ---
    fx::Ref<AdMobScript> admobScript;
    fx::Ref<IARManager> _IARManager;

    template <class V> void Reflect(V& v) {
        v("level", level);
        v("castleLevel", castleLevel);
        v("baseLevel", baseLevel);
        v("myCoin", myCoin);
        v("degree", degree);
        v("clothIndex", clothIndex);
        v("equipIndexCloth", equipIndexCloth);
        v("equipedIndexHair", equipedIndexHair);
        v("gameStarted", gameStarted);
        v("gameDied", gameDied);
        v("canStart", canStart);
        v("inputBlock", inputBlock);
        v("skipped", skipped);
        v("stopToCheck", stopToCheck);
        v("canUpgrade", canUpgrade);
        v("entrance", entrance);
        v("adsRemoved", adsRemoved);
        v("playMusic", playMusic);
        v("playSound", playSound);
        v("playVibration", playVibration);
        v("startSize", startSize);
        v("shortBefore", shortBefore);
        v("decreaseAmount", decreaseAmount);
        v("generateSize", generateSize);
        v("castleEnemyCount", castleEnemyCount);
        v("myCloths", myCloths);
        v("allCloths", allCloths);
        v("clothProgressInt", clothProgressInt);
        v("saveTexturePath", saveTexturePath);
        v("myCharacterController", myCharacterController);
        v("character", character);
        v("head", head);
        v("startButton", startButton);
        v("attackSpeedButton", attackSpeedButton);
        v("startBombCountButton", startBombCountButton);
        v("areaEffectButton", areaEffectButton);
        v("allUpgrades", allUpgrades);
        v("openClothGO", openClothGO);
        v("settingsButton", settingsButton);
        v("progressLevel", progressLevel);
        v("levelShower", levelShower);
        v("eggCounter", eggCounter);
        v("tapTap", tapTap);
        v("remotConfigThing", remotConfigThing);
        v("remotConfightThingText", remotConfightThingText);
        v("attackSpeedPrice", attackSpeedPrice);
        v("startBombCountPrice", startBombCountPrice);
        v("areaEffectPrice", areaEffectPrice);
        v("upgradeEggPrice", upgradeEggPrice);
        v("upgradeGunPrice", upgradeGunPrice);
        v("attackSpeedText", attackSpeedText);
        v("startBombCountText", startBombCountText);
        v("areaEffectText", areaEffectText);
        v("upgradeEggText", upgradeEggText);
        v("upgradeGunText", upgradeGunText);
        v("myCoinText", myCoinText);
        v("upgradeAttackSpeed", upgradeAttackSpeed);
        v("upgradeSize", upgradeSize);
        v("upgradeAreaEffect", upgradeAreaEffect);
        v("upgradeEgg", upgradeEgg);
        v("upgradeGun", upgradeGun);
        v("attackSpeedDiamond", attackSpeedDiamond);
        v("attackSpeedVideo", attackSpeedVideo);
        v("inGameProgress", inGameProgress);
        v("progressBar", progressBar);
        v("failScreen", failScreen);
        v("blackFilter", blackFilter);
        v("gameFinishObj", gameFinishObj);
        v("resultText", resultText);
        v("claimNonVideoObj", claimNonVideoObj);
        v("claimNonVideoText", claimNonVideoText);
        v("claimText", claimText);
        v("powerMultText", powerMultText);
        v("manKillMultText", manKillMultText);
        v("levelText", levelText);
        v("castle1Obj", castle1Obj);
        v("castle2Obj", castle2Obj);
        v("castle3Obj", castle3Obj);
        v("adNotReady", adNotReady);
        v("skipButton", skipButton);
        v("clothRewardObj", clothRewardObj);
        v("clothProgess", clothProgess);
        v("clothProgressText", clothProgressText);
        v("getCloth", getCloth);
        v("skipCloth", skipCloth);
        v("okCloth", okCloth);
        v("myClothsGO", myClothsGO);
        v("backButton", backButton);
        v("rt", rt);
        v("settings", settings);
        v("musicOn", musicOn);
        v("musicOff", musicOff);
        v("soundOn", soundOn);
        v("soundOff", soundOff);
        v("vibrationOn", vibrationOn);
        v("vibrationOff", vibrationOff);
        v("reduceMotionOn", reduceMotionOn);
        v("reduceMotionOff", reduceMotionOff);
        v("reduceMotion", reduceMotion);
        v("win", win);
        v("loose", loose);
        v("rewardCloth", rewardCloth);
        v("purchase", purchase);
        v("purchaseFail", purchaseFail);
        v("pop", pop);
        v("prize", prize);
        v("saveTheGirlSound", saveTheGirlSound);
        v("saveTheGirlFailSound", saveTheGirlFailSound);
        v("cageDownSound", cageDownSound);
        v("level00Maps", level00Maps);
        v("level0Maps", level0Maps);
        v("level1Maps", level1Maps);
        v("level2Maps", level2Maps);
        v("level3Maps", level3Maps);
        v("level4Maps", level4Maps);
        v("level5Maps", level5Maps);
        v("level6Maps", level6Maps);
        v("bonusMaps", bonusMaps);
        v("level00End", level00End);
        v("level0End", level0End);
        v("level1End", level1End);
        v("level2End", level2End);
        v("level3End", level3End);
        v("level4End", level4End);
        v("level5End", level5End);
        v("level6End", level6End);
        v("bonusFinish", bonusFinish);
        v("castleBase", castleBase);
        v("bonusCastle", bonusCastle);
        v("waterMaterial", waterMaterial);
        v("level1Material", level1Material);
        v("level2Material", level2Material);
        v("level3Material", level3Material);
        v("level4Material", level4Material);
        v("level5Material", level5Material);
        v("obstacleMaterial", obstacleMaterial);
        v("materialColor", materialColor);
        v("splash", splash);
        v("splashCastle", splashCastle);
        v("girlSaveExplosion", girlSaveExplosion);
        v("admobScript", admobScript);
        v("_IARManager", _IARManager);
    }

    // --- start-up and settings (GameSetup.cpp) ---
    void Start() override;
    void SetMusic(bool open);
    void SetSound(bool open);
    void SetVibration(bool open);
    /// Turns the shakes and flashes of the picture down (on) or back up, and saves it.
    void SetReduceMotion(bool on);
    /// The switch's state shown and handed to the picture, not saved.
    void ShowReduceMotion(bool on);
    void OpenSettings();
    void BackFromSettings();
    void RemoveAds();
    /// True when a UI element of `scene` lies under its pointer.
    static bool IsPointerOverUIObject(fx::Scene& scene);
    fx::Co littleDelayOnStart();

    // --- wardrobe at start-up (GameSetup.cpp) ---
    void OpenExistingCloths();
    void EntranceEquipHair(int index);
    void EntranceEquipCloth(int index);

    // --- level build, finish and theme (LevelGeneration.cpp) ---
    void GenerateWorld();
    void GenerateMap();
    /// The level's track and obstacle colours and splash variant (once per chunk of an ordinary castle).
    void ApplyTheme();
    /// Water colours and sky for index level % 5 (any int is folded into 0..4).
    void ChangeEnviorment(int index);
    /// Scales every enemy's area marker to the character's blast size (after a build and an area buy).
    void RescaleAreaMarkers();
    fx::Co DelayForBug();
    fx::Co VisibleBug();

    // --- level loop and level end (LevelLoop.cpp) ---
    void Update() override;
    void EndGame(bool onStart);
    void RetryButton();
    fx::Co GenerateWorldCor();
    /// A castle won: the castle number goes up, and after the bonus castle the next level starts
    /// at castle 0; all three counters are saved.
    void AdvanceCastle();
    /// The castle progress icons and the "Castle N" text for the current counters.
    void ShowCastleProgress();

    // --- rewards and skip (Rewards.cpp) ---
    /// Fills the reward texts of an end screen with factor F and a prefix ("CLAIM ", "GET ").
    void FillRewardTexts(int factor, const std::string& prefix);
    fx::Co NonVideoCor();
    void GetCoin(bool quadra);
    void Skip();
    void CanSkip();
    fx::Co GenerateWorldAfterGet();

    // --- upgrade shop (Shop.cpp; prices and caps in game/flow/Economy.h) ---
    /// One attack-speed level (economy::kAttackSpeed); from level 1 on, a shortfall requests the
    /// upgrade advert instead of refusing.
    void IncreaseAttackSpeed();
    /// One more egg at the start (economy::kStartBombCount).
    void IncreaseBombStartCount();
    /// One blast-area level (economy::kAreaOfEffect); rescales the enemies' markers.
    void IncreaseAreaOfEffect();
    /// The egg power-up start bonus, once, for economy::kPowerUpPrice coins.
    void IncreasePowerUpEgg();
    /// The gun power-up start bonus, once, for economy::kPowerUpPrice coins.
    void IncreasePowerUpGun();
    /// 0.1 s, then the upgrade advert; 1 s later the attack-speed offer checks resume.
    fx::Co littleDelayShowUpgrade();
    /// The bobbing hint arrows over what the coins can buy and the attack-speed advert offer
    /// (each frame while the start screen is up).
    void UpgradeHintArrows();

    // --- wardrobe (Wardrobe.cpp) ---
    /// Wardrobe button of clothing item `index`: puts it on, or takes it off when worn; stores
    /// "equipedCloth".
    void EquipCloth(int index);
    /// Wardrobe button of hair item `index`: puts it on, or takes it off when worn; stores
    /// "equipedHair".
    void EquipHair(int index);
    /// Opens the wardrobe panel over the start screen.
    void OpenMyCloths();
    /// Closes the wardrobe panel and brings the start screen back.
    void BackFromMyCloths();
    /// Opens the item reward screen after a won level's coin claim and fills its bar by a quarter.
    void OpenClothingSection();
    /// Claim (or OK) on the item reward screen: the item advert at a full bar, else the next level.
    void GetCloth();
    /// Leaves the item locked, empties the bar and builds the next level.
    void SkipCloth();
    /// 0.5 s, then the bar animates; afterwards the claim and skip buttons or the OK button.
    fx::Co ClothProgress();
    /// 0.1 s, then the bar is emptied (saved) and the next level is built.
    fx::Co GenerateWorldAfterCloth();
    /// The bar's animation while canUpgrade: 12 percent per second up to the next quarter; saves
    /// "degree" (each frame while it runs).
    void ClothProgressStep();
    /// Development tool: the preview as a 512 x 512 RGBA picture (transparent when the platform
    /// cannot read the render target back).
    fx::Image toTexture2D(const fx::Obj& rTex);
    /// Development tool: writes toTexture2D(rt) as PNG to saveTexturePath; false when it could not.
    bool SaveTexture();
};
