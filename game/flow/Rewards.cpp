// The coin economy of a level end: the reward texts, the plain and the quadruple claim, and the
// skip of a castle against a rewarded advert.
#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/Economy.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "platform/core/Saturate.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIElement.h"

#include <string>

namespace {

constexpr const char* kWho = "GameSetup";
// What a level end pays is the economy's (Economy.h).
using game::economy::kAdvertFactor;
using game::economy::kCoinsForFullPower;
using game::economy::kFirstCastleCoinsPerLevel;

/// `head` followed by a number, built by appending (GCC 12 at -O3 warns falsely on "x" + to_string).
std::string WithNumber(const std::string& head, int n) {
    std::string s = head;
    s += std::to_string(n);
    return s;
}

} // namespace

void GameSetup::FillRewardTexts(int factor, const std::string& prefix) {
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) game::WarnMissing(kWho, "myCharacterController");
    const int k = ch ? ch->killedCountDeleted : 0;
    fx::UIElement* bar = ch ? game::UiOf(ch->powerFill, kWho, "MyCharacterController.powerFill") : nullptr;
    const float p = bar ? bar->image.fillAmount : 0.0f;

    if (castleLevel != 0) {
        // Kills by level by castle, plus up to 25 for a full power bar; the advert pays four times.
        const float b = static_cast<float>(fx::SatMul(k, level, fx::SatAdd(castleLevel, 1), factor));
        const float plain = b + kCoinsForFullPower * p;
        game::SetText(claimNonVideoText, WithNumber(prefix, fx::SatInt(plain)), kWho, "claimNonVideoText");
        game::SetText(claimText, std::to_string(fx::SatInt(plain * kAdvertFactor)), kWho, "claimText");
    } else {
        game::SetText(claimNonVideoText, WithNumber(prefix, fx::SatMul(level, kFirstCastleCoinsPerLevel)),
                      kWho, "claimNonVideoText");
        game::SetText(claimText, std::to_string(fx::SatMul(level, kFirstCastleCoinsPerLevel, kAdvertFactor)),
                      kWho, "claimText");
    }
    game::SetText(powerMultText, WithNumber("x", static_cast<int>(p * 10)), kWho, "powerMultText");
    game::SetText(manKillMultText, WithNumber("x", k), kWho, "manKillMultText");
}

fx::Co GameSetup::NonVideoCor() {
    co_await fx::WaitSeconds(2.0);
    if (claimNonVideoObj) {
        claimNonVideoObj->setLocalScale(fx::Vec3(1));
        if (auto* e = claimNonVideoObj->Get<fx::UIElement>()) ++e->look.pops; // it pops in, on screen
    } else
        game::WarnMissing(kWho, "claimNonVideoObj");
}

void GameSetup::GetCoin(bool quadra) {
    game::PlaySound(pop, kWho, "pop");
    if (quadra) {
        // The advert's reward pays four times; nothing changes until it does.
        if (AdMobScript* ads = admobScript.get())
            ads->ShowQuadra();
        else
            game::WarnMissing(kWho, "admobScript");
        return;
    }
    // The plain claim pays once: its button goes until the next end screen brings it back, so a
    // second tap in the 0.1 s before the next build cannot pay (and build) again.
    if (fx::GameObject* b = claimNonVideoObj.get()) {
        if (b->localScale() == fx::Vec3(0)) return;
        b->setLocalScale(fx::Vec3(0));
    }
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) game::WarnMissing(kWho, "myCharacterController");
    if (myCloths.size() != allCloths.size() && ch && ch->gameWon)
        OpenClothingSection();
    else
        StartCoroutine(GenerateWorldAfterGet());
    // The plain reward is a quarter of the advert's.
    myCoin = fx::SatAdd(myCoin, game::ReadNumber(claimText, kWho, "claimText") / kAdvertFactor);
    game::SetText(myCoinText, std::to_string(myCoin), kWho, "myCoinText");
    game::StoreInt(scene(), "myCoin", myCoin, kWho);
}

void GameSetup::Skip() {
    game::PlaySound(pop, kWho, "pop");
    if (AdMobScript* ads = admobScript.get())
        ads->ShowSkip();
    else
        game::WarnMissing(kWho, "admobScript");
}

void GameSetup::CanSkip() {
    // 1. Castle pieces torn down with the old castle do not count as kills.
    skipped = true;

    // 2-3. The castle counts as won.
    AdvanceCastle();

    // 4. Castle icons and the castle number, as at the level end.
    ShowCastleProgress();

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
