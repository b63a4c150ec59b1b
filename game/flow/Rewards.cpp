// The coin economy of a level end: the reward texts, the plain and the quadruple claim, and the
// skip of a castle against a rewarded advert.
#include "game/character/MissingRef.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/services/Platform.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"

#include <charconv>
#include <string>

namespace {

constexpr const char* kWho = "GameSetup";
constexpr float kCoinsForFullPower = 25.0f;
constexpr int kAdvertFactor = 4;
// A level's first castle (the bonus castle just won, or the first castle failed) pays a flat
// amount per level.
constexpr int kFirstCastleCoinsPerLevel = 1000;

fx::UIElement* UiOf(const fx::Obj& o, const char* field) {
    fx::UIElement* e = o ? o->Get<fx::UIElement>() : nullptr;
    if (!e) game::WarnMissing(kWho, field);
    return e;
}

void SetText(const fx::Obj& o, const std::string& text, const char* field) {
    if (fx::UIElement* e = UiOf(o, field)) e->SetText(text);
}

void PlaySound(const fx::Obj& o, const char* field) {
    fx::AudioSource* s = o ? o->Get<fx::AudioSource>() : nullptr;
    if (s)
        s->Play();
    else
        game::WarnMissing(kWho, field);
}

void StoreInt(fx::Scene& s, const char* key, int value) {
    fx::Platform* p = s.platformOrNull();
    if (p && p->prefs)
        p->prefs->SetInt(key, value);
    else
        game::WarnMissing(kWho, "prefs store");
}

/// The whole text as a decimal integer; anything else (a prefix, an empty text) reads as 0.
int ReadNumber(const fx::Obj& o, const char* field) {
    fx::UIElement* e = UiOf(o, field);
    if (!e) return 0;
    const std::string& t = e->text.text;
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return 0;
    return v;
}

/// `head` followed by a number, built by appending (GCC 12 at -O3 warns falsely on "x" + to_string).
std::string WithNumber(const std::string& head, int n) {
    std::string s = head;
    s += std::to_string(n);
    return s;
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

void GameSetup::FillRewardTexts(int factor, const std::string& prefix) {
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) game::WarnMissing(kWho, "myCharacterController");
    const int k = ch ? ch->killedCountDeleted : 0;
    fx::UIElement* bar = ch ? UiOf(ch->powerFill, "MyCharacterController.powerFill") : nullptr;
    const float p = bar ? bar->image.fillAmount : 0.0f;

    if (castleLevel != 0) {
        // Kills by level by castle, plus up to 25 for a full power bar; the advert pays four times.
        const float b = static_cast<float>(k * level * (castleLevel + 1) * factor);
        const float plain = b + kCoinsForFullPower * p;
        SetText(claimNonVideoText, WithNumber(prefix, static_cast<int>(plain)), "claimNonVideoText");
        SetText(claimText, std::to_string(static_cast<int>(plain * kAdvertFactor)), "claimText");
    } else {
        SetText(claimNonVideoText, WithNumber(prefix, level * kFirstCastleCoinsPerLevel),
                "claimNonVideoText");
        SetText(claimText, std::to_string(level * kFirstCastleCoinsPerLevel * kAdvertFactor), "claimText");
    }
    SetText(powerMultText, WithNumber("x", static_cast<int>(p * 10)), "powerMultText");
    SetText(manKillMultText, WithNumber("x", k), "manKillMultText");
}

fx::Co GameSetup::NonVideoCor() {
    co_await fx::WaitSeconds(2.0);
    if (claimNonVideoObj)
        claimNonVideoObj->setLocalScale(fx::Vec3(1));
    else
        game::WarnMissing(kWho, "claimNonVideoObj");
}

void GameSetup::GetCoin(bool quadra) {
    PlaySound(pop, "pop");
    if (quadra) {
        // The advert's reward pays four times; nothing changes until it does.
        if (AdMobScript* ads = admobScript.get())
            ads->ShowQuadra();
        else
            game::WarnMissing(kWho, "admobScript");
        return;
    }
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) game::WarnMissing(kWho, "myCharacterController");
    if (myCloths.size() != allCloths.size() && ch && ch->gameWon)
        OpenClothingSection();
    else
        StartCoroutine(GenerateWorldAfterGet());
    // The plain reward is a quarter of the advert's.
    myCoin += ReadNumber(claimText, "claimText") / kAdvertFactor;
    SetText(myCoinText, std::to_string(myCoin), "myCoinText");
    StoreInt(scene(), "myCoin", myCoin);
}

void GameSetup::Skip() {
    PlaySound(pop, "pop");
    if (AdMobScript* ads = admobScript.get())
        ads->ShowSkip();
    else
        game::WarnMissing(kWho, "admobScript");
}

void GameSetup::CanSkip() {
    // 1. Castle pieces torn down with the old castle do not count as kills.
    skipped = true;

    // 2-3. The castle counts as won.
    baseLevel += 1;
    StoreInt(scene(), "baseLevel", baseLevel);
    if (castleLevel > 2) {
        castleLevel = 0;
        level += 1;
        StoreInt(scene(), "level", level);
    } else {
        castleLevel += 1;
    }
    StoreInt(scene(), "castleLevel", castleLevel);

    // 4. Castle icons and the castle number, as at the level end.
    const fx::Obj* icons[3] = {&castle1Obj, &castle2Obj, &castle3Obj};
    const char* names[3] = {"castle1Obj", "castle2Obj", "castle3Obj"};
    for (int i = 0; i < 3; ++i)
        SetIcon(*icons[i], i < castleLevel ? 2 : (i == castleLevel ? 1 : 0), names[i]);
    SetText(levelText, WithNumber("Castle ", baseLevel), "levelText");

    // 5. A won castle, so the next build places a fresh one.
    if (MyCharacterController* ch = myCharacterController.get()) {
        ch->killedCountDeleted = 0;
        ch->gameWon = true;
        ch->castlePlayerEnemyKill = 0;
    } else {
        game::WarnMissing(kWho, "myCharacterController");
    }

    // 6. The next castle.
    GenerateWorld();
}

fx::Co GameSetup::GenerateWorldAfterGet() {
    co_await fx::WaitSeconds(0.1);
    GenerateWorld();
}
