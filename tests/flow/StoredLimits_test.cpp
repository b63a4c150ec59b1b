// Saved progress at its limits and the level end's writes: sums on stored numbers saturate (a
// store may hold anything an old or edited file holds), and the keys one event changes are
// written in one batch.
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/storage/MemoryPrefs.h"
#include "platform/storage/SqlitePrefs.h"
#include "platform/ui/UIElement.h"
#include "tests/finish/FinishFixture.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Its decimal form, 2147483647, is spelled out in the expected texts below, so those texts assume
// a 32-bit int.
constexpr int kMax = std::numeric_limits<int>::max();

/// A memory store that records its writes and batch brackets: "(", "level=2", ")".
class RecordingPrefs : public fx::MemoryPrefs {
  public:
    // Kept in call order; Batches() relies on that order to tell which writes fall between two
    // brackets.
    std::vector<std::string> events;
    // Records first, then forwards to the memory store, so code that reads the key back still
    // finds the value.
    void SetInt(const std::string& key, int value) override {
        events.push_back(key + "=" + std::to_string(value));
        MemoryPrefs::SetInt(key, value);
    }
    void SetFloat(const std::string& key, float value) override {
        // The cast drops the fraction, so a stored 0.5 is recorded as "key=0".
        events.push_back(key + "=" + std::to_string(static_cast<int>(value)));
        MemoryPrefs::SetFloat(key, value);
    }
    void BeginBatch() override { events.push_back("("); }
    void EndBatch() override { events.push_back(")"); }
    /// The writes inside batches, each batch as one text: "(baseLevel=5 level=2 castleLevel=0)".
    std::vector<std::string> Batches() const {
        // Walks the events with a nesting depth, so only the outermost brackets open and close a
        // text, and writes at depth 0 are left out. For example "(", "a=1", "(", "b=2", ")", ")"
        // gives the single text "(a=1 b=2)".
        std::vector<std::string> out;
        int depth = 0;
        for (const std::string& e : events) {
            // The depth changes inside the conditions, and short-circuiting keeps it to bracket
            // events: an opening bracket tests the old depth, a closing one the new depth. Inner
            // brackets fall through all three branches without leaving a mark.
            if (e == "(" && depth++ == 0)
                out.emplace_back("(");
            else if (e == ")" && --depth == 0)
                out.back() += ")";
            else if (depth > 0 && e != "(" && e != ")")
                out.back() += (out.back() == "(" ? "" : " ") + e;
        }
        return out;
    }
};

// The comparison is on whole text, so the order of the keys within a batch matters as well as
// their values. A key written outside the brackets would be missing from the text and fail the
// case.
TEST(StoredProgress, EachGameEventWritesItsKeysInOneBatch) {
    struct Case {
        const char* what;
        int castleLevel;
        std::function<void(fxtest::FinishFixture&)> act;
        std::string batch; // the first batch written
    };
    const Case cases[] = {
        {"won bonus castle: the next level", 3,
         [](fxtest::FinishFixture& f) {
             f.ch->gameWon = true;
             f.gs->EndGame(false);
         },
         "(baseLevel=5 level=2 castleLevel=0)"},
        {"won ordinary castle", 1,
         [](fxtest::FinishFixture& f) {
             // Castle 1 moves on to 2 and level stays out of the batch, whereas the win at castle
             // 3 above wraps castleLevel to 0 and raises level from 1 to 2.
             f.ch->gameWon = true;
             f.gs->EndGame(false);
         },
         "(baseLevel=5 castleLevel=2)"},
        {"skip of the bonus castle", 3, [](fxtest::FinishFixture& f) { f.gs->CanSkip(); },
         "(baseLevel=5 level=2 castleLevel=0)"},
        {"egg-count upgrade", 0,
         [](fxtest::FinishFixture& f) {
             // At a count of 3 the price is 3 x 2000 - 4000 = 2000, which leaves 3000 of the 5000
             // coins.
             f.gs->myCoin = 5000;
             f.ch->startBombCount = 3;
             f.gs->IncreaseBombStartCount();
         },
         "(startBombCount=4 myCoin=3000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fxtest::FinishFixture f;
        RecordingPrefs rec;
        // Swapped in after the fixture is built, so writes made during its construction are not
        // recorded.
        f.platform.prefs = &rec;
        f.gs->level = 1;
        f.gs->baseLevel = 4;
        f.gs->castleLevel = c.castleLevel;
        c.act(f);
        const auto batches = rec.Batches();
        // Has to be an ASSERT, since front() on an empty vector is undefined.
        ASSERT_FALSE(batches.empty());
        EXPECT_EQ(batches.front(), c.batch);
        // rec is declared after f and so is destroyed before it; f goes back to its own store
        // first.
        f.platform.prefs = &f.prefs;
    }
}

TEST(StoredProgress, LevelEndRewardsAndClaimsSaturateAtTheEndsOfInt) {
    struct Case {
        const char* what;
        int level, castleLevel, baseLevel, myCoin, kills;
        bool won;
        const char* plain;
        const char* quadra;
        // The sums behind these saturate only where they must: kMax - 10 plus 120 stops at kMax,
        // while the lowest int plus 120 is an ordinary -2147483528.
        int levelAfter, baseLevelAfter, coinsAfterClaim;
    };
    // In the second row 100000 x 1000000 x 2 x 20 is 4 x 10^12, far beyond int, so both texts show
    // the cap. The claim from 0 coins is still expected to add 536870911, a quarter of that cap.
    const Case cases[] = {
        // level x 1000 on the first castle of a level.
        {"bonus castle won at the last level", kMax, 3, kMax, kMax, 0, true, "CLAIM 2147483647", "2147483647",
         kMax, kMax, kMax},
        // kills x level x (castle + 1) x 20.
        {"many kills at a high level", 1000000, 1, 100, 0, 100000, true, "CLAIM 2147483647", "2147483647",
         1000000, 101, kMax / 4},
        {"a rich player claims more", 2, 1, 6, kMax - 10, 3, false, "GET 120", "480", 2, 6, kMax},
        {"an edited store with negative coins", 2, 1, 6, std::numeric_limits<int>::min(), 3, false, "GET 120",
         "480", 2, 6, std::numeric_limits<int>::min() + 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fxtest::FinishFixture f;
        f.gs->level = c.level;
        f.gs->castleLevel = c.castleLevel;
        f.gs->baseLevel = c.baseLevel;
        f.gs->myCoin = c.myCoin;
        // One more enemy than was killed; the largest kill count in the table is 100000, so this
        // addition cannot overflow.
        f.gs->castleEnemyCount = c.kills + 1;
        f.ch->gameWon = c.won;
        f.ch->killedCountDeleted = c.kills;
        f.ch->castlePlayerEnemyKill = c.kills;
        f.SetFill(0);
        f.gs->EndGame(false);
        EXPECT_EQ(f.Text(f.gs->claimNonVideoText), c.plain);
        EXPECT_EQ(f.Text(f.gs->claimText), c.quadra);
        EXPECT_EQ(f.gs->level, c.levelAfter);
        EXPECT_EQ(f.gs->baseLevel, c.baseLevelAfter);
        f.Seconds(2.05);
        // The last row shows that false pays the single reward: its balance rises by 120, not by
        // the 480 of claimText.
        f.gs->GetCoin(false);
        EXPECT_EQ(f.gs->myCoin, c.coinsAfterClaim);
        // Checks the store as well as the member, so the saturated sum must also have been written
        // out.
        EXPECT_EQ(f.StoredInt("myCoin"), c.coinsAfterClaim);
    }
}

TEST(StoredProgress, AStoreAtTheLimitsStartsAndBuildsWithoutOverflow) {
    const std::string path = (fs::temp_directory_path() / "fendrix_limits.sqlite").string();
    // Clears a file left by an interrupted run; removing a path that does not exist is not an
    // error.
    fs::remove(path);
    {
        // The harness below is given only the path, so these values reach the game through the
        // file.
        auto store = fx::SqlitePrefs::Open(path);
        store->SetInt("level", kMax);
        store->SetInt("castleLevel", kMax); // castleLevel + generateSize would overflow
        store->SetInt("baseLevel", kMax);
        store->SetInt("myCoin", kMax);
        store->SetInt("startBombCount", kMax); // its price is startBombCount x 2000 - 4000
    }
    {
        fxtest::GameHarness h(path);
        h.Frames(2);
        auto* gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        auto text = [&](const char* name) { return h.FindAny(name)->Get<fx::UIElement>()->text.text; };
        EXPECT_EQ(text("startBombCountPrice"), "2147483647");
        // The shown level is the count minus 2, here 2147483647 - 2.
        EXPECT_EQ(text("startBombCountText"), "Level 2147483645");
        EXPECT_EQ(text("myCoinText"), "2147483647");
        EXPECT_EQ(gs->myCoin, kMax);
        EXPECT_GT(gs->generateSize, 0);
        // Egg-count upgrade at a saturated price: the player has no more than it costs.
        gs->IncreaseBombStartCount();
        // Price and balance are both 2147483647 here, and the balance must stay; a purchase at
        // that price would have left 0.
        EXPECT_EQ(gs->myCoin, kMax);
    }
    // Runs after the harness's block has ended, because some platforms refuse to delete a file
    // that is still open.
    fs::remove(path);
}

} // namespace
