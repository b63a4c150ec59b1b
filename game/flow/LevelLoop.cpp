// The controller's part of a run: the frame step (progress bar, the starting tap), the level end
// with its progress advance and end screens, and the retry.
#include "game/SceneRefs.h"
#include "game/character/CameraFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/CannonController.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Saturate.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"

#include <string>

namespace {

constexpr const char* kWho = "GameSetup";
// The bar is full 28 units before the end piece's centre.
constexpr float kProgressLead = 28.0f;
constexpr float kMusicVolume = 0.65f;
constexpr fx::Vec2 kEggCounterInRun{40, -20};
constexpr float kScreenTweenSeconds = 0.25f;

/// Pops an end screen up: shown, then scaled from where it is to 1.
void PopUp(const fx::Obj& o, const char* field) {
    if (!o) {
        game::WarnMissing(kWho, field);
        return;
    }
    o->SetActive(true);
    fx::tween::Scale(o.get(), fx::Vec3(1), kScreenTweenSeconds);
}

/// The win card's celebration, on screen only: confetti over the card, the coins of the plain
/// claim counted up in its lower half while the claim button waits its two seconds, and the
/// advert's number counting up with them.
void CelebrateWin(const fx::Obj& card, const fx::Obj& claimText) {
    fx::UIElement* c = card ? card->Get<fx::UIElement>() : nullptr;
    fx::UIElement* t = claimText ? claimText->Get<fx::UIElement>() : nullptr;
    if (!c || !t) return;
    long long quadra = 0;
    for (char d : t->text.text)
        if (d >= '0' && d <= '9' && quadra < 1000000000000LL) quadra = quadra * 10 + (d - '0');
    ++c->look.bursts;
    ++c->look.tallies;
    c->look.tally = quadra / 4; // what the plain claim pays (GetCoin's reading of the same text)
    ++t->look.countUps;
}

/// One castle progress icon: child 0 still to come, 1 current, 2 done; exactly one is active.
void SetIcon(const fx::Obj& icon, int state, const char* field) {
    if (!icon) {
        game::WarnMissing(kWho, field);
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (fx::GameObject* c = icon->child(i)) c->SetActive(i == state);
}

} // namespace

void GameSetup::Update() {
    // 1. Upgrade hint arrows while the start screen is up.
    if (canStart) UpgradeHintArrows();

    // 2. Progress bar: forward position over the distance to 28 units before the end piece.
    MyCharacterController* ch = myCharacterController.get();
    if (fx::GameObject* bar = progressBar.get()) {
        if (auto* img = bar->Get<fx::UIElement>()) {
            const float span = static_cast<float>(startSize) - kProgressLead;
            const float z = character ? character->position().z : 0.0f;
            img->image.fillAmount = span > 0 ? fx::Clamp01(z / span) : 0.0f;
        }
    }

    // 3. The starting tap: a press this frame, off the UI, on the start screen, once the first
    //    second is over. The cheap tests go first; the UI hit test walks every element.
    if (input().GetMouseButtonDown(0) && canStart && !inputBlock && !IsPointerOverUIObject(scene())) {
        if (ch && ch->mainMusicLoop) {
            fx::GameObject* music = ch->mainMusicLoop.get();
            if (auto* src = music->Get<fx::AudioSource>()) src->volume = kMusicVolume;
            // Activation starts the loop from its beginning (it plays on awake).
            if (playMusic) music->SetActive(true);
        } else {
            game::WarnMissing(kWho, "mainMusicLoop");
        }
        canStart = false;
        gameStarted = true;
        game::SetActive(startButton, false, kWho, "startButton");
        game::SetActive(attackSpeedButton, false, kWho, "attackSpeedButton");
        game::SetActive(startBombCountButton, false, kWho, "startBombCountButton");
        game::SetActive(areaEffectButton, false, kWho, "areaEffectButton");
        game::SetActive(allUpgrades, false, kWho, "allUpgrades");
        // The character starts moving with its next late update.
        if (auto* rb = ch ? ch->go().Get<fx::Rigidbody>() : nullptr)
            rb->setKinematic(false);
        else
            game::WarnMissing(kWho, "character's Rigidbody");
        game::SetActive(inGameProgress, true, kWho, "inGameProgress");
        game::SetActive(progressLevel, false, kWho, "progressLevel");
        game::SetActive(openClothGO, false, kWho, "openClothGO");
        game::SetActive(settingsButton, false, kWho, "settingsButton");
        if (fx::UIElement* e = game::UiOf(eggCounter, kWho, "eggCounter"))
            e->anchoredPosition = kEggCounterInRun;
        game::SetActive(remotConfigThing, false, kWho, "remotConfigThing");
        game::SetActive(remotConfightThingText, false, kWho, "remotConfightThingText");
    }

    // 4. Wardrobe progress animation and the save of "degree".
    if (canUpgrade) ClothProgressStep();
}

void GameSetup::EndGame(bool onStart) {
    // 1. The castle's big cannons stop firing.
    for (fx::GameObject* o : scene().FindGameObjectsWithTag("bigCannon"))
        if (auto* cc = o->GetBehaviour<CannonController>()) cc->canAttack = false;

    MyCharacterController* ch = myCharacterController.get();
    if (!ch) game::WarnMissing(kWho, "myCharacterController");
    const bool won = ch && ch->gameWon;

    // 2. A win advances the castle counters; the bonus castle leads to the next level.
    if (!gameDied && won && !onStart) AdvanceCastle();

    // 3-4. Castle icons and the castle number.
    ShowCastleProgress();

    // 5. The end screen. The castle number at the top already counts the next castle after a
    //    win: it stays hidden while this castle's result is up (the next build shows it again).
    if (!onStart) {
        game::SetActive(levelShower, false, kWho, "levelShower");
        if (gameDied) {
            game::SetActive(blackFilter, true, kWho, "blackFilter");
            PopUp(failScreen, "failScreen");
        }
        if (won && !gameDied) {
            game::SetActive(blackFilter, true, kWho, "blackFilter");
            PopUp(gameFinishObj, "gameFinishObj");
            game::SetText(resultText, "AWESOME!", kWho, "resultText");
            game::PlaySound(win, kWho, "win");
            game::SetActive(skipButton, false, kWho, "skipButton");
            if (claimNonVideoObj) claimNonVideoObj->setLocalScale(fx::Vec3(0));
            FillRewardTexts(20, "CLAIM ");
            CelebrateWin(gameFinishObj, claimText);
            StartCoroutine(NonVideoCor());
        }
        if (!won && !gameDied) {
            game::PlaySound(loose, kWho, "loose");
            game::SetActive(skipButton, true, kWho, "skipButton");
            game::SetActive(blackFilter, true, kWho, "blackFilter");
            PopUp(gameFinishObj, "gameFinishObj");
            const int left = castleEnemyCount - (ch ? ch->castlePlayerEnemyKill : 0);
            game::SetText(resultText, "YOU FAILED \n " + std::to_string(left) + " LEFT!", kWho, "resultText");
            if (claimNonVideoObj) claimNonVideoObj->setLocalScale(fx::Vec3(0));
            FillRewardTexts(10, "GET ");
            StartCoroutine(NonVideoCor());
        }
    }

    // 6. The castle enemies removed are counted afresh for the next run.
    if (ch) ch->killedCountDeleted = 0;
}

void GameSetup::AdvanceCastle() {
    // The three keys of a castle won or skipped are written together: a crash between them would
    // leave, say, a new level with the old castle number (the bonus castle played again, three
    // castles skipped).
    fx::PrefsBatch batch(game::Prefs(scene()));
    baseLevel = fx::SatAdd(baseLevel, 1);
    game::StoreInt(scene(), "baseLevel", baseLevel, kWho);
    if (castleLevel < kBonusCastle) {
        castleLevel += 1;
    } else {
        castleLevel = 0;
        level = fx::SatAdd(level, 1);
        game::StoreInt(scene(), "level", level, kWho);
    }
    game::StoreInt(scene(), "castleLevel", castleLevel, kWho);
}

void GameSetup::ShowCastleProgress() {
    // Castle icons: those before castleLevel done, its own current, the rest still to come.
    // Any stored value stays in range: 3 and above show all done, negatives all to come.
    const fx::Obj* icons[3] = {&castle1Obj, &castle2Obj, &castle3Obj};
    const char* names[3] = {"castle1Obj", "castle2Obj", "castle3Obj"};
    for (int i = 0; i < 3; ++i)
        SetIcon(*icons[i], i < castleLevel ? 2 : (i == castleLevel ? 1 : 0), names[i]);
    game::SetText(levelText, "Castle " + std::to_string(baseLevel), kWho, "levelText");
}

void GameSetup::RetryButton() {
    StartCoroutine(GenerateWorldCor());
    // No interstitial on the very first castle, nor once ads are removed.
    if (!adsRemoved && baseLevel != 1) {
        if (AdMobScript* ads = admobScript.get())
            ads->ShowInterstitial();
        else
            game::WarnMissing(kWho, "admobScript");
    }
}

fx::Co GameSetup::GenerateWorldCor() {
    co_await fx::WaitSeconds(0.1);
    GenerateWorld();
    game::PlaySound(pop, kWho, "pop");
}
