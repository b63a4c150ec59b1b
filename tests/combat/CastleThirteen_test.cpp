// Castle 13, the first castle with all twelve parts, played from a store saved at the start of
// level 4 (as a player who has just won the bonus castle of level 3 has it): the eggs an ordinary
// run of level 4's track brings to the blast clear it, and a castle left standing is finished on
// the retry by another ordinary run.
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Scene.h"
#include "platform/services/LocalAds.h"
#include "platform/storage/SqlitePrefs.h"
#include "platform/ui/UIElement.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// The store at the start of level 4: castle 13 next, eggs at the start bought up to 8 (what the
/// bot has there, `fendrix balance`'s "eggs at start").
std::string LevelFourStore(const std::string& name) {
    const fs::path path = fs::path(fxtest::ScratchDir("castle13")) / (name + ".db");
    fs::remove(path);
    auto store = fx::SqlitePrefs::Open(path.string());
    EXPECT_NE(store, nullptr);
    if (store) {
        store->SetInt("level", 4);
        store->SetInt("baseLevel", 13);
        store->SetInt("castleLevel", 0);
        store->SetInt("startBombCount", 8);
        store->SetInt("myCoin", 0);
    }
    return path.string();
}

class CastleThirteen {
  public:
    explicit CastleThirteen(const std::string& prefs) : h(prefs) {
        h.Frames(70); // the start tap is blocked for the first second
        gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        ch = h.Find("Character")->GetBehaviour<MyCharacterController>();
    }

    /// One attempt: the run starts, the character is put just before the run-up in lane `x`, and
    /// reaches the blast with `eggs` eggs and a full power bar. Returns the result screen's text.
    std::string Attempt(float x, int eggs) {
        float speedUpZ = 0;
        for (fx::GameObject* o : h.scene().FindGameObjectsWithTag("speedUp"))
            speedUpZ = o->position().z;
        h.Tap(270, 595); // off the interface
        EXPECT_TRUE(gs->gameStarted);
        ch->bombCount = 40; // enough to live through the cannon fire
        ch->go().setPosition(fx::Vec3(x, 0.2f, speedUpZ - 3));
        if (!RunUntil([&] { return ch->jump; })) return "<no jump>";
        ch->bombCount = eggs; // frozen from here to the blast
        int frame = 0;
        if (!RunUntil([&] { return ch->bombed; },
                      [&] {
                          if (!ch->powerTap) return;
                          if (frame++ % 2 == 0)
                              h.scene().input().PointerDown(fx::Vec2(270, 480));
                          else
                              h.scene().input().PointerUp(fx::Vec2(270, 480));
                      }))
            return "<no blast>";
        if (!RunUntil([&] { return gs->gameFinishObj && gs->gameFinishObj->activeSelf(); }))
            return "<no screen>";
        auto* ui = gs->resultText ? gs->resultText->Get<fx::UIElement>() : nullptr;
        return ui ? ui->text.text : "<no resultText>";
    }

    /// From a result screen to the next start screen by the plain claim.
    bool Claim() {
        if (!RunUntil([&] { return gs->claimNonVideoObj && gs->claimNonVideoObj->localScale().x >= 0.999f; }))
            return false;
        h.Press("claimNonVideoObj");
        return RunUntil([&] { return gs->canStart && !gs->inputBlock; });
    }

    template <class Done, class Each> bool RunUntil(Done done, Each each, int budget = 2400) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            h.scene().input().BeginFrame();
            if (h.host().ads().showing()) h.host().ads().Resolve(fx::AdOutcome::Close);
            each();
            h.host().Frame(1.0 / 60);
        }
        return done();
    }
    template <class Done> bool RunUntil(Done done) {
        return RunUntil(done, [] {});
    }

    fxtest::GameHarness h;
    GameSetup* gs = nullptr;
    MyCharacterController* ch = nullptr;
};

TEST(CastleThirteen, AnOrdinaryLevelFourRunClearsItFromAStoredStart) {
    // Level 4's track brings a median of 11 eggs to the blast (`fendrix balance`, an hour of the
    // bot's play on seeds 1-8 and 9-16: medians 11.5 and 11); the bot's blasts land in the middle
    // or a lane or two beside it.
    struct Case {
        float lane;
        int eggs;
        bool cleared;
    };
    const Case cases[] = {
        {0, 8, true},  {0.55f, 11, true}, {-1.1f, 11, true}, // ordinary runs
        {0, 2, false}, {-2.2f, 6, false},                    // too few eggs for where the blast is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lane " + std::to_string(c.lane) + ", " + std::to_string(c.eggs) + " eggs");
        const std::string prefs = LevelFourStore(std::to_string(&c - cases));
        {
            CastleThirteen p(prefs);
            ASSERT_EQ(p.gs->level, 4);
            ASSERT_EQ(p.gs->baseLevel, 13);
            ASSERT_EQ(p.gs->castleEnemyCount, 12) << "castle 13 has all twelve parts";
            ASSERT_EQ(p.ch->startBombCount, 8);
            const std::string result = p.Attempt(c.lane, c.eggs);
            if (c.cleared) {
                EXPECT_EQ(result, "AWESOME!");
                EXPECT_EQ(p.ch->castlePlayerEnemyKill, 12);
                EXPECT_EQ(p.h.host().platform().prefs->GetInt("baseLevel", -1), 14) << "castle 14 is next";
            } else {
                const int left = 12 - p.ch->castlePlayerEnemyKill;
                EXPECT_GT(left, 0);
                EXPECT_LT(left, 12) << "the nearest parts fall all the same";
                EXPECT_EQ(result, "YOU FAILED \n " + std::to_string(left) + " LEFT!");
                EXPECT_EQ(p.h.host().platform().prefs->GetInt("baseLevel", -1), 13);
            }
        }
        fs::remove(prefs);
    }
}

TEST(CastleThirteen, WhatAPoorBlastLeavesFallsToTheNextOrdinaryRun) {
    // A blast from the edge of the track with few eggs leaves the far side standing; the castle
    // stays as it was left, and an ordinary run's blast in the middle takes the rest.
    const std::string prefs = LevelFourStore("retry");
    {
        CastleThirteen p(prefs);
        ASSERT_EQ(p.gs->castleEnemyCount, 12);
        const std::string first = p.Attempt(-2.2f, 4);
        const int killedFirst = p.ch->castlePlayerEnemyKill;
        ASSERT_LT(killedFirst, 12) << first;
        ASSERT_TRUE(p.Claim());
        EXPECT_EQ(p.gs->baseLevel, 13) << "the same castle again";
        EXPECT_EQ(p.ch->castlePlayerEnemyKill, killedFirst) << "its kills stand";
        EXPECT_EQ(p.Attempt(0, 8), "AWESOME!");
        EXPECT_EQ(p.ch->castlePlayerEnemyKill, 12);
    }
    fs::remove(prefs);
}

} // namespace
