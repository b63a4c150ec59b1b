// Cannons and their balls, and castle enemies counting their removal as kills.
#include "tests/combat/CombatFixture.h"

#include "game/combat/CannonBall.h"
#include "game/combat/CannonController.h"
#include "game/combat/CastleSplash.h"

#include <gtest/gtest.h>

namespace {

using fxtest::CombatFixture;

// Fixture for a run already under way with 10 eggs, so a hit's cost can be read straight off
// `bombCount`. The ball and muzzle templates must exist before `Cannon` is called, because it
// hands their handles to the new cannon.
struct CastleRun : CombatFixture {
    CastleRun() {
        gs->gameStarted = true;
        ch->bombCount = 10;
        ball = scene.CreateTemplate("cannonBall");
        ball->Add<fx::Rigidbody>().useGravity = false;
        ball->Add<fx::Collider>().isTrigger = true;
        ball->AddBehaviour<CannonBall>();
        // `fire` starts inactive and has to stay the ball's first child: the hit test finds it as
        // `child(0)` and expects it to be active on fire balls alone.
        scene.CreateTemplate("fire", ball)->SetActive(false);
        muzzle = scene.CreateTemplate("muzzle");
    }
    // Sets the level before the cannon exists and fills in its handles before a frame runs, so its
    // first update sees a complete setup. It does not fire until a test turns `canAttack` on.
    CannonController* Cannon(int level) {
        gs->level = level;
        fx::GameObject* o = scene.CreateObject("cannon");
        o->setTag("bigCannon");
        o->setPosition(fx::Vec3(0, 3, 60));
        auto& c = o->AddBehaviour<CannonController>();
        c.instantiatePos = scene.CreateObject("mouth", o)->handle();
        c.cannonBall = ball->handle();
        c.muzzle = muzzle->handle();
        return &c;
    }
    fx::GameObject* ball = nullptr;
    fx::GameObject* muzzle = nullptr;
};

TEST(Cannon, FirstBallAtOnceFromLevelFourAndAfterTheIntervalBefore) {
    struct Case {
        int level;
        bool atOnce;
    };
    // Levels 3 and 4 sit on either side of the switch from waiting to firing at once. Each case
    // gets its own fixture, so no ball or timer carries over.
    for (const Case& c : {Case{5, true}, Case{4, true}, Case{7, true}, Case{2, false}, Case{3, false}}) {
        CastleRun f;
        CannonController* cannon = f.Cannon(c.level);
        f.Frames(5); // idle: no shots while canAttack is off
        EXPECT_EQ(f.Live("cannonBall"), 0);
        cannon->canAttack = true;
        f.Frame();
        EXPECT_EQ(f.Live("cannonBall"), c.atOnce ? 1 : 0) << c.level;
        EXPECT_EQ(f.Live("muzzle"), c.atOnce ? 1 : 0);
        if (!c.atOnce) {
            // With the frame above this makes 59 frames, about 0.98 s at 60 a second.
            f.Frames(58); // just under 1 s: the interval is at least 1 s at levels 1 to 3
            EXPECT_EQ(f.Live("cannonBall"), 0) << c.level;
            // Now 91 frames, about 1.52 s, so even the longest interval has run out. The count is
            // exactly 1 because a second ball needs at least 2 s.
            f.Frames(32); // 1.5 s: the interval is at most 1.5 s
            EXPECT_EQ(f.Live("cannonBall"), 1) << c.level;
        }
    }
}

TEST(Cannon, BallsDisappearWhenTheRunEndsAndMuzzlesAfterTwoSeconds) {
    CastleRun f;
    CannonController* cannon = f.Cannon(6);
    cannon->canAttack = true;
    f.Frames(70);
    EXPECT_GE(f.Live("cannonBall"), 2);
    cannon->canAttack = false;
    // Firing stops first so that no new muzzle appears. 125 frames are about 2.08 s, enough for a
    // muzzle made on the last firing frame to expire, while the oldest ball is only some 3.3 s
    // old.
    f.Frames(125);
    EXPECT_EQ(f.Live("muzzle"), 0);
    EXPECT_GE(f.Live("cannonBall"), 2); // still rolling: 10 s are not up
    f.gs->gameStarted = false;
    f.Frame();
    EXPECT_EQ(f.Live("cannonBall"), 0);
}

TEST(CannonBallHit, PlainCostsTwoFireCostsThreeAndPushesOnceOnly) {
    for (bool fire : {false, true}) {
        CastleRun f;
        // The push is read back as velocity, so the body must be one that forces can move.
        f.character->Get<fx::Rigidbody>()->isKinematic = false;
        fx::GameObject* b = f.scene.Instantiate(f.ball, fx::Vec3(0, 1, 5));
        b->GetBehaviour<CannonBall>()->fireBall = fire;
        // `fireBall` is set on the new copy before its first frame, and this frame lets the ball
        // switch its fire child to match.
        f.Frame();
        EXPECT_EQ(b->child(0)->activeSelf(), fire);
        auto* cb = b->GetBehaviour<CannonBall>();
        cb->OnTriggerEnter(*f.character);
        // The repeated contact must cost nothing: from 10 eggs a plain ball leaves 8, not 6, and a
        // fire ball 7, not 4.
        cb->OnTriggerEnter(*f.character);
        EXPECT_EQ(f.ch->bombCount, fire ? 7 : 8);
        EXPECT_TRUE(f.Anim().GetBool("shot"));
        f.Frames(2);
        const float vz = f.character->Get<fx::Rigidbody>()->velocity().z;
        if (fire) {
            EXPECT_LT(vz, -10.0f);
        } else {
            EXPECT_FLOAT_EQ(vz, 0.0f);
        }
        // By now 14 frames, about 0.23 s, have passed since the hit, and the `shot` flag must have
        // dropped by itself.
        f.Frames(12);
        EXPECT_FALSE(f.Anim().GetBool("shot"));
        EXPECT_FALSE(b->destroyed()); // the hit does not remove the ball
    }
}

struct CastleEnemies : CombatFixture {
    // The first call creates the splash template and later calls reuse it, so several enemies
    // share one.
    CastleSplash* Enemy(bool flag = false) {
        fx::GameObject* o = scene.CreateObject("castleEnemy");
        o->setTag("castleEnemy");
        o->Add<fx::Animator>();
        auto& c = o->AddBehaviour<CastleSplash>();
        c.splash = scene.FindTemplate("castleSplash") ? scene.FindTemplate("castleSplash")->handle()
                                                      : scene.CreateTemplate("castleSplash")->handle();
        c.flag = flag;
        return &c;
    }
};

TEST(CastleKills, EveryRemovalRecomputesGameWonAtThreeOfThree) {
    CastleEnemies f;
    f.gs->castleEnemyCount = 3;
    f.ch->gameWon = true; // whatever it was before, the first kill recomputes it
    std::vector<CastleSplash*> es{f.Enemy(), f.Enemy(), f.Enemy()};
    // Gives the enemies a frame to start before the first one is removed.
    f.Frame();
    const bool want[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        f.scene.Destroy(&es[static_cast<std::size_t>(i)]->go());
        // The kill is checked only after a frame has passed since `Destroy`. Removing one enemy
        // per frame lets each step of the count be seen: 1 and 2 of 3 leave `gameWon` false, 3 of
        // 3 sets it.
        f.Frame();
        EXPECT_EQ(f.ch->castlePlayerEnemyKill, i + 1);
        EXPECT_EQ(f.ch->killedCountDeleted, i + 1);
        EXPECT_EQ(f.ch->gameWon, want[i]) << i;
    }
}

TEST(CastleKills, SplashOnlyAfterTheBlastAndNothingWhenSkipped) {
    struct Case {
        bool bombed, skipped, flag;
        int kills, splashes;
    };
    // Before the blast a removal counts but leaves no splash; a flag counts without one even after
    // it. In the last row `skipped` overrides `bombed`, so neither happens.
    const Case cases[] = {{false, false, false, 1, 0},
                          {true, false, false, 1, 1},
                          {true, false, true, 1, 0},
                          {true, true, false, 0, 0}};
    for (const Case& c : cases) {
        CastleEnemies f;
        f.gs->castleEnemyCount = 2;
        f.gs->skipped = c.skipped;
        f.ch->bombed = c.bombed;
        CastleSplash* e = f.Enemy(c.flag);
        f.Frame();
        f.scene.Destroy(&e->go());
        f.Frame();
        EXPECT_EQ(f.ch->castlePlayerEnemyKill, c.kills);
        EXPECT_EQ(f.Live("castleSplash"), c.splashes) << c.bombed << c.skipped << c.flag;
    }
}

TEST(CastleKills, DanceFollowsExploded) {
    CastleEnemies f;
    CastleSplash* e = f.Enemy();
    f.Frame();
    EXPECT_FALSE(e->go().Get<fx::Animator>()->GetBool("dance"));
    f.ch->exploded = true;
    f.Frame();
    EXPECT_TRUE(e->go().Get<fx::Animator>()->GetBool("dance"));
    // Clearing `exploded` must stop the dance as well, so the animator flag follows the value both
    // ways and does not latch.
    f.ch->exploded = false;
    f.Frame();
    EXPECT_FALSE(e->go().Get<fx::Animator>()->GetBool("dance"));
}

} // namespace
