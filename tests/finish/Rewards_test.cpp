// The reward texts of the end screens and the claims, through the level end itself.
#include "tests/finish/FinishFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fxtest::FinishFixture;

// Checks what the end screen shows and pays once a level is over. Each RewardCase row sets up a
// finished run, lets EndGame write the texts, waits for the plain claim to appear and then takes
// it, comparing the balance in the game state, the stored value and the label. Two plain tests
// cover the ways through an advert, where the request is counted while coins or castle progress
// stay as they were.
struct RewardCase {
    const char* what;
    bool won;
    int level;
    int castleLevel; // before the level end advances it
    int kills;
    float power;
    const char* plain;  // claimNonVideoText
    const char* quadra; // claimText
    const char* powerMult;
    int coins; // the plain claim
};

class FinishRewards : public ::testing::TestWithParam<RewardCase> {};

TEST_P(FinishRewards, TextsAndPlainClaim) {
    const RewardCase c = GetParam();
    FinishFixture f;
    f.gs->level = c.level;
    f.gs->castleLevel = c.castleLevel;
    f.gs->castleEnemyCount = c.kills + 1;
    // A start balance other than 0 tells adding from overwriting: the first row must end at 5 +
    // 192 = 197.
    f.gs->myCoin = 5;
    f.ch->gameWon = c.won;
    f.ch->killedCountDeleted = c.kills;
    f.ch->castlePlayerEnemyKill = c.kills;
    f.SetFill(c.power);

    f.gs->EndGame(false);
    EXPECT_EQ(f.Text(f.gs->claimNonVideoText), c.plain) << c.what;
    EXPECT_EQ(f.Text(f.gs->claimText), c.quadra) << c.what;
    EXPECT_EQ(f.Text(f.gs->powerMultText), c.powerMult) << c.what;
    EXPECT_EQ(f.Text(f.gs->manKillMultText), "x" + std::to_string(c.kills)) << c.what;
    EXPECT_EQ(f.ch->killedCountDeleted, 0) << "counted afresh for the next run";
    EXPECT_FLOAT_EQ(f.gs->claimNonVideoObj->localScale().x, 0.0f);
    f.Seconds(2.05);
    EXPECT_FLOAT_EQ(f.gs->claimNonVideoObj->localScale().x, 1.0f) << "the plain claim shows 2 s later";

    f.gs->GetCoin(false);
    EXPECT_EQ(f.gs->myCoin, 5 + c.coins) << c.what;
    EXPECT_EQ(f.StoredInt("myCoin"), 5 + c.coins);
    EXPECT_EQ(f.Text(f.gs->myCoinText), std::to_string(5 + c.coins));
    EXPECT_EQ(f.Sounds("pop"), 1);
    // A second tap before the next build (0.1 s later) pays nothing more.
    f.gs->GetCoin(false);
    EXPECT_EQ(f.gs->myCoin, 5 + c.coins) << c.what << ": paid twice";
}

INSTANTIATE_TEST_SUITE_P(
    Finish, FinishRewards,
    ::testing::Values(
        RewardCase{"win of castle 2 of level 1", true, 1, 1, 3, 0.5f, "CLAIM 192", "770", "x5", 192},
        RewardCase{"castle 2 of level 1 not cleared", false, 1, 1, 3, 0.0f, "GET 60", "240", "x0", 60},
        RewardCase{"nothing killed, empty bar", false, 1, 2, 0, 0.0f, "GET 0", "0", "x0", 0},
        RewardCase{"win of the bonus castle of level 3", true, 3, 3, 0, 0.0f, "CLAIM 4000", "16000", "x0",
                   4000},
        RewardCase{"first castle of level 2 not cleared", false, 2, 0, 2, 0.3f, "GET 2000", "8000", "x3",
                   2000},
        RewardCase{"bar almost full", true, 1, 0, 0, 0.99f, "CLAIM 24", "99", "x9", 24}));

TEST(FinishRewards, QuadrupleClaimWaitsForTheAdvert) {
    FinishFixture f;
    f.gs->castleLevel = 1;
    f.ch->gameWon = true;
    f.ch->killedCountDeleted = 3;
    f.SetFill(0.5f);
    f.gs->EndGame(false);
    f.gs->myCoin = 10;
    f.gs->GetCoin(true);
    EXPECT_EQ(f.Ads("ShowQuadra"), 1);
    EXPECT_EQ(f.gs->myCoin, 10) << "nothing is paid before the advert pays out";
    EXPECT_FALSE(f.prefs.HasKey("myCoin"));
    // The notice takes 0.3 s to grow to full size, so after 0.2 s the check can only ask for a
    // scale above 0.
    f.Seconds(0.2);
    EXPECT_GT(f.gs->adNotReady->localScale().x, 0.0f) << "the advert is not ready: the notice pops up";
    EXPECT_TRUE(f.gs->gameFinishObj->activeSelf()) << "the end screen stays";
}

TEST(FinishRewards, SkipAsksForTheAdvertOnly) {
    FinishFixture f;
    f.gs->castleLevel = 2;
    f.gs->Skip();
    EXPECT_EQ(f.Ads("ShowSkip"), 1);
    EXPECT_EQ(f.gs->castleLevel, 2);
    EXPECT_EQ(f.gs->baseLevel, 1);
    EXPECT_FALSE(f.gs->skipped);
}

} // namespace
