// Whole-game scenarios of the level end with the real content: a death and the retry, a castle won
// with the girl saved, a castle not cleared, the skip of a bonus castle, and an advert reward that
// arrives while no advert is shown.
#include "game/character/CameraFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/anim/Animator.h"
#include "platform/services/LocalAds.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Game {
    fxtest::GameHarness h;
    GameSetup* gs = nullptr;
    MyCharacterController* ch = nullptr;

    Game() {
        gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        ch = h.Find("Character")->GetBehaviour<MyCharacterController>();
    }
    /// The starting tap, off the interface, once the first second is over.
    void Start() {
        h.Frames(70);
        const fx::Vec2 s = h.scene().screenSize;
        h.Tap(s.x * 0.5f, s.y * 0.62f);
        h.Frames(2);
        ASSERT_TRUE(gs->gameStarted);
    }
    /// Runs until `done` holds or `seconds` have passed; false on the time-out.
    template <class F> bool RunUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            h.Frames(1);
        }
        return done();
    }
    std::string Text(const fx::Obj& o) const { return o->Get<fx::UIElement>()->text.text; }
    fx::PrefsStore& prefs() { return *h.host().platform().prefs; }
    /// The child of a castle progress icon that is showing (0 to come, 1 current, 2 done).
    static int IconState(const fx::Obj& icon) {
        for (int i = 0; i < 3; ++i)
            if (icon->child(i)->activeSelf()) return i;
        return -1;
    }
    int Ads(const char* call) { return h.scene().counters().ads[call]; }
};

TEST(GameFinish, DeathShowsTheFailScreenAndRetryReplaysTheSameCastle) {
    Game g;
    g.Start();
    g.h.Frames(30);
    fx::GameObject* castle = g.h.scene().FindWithTag("Castle");
    ASSERT_NE(castle, nullptr);
    const fx::Obj castleHandle = castle->handle();
    // Damage from an earlier attempt: a knocked block and two of three castle enemies gone.
    fx::GameObject* block = nullptr;
    for (fx::GameObject* b : g.h.scene().FindGameObjectsWithTag("castleBlocks"))
        for (fx::GameObject* a = b->parent(); a && !block; a = a->parent())
            if (a == castle) block = b;
    ASSERT_NE(block, nullptr);
    const fx::Vec3 knocked = block->localPosition() + fx::Vec3(0.3f, 0.5f, 0);
    block->setLocalPosition(knocked);
    g.gs->castleEnemyCount = 3;
    g.ch->castlePlayerEnemyKill = 2;

    g.ch->Count(-(g.ch->bombCount + 1), true, false);
    ASSERT_TRUE(g.RunUntil([&] { return g.gs->failScreen->activeSelf(); }, 2.0));
    g.h.Frames(30);
    EXPECT_TRUE(g.gs->gameDied);
    EXPECT_FALSE(g.gs->gameFinishObj->activeSelf());
    EXPECT_EQ(g.gs->level, 1);
    EXPECT_EQ(g.gs->castleLevel, 0);
    EXPECT_EQ(g.gs->baseLevel, 1);
    EXPECT_EQ(g.Text(g.gs->levelText), "Castle 1");
    EXPECT_EQ(Game::IconState(g.gs->castle1Obj), 1);
    for (const char* key : {"level", "castleLevel", "baseLevel"})
        EXPECT_FALSE(g.prefs().HasKey(key)) << key << " is only written by a win or a skip";

    g.h.Press("retryButton");
    g.h.Frames(12);
    EXPECT_FALSE(g.gs->failScreen->activeSelf());
    EXPECT_FALSE(g.gs->gameDied);
    EXPECT_TRUE(g.gs->canStart);
    EXPECT_EQ(g.h.scene().FindWithTag("Castle"), castleHandle.get()) << "the same castle";
    EXPECT_NEAR(glm::length(block->localPosition() - knocked), 0.0f, 1e-4f) << "with its damage";
    EXPECT_EQ(g.ch->castlePlayerEnemyKill, 2) << "and its kills";
    EXPECT_EQ(g.gs->castleEnemyCount, 3);
    EXPECT_EQ(g.Ads("ShowInterstitial"), 0) << "no interstitial on castle 1";
    EXPECT_TRUE(g.ch->mesh->activeSelf());
}

TEST(GameFinish, CastleWonSavesTheGirlAndAdvancesTheProgress) {
    Game g;
    g.Start();
    g.ch->bombCount = 20; // enough eggs to reach the castle whatever the track holds
    ASSERT_TRUE(g.RunUntil([&] { return g.ch->donce; }, 60.0)) << "the castle blast";
    // Every castle enemy is down, as the castle splash effects count them on removal.
    g.ch->castlePlayerEnemyKill = g.gs->castleEnemyCount;
    g.ch->gameWon = true;
    fx::GameObject* castle = g.h.scene().FindWithTag("Castle");
    fx::GameObject* cage = castle->child(3);
    fx::GameObject* girl = g.h.scene().FindWithTag("Princess");
    ASSERT_NE(girl, nullptr);
    ASSERT_EQ(girl->parent(), cage);
    const fx::Obj bars = cage->child(1)->handle();

    ASSERT_TRUE(g.RunUntil([&] { return g.ch->saveTheGirl; }, 5.0));
    EXPECT_FLOAT_EQ(g.ch->cameraFollow->camerOffsetGirl, 0.8f);
    ASSERT_TRUE(g.RunUntil([&] { return !bars; }, 5.0)) << "the cage opens";
    EXPECT_NEAR(cage->position().y, 3.0f, 1e-3f);
    EXPECT_TRUE(girl->Get<fx::Animator>()->GetBool("dance"));
    EXPECT_FALSE(g.gs->gameStarted);

    ASSERT_TRUE(g.RunUntil([&] { return g.gs->gameFinishObj->activeSelf(); }, 5.0));
    EXPECT_EQ(g.Text(g.gs->resultText), "AWESOME!");
    EXPECT_EQ(g.gs->baseLevel, 2);
    EXPECT_EQ(g.gs->castleLevel, 1);
    EXPECT_EQ(g.prefs().GetInt("baseLevel"), 2);
    EXPECT_EQ(g.prefs().GetInt("castleLevel"), 1);
    EXPECT_EQ(Game::IconState(g.gs->castle1Obj), 2);
    EXPECT_EQ(Game::IconState(g.gs->castle2Obj), 1);
    EXPECT_EQ(Game::IconState(g.gs->castle3Obj), 0);
    EXPECT_EQ(g.Text(g.gs->levelText), "Castle 2");
    EXPECT_EQ(g.Ads("ShowInterstitial"), 0) << "castle 1";
    EXPECT_EQ(g.h.scene().counters().services["IARManager.ShowRateUs"], 0);

    // The plain claim builds the next castle: a fresh one with two parts.
    ASSERT_TRUE(g.RunUntil([&] { return g.gs->claimNonVideoObj->localScale().x >= 1.0f; }, 3.0));
    const int coins = g.gs->myCoin;
    const int plain = std::stoi(g.Text(g.gs->claimText)) / 4;
    g.h.Press("claimNonVideoObj");
    EXPECT_EQ(g.gs->myCoin, coins + plain);
    // A won castle with wardrobe items left fills the item bar first; its OK goes on.
    ASSERT_TRUE(g.RunUntil([&] { return g.gs->okCloth->activeInHierarchy(); }, 4.0));
    g.h.Press("okCloth");
    g.h.Frames(12);
    EXPECT_TRUE(g.gs->canStart);
    EXPECT_NE(g.h.scene().FindWithTag("Castle"), castle);
    EXPECT_EQ(g.gs->castleEnemyCount, 2);
}

TEST(GameFinish, CastleNotClearedShowsHowManyAreLeft) {
    Game g;
    g.Start();
    g.ch->bombCount = 20;
    ASSERT_TRUE(g.RunUntil([&] { return g.ch->donce; }, 60.0));
    // The flung castle enemies are removed 1.5 s after the blast; whatever it took, two are left.
    g.h.Frames(150);
    ASSERT_FALSE(g.gs->gameFinishObj->activeSelf());
    g.gs->castleEnemyCount = g.ch->castlePlayerEnemyKill + 2;
    g.ch->gameWon = false;
    ASSERT_TRUE(g.RunUntil([&] { return g.gs->gameFinishObj->activeSelf(); }, 10.0));
    EXPECT_EQ(g.Text(g.gs->resultText), "YOU FAILED \n 2 LEFT!");
    EXPECT_EQ(g.gs->baseLevel, 1);
    EXPECT_EQ(g.Text(g.gs->claimNonVideoText).rfind("GET ", 0), 0u);
    EXPECT_FALSE(g.ch->mesh->activeSelf()) << "the character stayed hidden";
    EXPECT_TRUE(g.h.scene().FindWithTag("Princess")->Get<fx::Animator>()->GetBool("fail"));
}

TEST(GameFinish, SkippingTheBonusCastleOfLevelFiveBuildsAFreshOrdinaryCastle) {
    Game g;
    g.h.Frames(5);
    g.gs->level = 5;
    g.gs->castleLevel = 3;
    g.gs->baseLevel = 20;
    g.ch->gameWon = true;
    g.gs->GenerateWorld();
    g.h.Frames(5);
    fx::GameObject* bonus = g.h.scene().FindWithTag("Castle");
    ASSERT_NE(bonus, nullptr);
    const fx::Obj bonusHandle = bonus->handle();
    EXPECT_EQ(g.gs->castleEnemyCount, 0);

    // What the skip advert's reward handler calls.
    g.gs->CanSkip();
    EXPECT_TRUE(g.gs->skipped);
    EXPECT_EQ(g.gs->level, 6);
    EXPECT_EQ(g.gs->castleLevel, 0);
    EXPECT_EQ(g.gs->baseLevel, 21);
    EXPECT_EQ(g.prefs().GetInt("level"), 6);
    EXPECT_EQ(g.prefs().GetInt("castleLevel"), 0);
    EXPECT_EQ(g.prefs().GetInt("baseLevel"), 21);
    EXPECT_EQ(g.Text(g.gs->levelText), "Castle 21");
    EXPECT_EQ(Game::IconState(g.gs->castle1Obj), 1);
    g.h.Frames(2);
    EXPECT_FALSE(bonusHandle) << "the bonus castle is gone";
    fx::GameObject* fresh = g.h.scene().FindWithTag("Castle");
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh->child(3), nullptr);
    EXPECT_EQ(fresh->child(3)->name(), "cage") << "an ordinary castle, with the girl";
    EXPECT_GT(g.gs->castleEnemyCount, 0);
    EXPECT_EQ(g.ch->castlePlayerEnemyKill, 0);
    EXPECT_FALSE(g.ch->gameWon);
    g.h.Frames(130);
    EXPECT_FALSE(g.gs->skipped) << "cleared 2 s after the build";
}

TEST(GameFinish, AnAdvertRewardWithNoAdvertShownChangesNothing) {
    Game g;
    g.h.host().ads().options().fillRate = 0; // the network fills no advert
    g.Start();
    g.ch->bombCount = 20;
    ASSERT_TRUE(g.RunUntil(
        [&] { return g.gs->gameFinishObj->activeSelf() || g.gs->failScreen->activeSelf(); }, 60.0));
    ASSERT_TRUE(g.gs->gameFinishObj->activeSelf());
    ASSERT_TRUE(g.RunUntil([&] { return g.gs->claimNonVideoObj->localScale().x >= 1.0f; }, 3.0));
    const int coins = g.gs->myCoin;
    g.h.Press("claimButton");
    g.h.Frames(3);
    EXPECT_EQ(g.Ads("ShowQuadra"), 1);
    EXPECT_FALSE(g.h.host().ads().Resolve(fx::AdOutcome::Reward)) << "no advert is on screen";
    g.h.Frames(30);
    EXPECT_EQ(g.gs->myCoin, coins);
    EXPECT_TRUE(g.gs->gameFinishObj->activeSelf()) << "the end screen waits for a claim";
    const int base = g.gs->baseLevel;
    // A win offers no skip; the skip's advert path is the same from the other end screens.
    EXPECT_EQ(g.h.Find("skipButton"), nullptr);
    g.gs->Skip();
    g.h.Frames(30);
    EXPECT_EQ(g.Ads("ShowSkip"), 1);
    EXPECT_EQ(g.gs->baseLevel, base) << "the skip waits for its advert";
    EXPECT_FALSE(g.gs->skipped);
}

} // namespace
