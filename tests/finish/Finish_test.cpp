// The finishes after the castle blast on a hand-built scene: which castles get an interstitial and
// a review prompt, the rescue of the girl, the failed rescue, and death by running out of eggs.
#include "tests/finish/FinishFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fxtest::FinishFixture;

// One row of the table below: the state the finish starts from and how many interstitials and
// review requests it must cause. Both counts are exact, so an unwanted call or a second one fails
// the row.
struct AdCase {
    // 3 stands for the bonus castle, whose finish has no girl; 0 to 2 are ordinary castles.
    int castleLevel;
    // The castle number counted from 1, which picks the ordinary castles that get an interstitial
    // or a review.
    int baseLevel;
    bool won;
    bool adsRemoved;
    int interstitials;
    int reviews;
};

// Each row runs as a test of its own with a new fixture, so the counters start from zero.
class FinishAdRules : public ::testing::TestWithParam<AdCase> {};

TEST_P(FinishAdRules, InterstitialAndReviewByCastleNumber) {
    const AdCase c = GetParam();
    FinishFixture f;
    f.gs->castleLevel = c.castleLevel;
    f.gs->baseLevel = c.baseLevel;
    f.gs->adsRemoved = c.adsRemoved;
    f.gs->castleEnemyCount = 2;
    f.ch->gameWon = c.won;
    f.StartRun();
    f.ch->StartCoroutine(f.ch->EndGame());
    // Long enough for the slowest finish, the rescue, which shows its result within about 9 s.
    f.Seconds(10);

    EXPECT_EQ(f.Ads("ShowInterstitial"), c.interstitials);
    EXPECT_EQ(f.ReviewAsks(), c.reviews);
    // The request is counted on both sides, at the game's call and at the review service, so a
    // call that never reaches the service fails too.
    EXPECT_EQ(f.review.requests(), c.reviews);
    EXPECT_EQ(f.review.promptsShown(), c.reviews) << "the flow is launched with the ticket received";
    // The stored ticket must be used up by the end; in rows without a review it was never filled.
    EXPECT_TRUE(f.iar->playReviewInfo.empty());
    // The level ends exactly once.
    EXPECT_EQ(f.Sounds("win") + f.Sounds("loose"), 1);
    // A win moves on by one castle, so the row with castle 5 won ends on 6; a loss stays where it
    // was.
    EXPECT_EQ(f.gs->baseLevel, c.baseLevel + (c.won ? 1 : 0));
}

// The columns follow the fields of AdCase. The row {1, 5, true, true, 0, 1} shows that removing
// ads stops the interstitial but not the review, and {3, 1, ...} that the bonus castle gets its
// interstitial even at castle number 1.
INSTANTIATE_TEST_SUITE_P(
    Finish, FinishAdRules,
    ::testing::Values(
        // The bonus castle: only the removal of ads counts.
        AdCase{3, 4, true, false, 1, 0}, AdCase{3, 4, true, true, 0, 0}, AdCase{3, 1, true, false, 1, 0},
        // The first castle: never an interstitial.
        AdCase{0, 1, true, false, 0, 0}, AdCase{0, 1, false, false, 0, 0},
        // A review on castles 2, 5, 7 and 10, after a rescue only.
        AdCase{1, 2, true, false, 1, 1}, AdCase{1, 2, false, false, 1, 0}, AdCase{2, 3, true, false, 1, 0},
        AdCase{1, 5, true, false, 1, 1}, AdCase{0, 7, true, false, 1, 1}, AdCase{0, 10, true, false, 1, 1},
        AdCase{1, 11, true, false, 1, 0}, AdCase{1, 5, true, true, 0, 1}, AdCase{1, 6, false, true, 0, 0}));

// Follows one rescue along its timeline: the blast wait of about 3 s, the cage coming down while
// the character walks for 2 s, then the dance of 3 s before the result. The waits add up, so
// changing one shifts every later check.
TEST(FinishRescue, WonCastleLowersTheCageAndTheGirlDances) {
    FinishFixture f;
    f.gs->castleLevel = 1;
    f.gs->baseLevel = 2;
    f.ch->gameWon = true;
    f.ch->jump = true;
    f.StartRun();
    f.Place(fx::Vec3(0, 2, 185));
    f.ch->StartCoroutine(f.ch->EndGame());
    f.Frames(1);
    EXPECT_NEAR(f.Pos().y, 40.0f, 1e-4f) << "out of sight while the castle falls";

    f.Seconds(3.0);
    EXPECT_TRUE(f.ch->exploded);
    EXPECT_FALSE(f.ch->bombed);
    EXPECT_TRUE(f.ch->saveTheGirl);
    EXPECT_TRUE(f.ch->mesh->activeSelf());
    EXPECT_FLOAT_EQ(f.cam->camerOffsetGirl, 0.8f);
    EXPECT_EQ(f.Sounds("cageDownSound"), 1);
    EXPECT_FALSE(f.character->Get<fx::Rigidbody>()->isKinematic);
    EXPECT_FALSE(f.Anim().GetBool("jump"));

    f.Seconds(1.3);
    // The fixture hangs the cage at y = 10, so it has come down by 7.
    EXPECT_NEAR(f.cage->position().y, 3.0f, 1e-4f) << "lowered over 1.2 s";
    // The bars are held by handle, which turns false once the object is destroyed; a plain pointer
    // would dangle here.
    EXPECT_TRUE(f.bars) << "still closed while the character walks up";

    f.Seconds(0.8); // the 2 s walk is over
    // The walk ends beside the cage, which hangs at x = 10.5 and z = 200: 2 further out and level
    // with it.
    EXPECT_NEAR(f.Pos().x, 12.5f, 1e-3f);
    EXPECT_NEAR(f.Pos().z, 200.0f, 1e-3f);
    EXPECT_FALSE(f.bars) << "the cage opens";
    EXPECT_TRUE(f.girl->Get<fx::Animator>()->GetBool("dance"));
    EXPECT_TRUE(f.Anim().GetBool("dance"));
    EXPECT_FALSE(f.gs->gameStarted);
    EXPECT_EQ(f.Sounds("saveTheGirlSound"), 1);
    EXPECT_EQ(f.CountNamed("girlSaveExplosion"), 1);
    EXPECT_FALSE(f.gs->gameFinishObj->activeSelf()) << "the dance plays for 3 s first";

    f.Seconds(3.8);
    EXPECT_TRUE(f.gs->gameFinishObj->activeSelf());
    EXPECT_EQ(f.CountNamed("girlSaveExplosion"), 0) << "the burst goes after 3 s";
    EXPECT_EQ(f.Text(f.gs->resultText), "AWESOME!");
    EXPECT_EQ(f.gs->baseLevel, 3);
    EXPECT_EQ(f.gs->castleLevel, 2);
    EXPECT_EQ(f.StoredInt("castleLevel"), 2);
}

// The failed rescue runs shorter than the won one: the result is up by 5.7 s. Three enemies with
// one killed give the "2 LEFT!" of the result text.
TEST(FinishRescue, CastleNotClearedLeavesTheCharacterHiddenWhileTheGirlDespairs) {
    FinishFixture f;
    f.gs->castleLevel = 1;
    f.gs->baseLevel = 2;
    f.gs->castleEnemyCount = 3;
    f.ch->castlePlayerEnemyKill = 1;
    f.ch->gameWon = false;
    f.StartRun();
    f.ch->StartCoroutine(f.ch->EndGame());
    f.Seconds(3.1);
    EXPECT_TRUE(f.ch->saveTheGirl);
    EXPECT_FALSE(f.ch->mesh->activeSelf());
    EXPECT_FALSE(f.ch->rig->activeSelf());
    EXPECT_FLOAT_EQ(f.cam->camerOffsetGirl, 0.0f);
    EXPECT_FALSE(f.gs->gameStarted);

    f.Seconds(1.0);
    EXPECT_TRUE(f.girl->Get<fx::Animator>()->GetBool("fail"));
    EXPECT_FALSE(f.ch->mesh->activeSelf());
    EXPECT_TRUE(f.bars) << "the cage stays shut";
    // Still at the height the fixture gave it, as this path never lowers the cage.
    EXPECT_NEAR(f.cage->position().y, 10.0f, 1e-4f);
    EXPECT_EQ(f.Sounds("saveTheGirlFailSound"), 1);

    f.Seconds(1.6);
    EXPECT_TRUE(f.gs->gameFinishObj->activeSelf());
    EXPECT_EQ(f.Text(f.gs->resultText), "YOU FAILED \n 2 LEFT!");
    EXPECT_EQ(f.gs->baseLevel, 2) << "nothing advances";
    // A missing key, not just an unchanged value, shows that a loss writes no progress.
    EXPECT_FALSE(f.prefs.HasKey("baseLevel"));
}

// With the girl destroyed before the run, both outcomes must still reach the end screen and play
// their sound once, so neither path may depend on her being there.
TEST(FinishRescue, WithoutTheGirlTheLevelStillEnds) {
    for (bool won : {true, false}) {
        FinishFixture f;
        f.gs->baseLevel = 3;
        f.gs->castleLevel = 2;
        f.ch->gameWon = won;
        f.scene.Destroy(f.girl);
        f.StartRun();
        f.ch->StartCoroutine(f.ch->EndGame());
        f.Seconds(10);
        EXPECT_TRUE(f.gs->gameFinishObj->activeSelf()) << (won ? "won" : "not won");
        EXPECT_EQ(f.Sounds(won ? "win" : "loose"), 1);
    }
}

TEST(FinishBonus, BonusCastleGoesStraightToTheResult) {
    FinishFixture f;
    f.gs->level = 2;
    f.gs->castleLevel = 3;
    f.gs->baseLevel = 8;
    f.ch->gameWon = true;
    f.StartRun();
    f.ch->StartCoroutine(f.ch->EndGame());
    f.Seconds(3.05);
    EXPECT_FALSE(f.gs->gameFinishObj->activeSelf());
    // The two waits bracket the result between 3.05 s and 3.2 s, leaving no room for a walk or a
    // dance.
    f.Seconds(0.15);
    EXPECT_TRUE(f.gs->gameFinishObj->activeSelf());
    EXPECT_FALSE(f.ch->saveTheGirl) << "no girl at the bonus castle";
    EXPECT_TRUE(f.gs->gameStarted) << "stays set until the next build";
    EXPECT_EQ(f.gs->level, 3);
    // Winning the bonus castle closes the round: the level goes up from 2 to 3 and the castle
    // index returns to 0.
    EXPECT_EQ(f.gs->castleLevel, 0);
    EXPECT_EQ(f.Text(f.gs->claimNonVideoText), "CLAIM 3000");
    // Four times the plain claim of 3000.
    EXPECT_EQ(f.Text(f.gs->claimText), "12000");
}

TEST(FinishDie, RunningOutOfEggsShowsTheFailScreenOnceASecondLater) {
    FinishFixture f;
    f.StartRun();
    f.ch->StartCoroutine(f.ch->EndGameDie());
    // Checked before any frame has run, so the flag must be set in the coroutine's first step; the
    // second call below relies on that.
    EXPECT_TRUE(f.gs->gameDied) << "set at once";
    EXPECT_FALSE(f.ch->mesh->activeSelf());
    EXPECT_TRUE(f.character->Get<fx::Rigidbody>()->isKinematic);
    f.ch->StartCoroutine(f.ch->EndGameDie()); // a second death in the same run does nothing
    f.Seconds(0.9);
    EXPECT_FALSE(f.gs->failScreen->activeSelf());
    // 1.1 s in total, so the screen came up between 0.9 s and 1.1 s.
    f.Seconds(0.2);
    EXPECT_TRUE(f.gs->failScreen->activeSelf());
    EXPECT_EQ(f.Sounds("win") + f.Sounds("loose"), 0);
    EXPECT_EQ(f.gs->baseLevel, 1);
    EXPECT_EQ(f.gs->castleLevel, 0);
}

// Two endings overlap here: the fall's coroutine is still waiting when the death starts, and only
// one of them may end the run.
TEST(FinishDie, DeathDuringAFallEndsTheRunOnce) {
    FinishFixture f;
    f.StartRun();
    f.ch->droppingDown = true;
    f.ch->StartCoroutine(f.ch->EndGameDrop()); // falling: the fail screen would come 2 s later
    f.Seconds(0.5);
    f.ch->StartCoroutine(f.ch->EndGameDie()); // but the eggs run out first
    f.Seconds(1.1);
    ASSERT_TRUE(f.gs->failScreen->activeSelf()) << "the death ended the run";
    // The player retries at once; the fall's own end must not bring the fail screen back.
    f.gs->GenerateWorld();
    // The fall began 1.6 s before the retry, so its 2 s run out during this wait, at about 0.4 s,
    // and a late fail screen would show up in the checks below.
    f.Seconds(1.0);
    EXPECT_FALSE(f.gs->gameDied);
    EXPECT_FALSE(f.gs->failScreen->activeSelf());
    EXPECT_TRUE(f.ch->mesh->activeSelf());
}

} // namespace
