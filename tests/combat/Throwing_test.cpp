// The character's side of the fight: which enemy it targets, what a throw spends and spawns, how
// the egg count drives size, crown and death, and the castle blast's force and radius.
#include "tests/combat/CombatFixture.h"

#include "game/character/TextController.h"
#include "game/combat/CastleBlocks.h"

#include <gtest/gtest.h>

namespace {

using fxtest::CombatFixture;

TEST(Targeting, NearestQualifyingEnemyWithTiesAndLimits) {
    // The character stands at (0, 0.2, 0). Enemies are listed in creation order.
    struct Case {
        const char* name;
        std::vector<fx::Vec3> enemies;
        std::vector<bool> marked;
        int expect; // index of the target, -1 for none
    };
    // Enemies share the character's height, so distances come from x and z alone. In the tie both
    // are sqrt(9 + 16) = 5 away, and the second does not replace the first because it is not
    // nearer. The far limit of 15 is in reach, while the near limit of 1 ahead is already
    // excluded.
    const Case cases[] = {
        {"tie keeps the first listed", {{-3, 0.2f, 4}, {3, 0.2f, 4}}, {false, false}, 0},
        {"exactly 15 away is in reach", {{0, 0.2f, 15}}, {false}, 0},
        {"just past 15 is out of reach", {{0, 0.2f, 15.01f}}, {false}, -1},
        {"exactly 1 ahead is too close", {{0, 0.2f, 1}}, {false}, -1},
        {"behind is never a target", {{0, 0.2f, -4}}, {false}, -1},
        {"the nearer one wins", {{0, 0.2f, 9}, {0, 0.2f, 3}}, {false, false}, 1},
        {"a marked enemy is skipped", {{0, 0.2f, 3}, {0, 0.2f, 9}}, {true, false}, 1},
    };
    for (const Case& c : cases) {
        CombatFixture f;
        std::vector<EnemyController*> es;
        for (std::size_t i = 0; i < c.enemies.size(); ++i) {
            es.push_back(f.Lone(c.enemies[i]));
            // Marks go on before the search, as a marked enemy is passed over there: in the last
            // case the one at 3 is skipped and the one at 9 is taken.
            es.back()->getting = c.marked[i];
        }
        f.ch->GetClosestEnemy();
        // An index of -1 becomes a null pointer, so one comparison covers both outcomes, and
        // "attack" must be raised exactly when a target is found.
        fx::GameObject* want = c.expect < 0 ? nullptr : &es[static_cast<std::size_t>(c.expect)]->go();
        EXPECT_EQ(f.ch->tMin.get(), want) << c.name;
        EXPECT_EQ(f.Anim().GetBool("attack"), want != nullptr) << c.name;
    }
}

// Once chosen, a target is kept in tMin and is not chosen again by distance. Reach and egg stock
// are still checked on each call, but they decide only whether "attack" is raised.
TEST(Targeting, KeepsTheTargetUntilItsObjectGoesAndHoldsFireWithoutEggs) {
    CombatFixture f;
    EnemyController* e = f.Lone(fx::Vec3(0, 0.2f, 5));
    f.ch->GetClosestEnemy();
    ASSERT_EQ(f.ch->tMin.get(), &e->go());
    // Out of reach now, but still the target; "attack" is not raised again while it is out of reach.
    f.Anim().SetBool("attack", false);
    // At 40 the enemy is far past the limit of 15, so a fresh search would not pick it; tMin still
    // holding it shows that the old choice is kept.
    e->go().setPosition(fx::Vec3(0, 0.2f, 40));
    f.ch->GetClosestEnemy();
    EXPECT_EQ(f.ch->tMin.get(), &e->go());
    EXPECT_FALSE(f.Anim().GetBool("attack"));
    // No eggs: no attack even in reach.
    e->go().setPosition(fx::Vec3(0, 0.2f, 5));
    // "attack" is still low from the step before, so the check below shows that the call does not
    // raise it with an empty stock.
    f.ch->bombCount = 0;
    f.ch->GetClosestEnemy();
    EXPECT_FALSE(f.Anim().GetBool("attack"));
    // Its object goes: the handle empties.
    f.scene.Destroy(&e->go());
    // The handle is read after a full frame, since destroyed objects are removed at the end of the
    // frame.
    f.Frame();
    EXPECT_EQ(f.ch->tMin.get(), nullptr);
}

TEST(Throw, OneEggSpentForOneTwoOrThreeThrown) {
    struct Case {
        bool twoBomb, eggUpgrade;
        std::vector<fx::Vec3> aims; // relative to the target
    };
    // twoBomb adds a second egg 3 units beyond the target. eggUpgrade changes nothing on its own,
    // but with twoBomb it replaces that far egg by two, one unit to each side. The stock falls
    // from 10 to 9 in each row.
    const Case cases[] = {
        {false, false, {{0, 0, 0}}},
        {false, true, {{0, 0, 0}}},
        {true, false, {{0, 0, 0}, {0, 0, 3}}},
        {true, true, {{0, 0, 0}, {1, 0, 3}, {-1, 0, 3}}},
    };
    for (const Case& c : cases) {
        CombatFixture f;
        f.ch->bombCount = 10;
        f.ch->powerUp_twoBomb = c.twoBomb;
        f.ch->eggUpgrade = c.eggUpgrade;
        EnemyController* e = f.Lone(fx::Vec3(1, 0, 8));
        // The target is set by hand, so Throw is tested without the search and its limits.
        f.ch->tMin = e->go().handle();
        f.Anim().SetBool("attack", true);
        f.ch->Throw();
        EXPECT_EQ(f.ch->bombCount, 9) << c.twoBomb << c.eggUpgrade;
        EXPECT_TRUE(e->getting);
        EXPECT_FALSE(f.Anim().GetBool("attack"));
        std::vector<fx::Vec3> aims;
        for (auto* b : f.scene.FindObjectsOfType<BombController>()) {
            // Subtracting the enemy's position gives the offsets of the table: an egg aimed at (2,
            // 0, 11) with the enemy at (1, 0, 8) gives (1, 0, 3). The vectors are compared in
            // order, so the order of throwing counts too.
            aims.push_back(b->target - e->go().position());
            EXPECT_EQ(b->targetGO.get(), &e->go());
        }
        EXPECT_EQ(aims, c.aims);
        EXPECT_EQ(f.Live("targetShow"), static_cast<int>(c.aims.size()));
        // Markers go after 0.6 s.
        f.Frames(40);
        EXPECT_EQ(f.Live("targetShow"), 0);
    }
}

// Each pass lacks one condition: first there are five eggs and no target, then a target and no
// eggs. "attack" must drop in both, or the throw would stay requested.
TEST(Throw, WithoutTargetOrEggsOnlyLowersAttack) {
    for (bool withTarget : {false, true}) {
        CombatFixture f;
        f.ch->bombCount = withTarget ? 0 : 5;
        if (withTarget) f.ch->tMin = f.Lone(fx::Vec3(0, 0, 6))->go().handle();
        f.Anim().SetBool("attack", true);
        f.ch->Throw();
        EXPECT_FALSE(f.Anim().GetBool("attack"));
        EXPECT_EQ(f.Live("egg"), 0);
        EXPECT_EQ(f.ch->bombCount, withTarget ? 0 : 5);
    }
}

TEST(Count, CrownAndSizeAroundTwentyFive) {
    struct Case {
        int from, delta;
        bool crownBefore, crownAfter;
        float growth; // per axis
        int kingSounds;
    };
    // What matters is the count after the change. Below 25 the size moves by 0.04 per egg, so 10
    // to 7 shrinks it by 0.12 and 25 to 24 by 0.04; at 25 or more it stays. The crown is on from
    // 25 up, and its sound belongs only to the step from 24 to 25.
    const Case cases[] = {
        {23, 1, false, false, 0.04f, 0},   {24, 1, false, true, 0.0f, 1}, {25, 1, true, true, 0.0f, 0},
        {25, -1, true, false, -0.04f, 0},  {26, -1, true, true, 0.0f, 0}, {10, -3, false, false, -0.12f, 0},
        {10, -2, false, false, -0.08f, 0},
    };
    for (const Case& c : cases) {
        CombatFixture f;
        f.ch->bombCount = c.from;
        // The crown is set to match the starting count, as the test enters in the middle of a run.
        f.ch->crown->SetActive(c.crownBefore);
        // The axes start at different sizes, so equal growth on x and z shows that the change is
        // added and not multiplied.
        const fx::Vec3 s(1.0f, 1.1f, 1.1f);
        f.character->setLocalScale(s);
        f.ch->Count(c.delta, false, false);
        EXPECT_EQ(f.ch->bombCount, c.from + c.delta);
        EXPECT_EQ(f.ch->crown->activeSelf(), c.crownAfter) << c.from << " " << c.delta;
        const fx::Vec3 got = f.character->localScale() - s;
        EXPECT_NEAR(got.x, c.growth, 1e-5f) << c.from << " " << c.delta;
        EXPECT_NEAR(got.z, c.growth, 1e-5f);
        EXPECT_EQ(f.Sounds("kingSound"), c.kingSounds);
        EXPECT_EQ(f.ch->bombCountText->Get<fx::UIElement>()->text.text, std::to_string(c.from + c.delta));
    }
}

TEST(Count, TheCounterNeverReadsBelowZero) {
    // A 3-egg hit with one egg left: the count goes to -2, the counter shows an empty stock.
    CombatFixture f;
    f.ch->bombCount = 1;
    f.ch->Count(-3, true, false);
    EXPECT_EQ(f.ch->bombCount, -2);
    EXPECT_EQ(f.ch->bombCountText->Get<fx::UIElement>()->text.text, "0");
}

// Death depends on the stock before the hit: with 0 eggs a hit of 1 kills, with 1 egg it leaves 0
// and the run goes on. The count is lowered in both cases, to -1 and 0. Death also takes away the
// cannon power-up.
TEST(Count, ObstacleHitAtZeroKillsAndAtOneGoesOn) {
    struct Case {
        int from;
        bool dies;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        CombatFixture f;
        f.ch->bombCount = c.from;
        f.ch->powerUp_cannon = true;
        f.ch->egletSpawn->SetActive(true);
        f.ch->Count(-1, true, false);
        EXPECT_EQ(f.ch->bombCount, c.from - 1);
        EXPECT_EQ(f.gs->gameDied, c.dies) << c.from;
        EXPECT_EQ(f.ch->powerUp_cannon, !c.dies);
        EXPECT_EQ(f.Live("destroyParticle"), c.dies ? 1 : 0);
        EXPECT_EQ(f.Sounds("gameEndSound"), c.dies ? 1 : 0);
        // No hit sound or hit effect with no egg left, and the held egg is hidden at 0.
        EXPECT_EQ(f.Sounds("hitSound"), 0);
        EXPECT_EQ(f.Live("damagedParticle"), 0);
        if (!c.dies) {
            EXPECT_FALSE(f.ch->egletSpawn->activeSelf());
        }
    }
}

TEST(Count, HitWithEggsLeftPlaysHitAndTheFlightFreezesTheCount) {
    CombatFixture f;
    f.ch->bombCount = 5;
    f.ch->Count(-2, true, false);
    EXPECT_EQ(f.ch->bombCount, 3);
    EXPECT_EQ(f.Sounds("hitSound"), 1);
    EXPECT_EQ(f.Live("damagedParticle"), 1);

    // While jump is set, Count ignores losses and gains alike: -3 and 1 leave the stock at 3, and
    // neither the size nor the number of hit sounds changes.
    f.ch->jump = true;
    const fx::Vec3 s = f.character->localScale();
    for (int d : {-3, 1})
        f.ch->Count(d, true, false);
    EXPECT_EQ(f.ch->bombCount, 3);
    EXPECT_EQ(f.character->localScale(), s);
    EXPECT_EQ(f.Sounds("hitSound"), 1);
}

TEST(Count, FloatingTextFollowsShowsTheLossAndGoes) {
    CombatFixture f;
    fx::GameObject* minus = f.scene.CreateTemplate("minusText");
    minus->AddBehaviour<TextController>();
    // The text sits on a child of the template, since the number is read from the first child of
    // the spawned copy.
    f.scene.CreateTemplate("label", minus)->Add<fx::UIElement>().hasText = true;
    f.ch->minusText = minus->handle();
    f.ch->bombCount = 5;
    f.ch->Count(-2, true, false);
    ASSERT_EQ(f.Live("minusText"), 1);
    fx::GameObject* t = f.scene.FindObjectsOfType<TextController>().front()->gameObject();
    EXPECT_EQ(t->child(0)->Get<fx::UIElement>()->text.text, "-2");
    EXPECT_EQ(t->GetBehaviour<TextController>()->toFollow.get(), f.character);
    // The character stands at z 0, so the text appears 1.2 behind it. Its height may lie between
    // 1.2 and 1.4 above the character's 0.2, hence the two bounds.
    EXPECT_NEAR(t->position().z, -1.2f, 1e-5f);
    EXPECT_GE(t->position().y, 0.2f + 1.2f - 1e-5f);
    EXPECT_LE(t->position().y, 0.2f + 1.4f + 1e-5f);
    f.Frames(20); // 0.33 s: still there, grown to 0.16
    EXPECT_NEAR(t->localScale().x, 0.16f, 1e-4f);
    f.Frames(20); // past 0.5 s: shrunk and removed
    EXPECT_EQ(f.Live("minusText"), 0);
}

TEST(CastleBlast, ForceFollowsTheBarAndRadiusTheEggs) {
    struct Case {
        float fill;
        int eggs;
        float power, radius;
    };
    // The power is 2000 times the fill, so half a bar gives 1000. The radius is 3 plus 0.2 for
    // each egg: 0, 10 and 15 eggs give 3, 5 and 6.
    const Case cases[] = {
        {0.0f, 10, 0, 5.0f}, {1.0f, 10, 2000, 5.0f}, {1.0f, 15, 2000, 6.0f}, {0.5f, 0, 1000, 3.0f}};
    for (const Case& c : cases) {
        CombatFixture f;
        f.SetFill(c.fill);
        f.ch->bombCount = c.eggs;
        // A castle block 2 units ahead, inside every radius here.
        fx::GameObject* block = f.scene.CreateObject("block");
        block->setTag("castleBlocks");
        block->setPosition(fx::Vec3(0, 0.2f, 2));
        block->Add<fx::Collider>().isTrigger = true;
        // Without gravity the block rests until the blast, so a speed after three frames can come
        // only from the blast, and a blast of power 0 must leave it at 0.
        block->Add<fx::Rigidbody>().useGravity = false;
        block->AddBehaviour<CastleBlocks>();
        f.ch->Bomb();
        EXPECT_FLOAT_EQ(f.ch->power, c.power);
        EXPECT_FLOAT_EQ(f.ch->radius, c.radius);
        EXPECT_TRUE(f.ch->bombed);
        f.Frames(3);
        const float v = glm::length(block->Get<fx::Rigidbody>()->velocity());
        if (c.power == 0) {
            EXPECT_FLOAT_EQ(v, 0.0f);
        } else {
            EXPECT_GT(v, 1.0f) << c.fill;
        }
    }
}

TEST(CastleBlast, LoosensEveryDestroyChildKindAndPaysForDiamonds) {
    CombatFixture f;
    f.SetFill(1);
    // Five eggs give a radius of 4, enough to reach the part 3 units ahead.
    f.ch->bombCount = 5;
    f.gs->myCoin = 7;
    fx::GameObject* part = f.scene.CreateObject("part");
    part->setTag("DestroyChild");
    part->setPosition(fx::Vec3(0, 0, 3));
    part->Add<fx::Collider>().isTrigger = true;
    // Pieces start as triggers without gravity, the reverse of what is checked after the blast, so
    // each one shows that it was loosened.
    auto piece = [&](const char* name, const char* tag, fx::GameObject* parent) {
        fx::GameObject* o = f.scene.CreateObject(name, parent);
        o->setTag(tag);
        o->Add<fx::Collider>().isTrigger = true;
        o->Add<fx::Rigidbody>().useGravity = false;
        return o;
    };
    fx::GameObject* block = piece("block", "castleBlocks", part);
    fx::GameObject* diamond = piece("diamond", "castleDiamond", part);
    fx::GameObject* flag = piece("flag", "castleFlag", part);
    fx::GameObject* enemy = f.scene.CreateObject("castleEnemy", part);
    enemy->setTag("castleEnemy");
    // The body lies two levels below the castle enemy, so the loosening has to go deeper than
    // direct children.
    fx::GameObject* body = piece("body", "Untagged", f.scene.CreateObject("holder", enemy));
    f.ch->Bomb();
    // The one diamond pays 100 coins on top of the 7.
    EXPECT_EQ(f.gs->myCoin, 107);
    for (fx::GameObject* o : {block, diamond, flag, body}) {
        EXPECT_TRUE(o->Get<fx::Rigidbody>()->useGravity) << o->name();
        EXPECT_FALSE(o->Get<fx::Collider>()->isTrigger) << o->name();
    }
    // Removals: the flag after 1.5 s (with the enemy, by the splash delay), blocks after 4 s,
    // diamonds after 5 s.
    fx::Obj e = enemy->handle(), fl = flag->handle(), bl = block->handle(), di = diamond->handle();
    f.Frames(95); // 1.58 s
    EXPECT_FALSE(e);
    EXPECT_FALSE(fl);
    EXPECT_TRUE(bl);
    f.Frames(160); // 4.25 s
    EXPECT_FALSE(bl);
    EXPECT_TRUE(di);
    // 315 frames in all make 5.25 s, past the diamond's 5 s.
    f.Frames(60);
    EXPECT_FALSE(di);
}

// Both levels freeze the character's body and restore normal time, but only level 3 sets gameWon.
TEST(CastleBlast, BonusCastleIsWonAndTimeComesBack) {
    for (int castleLevel : {2, 3}) {
        CombatFixture f;
        f.gs->castleLevel = castleLevel;
        f.scene.timeScale = 0.25f;
        f.ch->Bomb();
        EXPECT_EQ(f.ch->gameWon, castleLevel == 3);
        EXPECT_TRUE(f.character->Get<fx::Rigidbody>()->isKinematic);
        // Four frames at a quarter speed give about 0.017 s of scaled time, enough for the 0.01 s
        // wait; two would give only 0.008 s.
        f.Frames(4); // 0.01 s of scaled time at a quarter speed
        EXPECT_FLOAT_EQ(f.scene.timeScale, 1.0f);
    }
}

} // namespace
