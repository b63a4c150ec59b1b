// Enemies: waking, chase distances, the once-only cost on contact, splash caps, the force-mode
// sweep, the dance, and marking a group through its leader.
#include "tests/combat/CombatFixture.h"

#include <gtest/gtest.h>

namespace {

using fxtest::CombatFixture;

// The state of a run under way: the game has started and ten eggs are in stock. Tests that need
// another state overwrite these fields afterwards.
struct EnemyRun : CombatFixture {
    EnemyRun() {
        gs->gameStarted = true;
        ch->bombCount = 10;
    }
};

// The enemy shares the character's height and x, so c.z is the whole distance. At speed 1.5 one
// frame moves it 1.5 / 60 = 0.025 units, and the limit of 10 is itself in reach.
TEST(EnemyChase, TenIsInReachAndTenPointZeroOneIsNot) {
    struct Case {
        float z;
        bool chases;
    };
    for (const Case& c : {Case{10.0f, true}, Case{10.01f, false}, Case{4.0f, true}}) {
        EnemyRun f;
        EnemyController* e = f.Lone(fx::Vec3(0, 0.2f, c.z));
        e->triggered = true;
        f.Frame();
        const float moved = c.z - e->go().position().z;
        if (c.chases) {
            EXPECT_NEAR(moved, 1.5f / 60, 1e-4f) << c.z;
        } else {
            EXPECT_FLOAT_EQ(moved, 0.0f) << c.z;
        }
        EXPECT_EQ(e->go().Get<fx::Animator>()->GetBool("run"), c.chases);
    }
}

// The enemy stands 0.3 away, close enough for contact. Later the run is stopped with no eggs, the
// state in which a triggered enemy dances, so only the missing trigger keeps it idle in both
// halves.
TEST(EnemyChase, UntriggeredNeverActs) {
    EnemyRun f;
    EnemyController* e = f.Lone(fx::Vec3(0, 0.2f, 0.3f), 2);
    f.ch->bombCount = 0;
    f.Frames(3);
    EXPECT_FLOAT_EQ(e->go().position().z, 0.3f);
    EXPECT_EQ(f.ch->bombCount, 0);
    f.gs->gameStarted = false;
    f.Frames(2);
    EXPECT_FALSE(e->go().Get<fx::Animator>()->GetBool("dance"));
}

TEST(EnemyChase, SpeedJumpsToTwelveWithinOneAndAHalf) {
    EnemyRun f;
    EnemyController* e = f.Lone(fx::Vec3(0, 0.2f, 1.6f));
    e->triggered = true;
    f.Frame();
    EXPECT_FLOAT_EQ(e->speed, 1.5f);
    // The first frame already brought the enemy to about 1.575, so it is placed at exactly 1.5 to
    // show that the limit belongs to the fast side.
    e->go().setPosition(fx::Vec3(0, 0.2f, 1.5f));
    f.Frame();
    EXPECT_FLOAT_EQ(e->speed, 12.0f);
    EXPECT_TRUE(e->go().Get<fx::Animator>()->GetBool("attack"));
}

// The cost follows the size but stops at two: sizes 1, 2 and 3 leave 9, 8 and 8 of the ten eggs.
TEST(EnemyContact, CostsOneOrTwoEggsOnceEvenBeforeTheRemoval) {
    struct Case {
        int size, cost;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 2}}) {
        EnemyRun f;
        EnemyController* e = f.Lone(fx::Vec3(0, 0.2f, 0.4f), c.size);
        f.Frame(); // Start runs; still asleep
        e->triggered = true;
        // Taken while the object exists, because e must not be used after the removal; the handle
        // turns false instead.
        fx::Obj enemy = e->go().handle();
        // The removal waits for the end of the frame: two more updates before it do not charge again.
        e->Update();
        e->Update();
        EXPECT_EQ(f.ch->bombCount, 10 - c.cost) << c.size;
        f.Frame();
        EXPECT_FALSE(enemy);
    }
}

TEST(EnemyContact, NoSplashWithSixAlive) {
    struct Case {
        int alive;
        bool splash;
    };
    for (const Case& c : {Case{5, true}, Case{6, false}}) {
        EnemyRun f;
        // Only the counter is seeded; no splash objects exist yet. From 5 the contact spawns one
        // and the counter becomes 6, while from 6 nothing spawns and it stays at 6.
        f.ch->splashes = c.alive;
        f.Lone(fx::Vec3(0, 0.2f, 0.3f))->triggered = true;
        f.Frame();
        EXPECT_EQ(f.Live("splash"), c.splash ? 1 : 0) << c.alive;
        EXPECT_EQ(f.ch->splashes, c.alive + (c.splash ? 1 : 0));
    }
}

TEST(EnemyContact, LeftBehindKeepsSplashingWhileTheCapAllows) {
    EnemyRun f;
    f.ch->splashes = 3;
    f.Lone(fx::Vec3(0, 0.2f, -12))->triggered = true; // beyond the chase, more than 3 behind
    // Two frames more than the cap leaves room for: the counter goes 3, 4, 5, 6 and the last two
    // frames must add nothing.
    f.Frames(5);
    EXPECT_EQ(f.Live("splash"), 3); // 3 → 6: one per frame while 5 or fewer are alive
    EXPECT_EQ(f.ch->splashes, 6);
}

TEST(EnemyForceMode, EveryTriggeredEnemyIsSwept) {
    EnemyRun f;
    // Both enemies stand beyond the chase limit of 10, so contact cannot explain a removal, and
    // they differ only in the trigger.
    fx::Obj woken = f.Lone(fx::Vec3(0, 0.2f, 30))->go().handle();
    fx::Obj asleep = f.Lone(fx::Vec3(0, 0.2f, 40))->go().handle();
    woken->GetBehaviour<EnemyController>()->triggered = true;
    f.ch->force = true;
    f.Frame();
    EXPECT_FALSE(woken);
    EXPECT_TRUE(asleep);
}

TEST(EnemyDance, OnlyAfterTheRunAndOnlyWithoutEggs) {
    struct Case {
        int eggs;
        bool started, died, dances;
    };
    // With no eggs the enemy dances before the start or after a death. Eggs in stock prevent it in
    // the third row, a run still going in the fourth.
    const Case cases[] = {
        {0, false, false, true}, {-1, true, true, true}, {3, false, false, false}, {0, true, false, false}};
    for (const Case& c : cases) {
        EnemyRun f;
        f.gs->gameStarted = c.started;
        f.gs->gameDied = c.died;
        f.ch->bombCount = c.eggs;
        EnemyController* e = f.Lone(fx::Vec3(0, 0.2f, 30));
        e->triggered = true;
        f.Frames(2);
        EXPECT_EQ(e->go().Get<fx::Animator>()->GetBool("dance"), c.dances) << c.eggs << c.started << c.died;
    }
}

TEST(EnemyMarking, ThroughTheLeaderOnlyOneHitPointMembers) {
    EnemyRun f;
    std::vector<EnemyController*> g = f.Group(fx::Vec3(0, 0, 30), {2, 1, 1, 2});
    f.Frames(4); // the area volume collects the group
    EnemyController* leader = g[0];
    EXPECT_EQ(leader->enemyControllers.size(), 4u); // the leader too, as its volume covers it
    leader->MakeGetting(true);
    // The leader has size 2, so it stays unmarked itself although it passes the mark on to the two
    // members of size 1.
    const std::vector<bool> want{false, true, true, false};
    for (std::size_t i = 0; i < g.size(); ++i)
        EXPECT_EQ(g[i]->getting, want[i]) << i;
    // Without this g[2] would still carry the mark from the leader's call, and the check on it
    // below would fail.
    leader->MakeGetting(false);
    // A member marks only itself.
    g[1]->MakeGetting(true);
    EXPECT_TRUE(g[1]->getting);
    EXPECT_FALSE(g[2]->getting);
}

TEST(EnemyMarking, TheAreaStopsCollectingAfterATenthOfASecond) {
    EnemyRun f;
    std::vector<EnemyController*> g = f.Group(fx::Vec3(0, 0, 30), {1, 1});
    // Ten frames take about 0.167 s, past the 0.1 s of collecting, so the late enemy must stay off
    // the list although it stands at the group's position.
    f.Frames(10);
    const std::size_t before = g[0]->enemyControllers.size();
    EnemyController* late = f.Lone(fx::Vec3(0, 0, 30));
    f.Frames(4);
    EXPECT_EQ(g[0]->enemyControllers.size(), before);
    late->MakeGetting(false);
    g[0]->MakeGetting(true);
    EXPECT_FALSE(late->getting);
}

} // namespace
