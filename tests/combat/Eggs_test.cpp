// Eggs in flight, the wall blast, explosions with their damage window and splash caps, and bullets.
#include "tests/combat/CombatFixture.h"

#include "game/combat/Bullet.h"
#include "game/combat/PhysicsExplosion.h"
#include "game/obstacles/DondurmaController.h"

#include <gtest/gtest.h>

namespace {

using fxtest::CombatFixture;

// Sets the egg's aim by hand, since no character throws it here. With an enemy given, both ends of
// the link are set: the egg's target object and the enemy's `getting` mark, which the tests then
// expect to be cleared on arrival or kept after a wall blast.
fx::GameObject* ThrowEgg(CombatFixture& f, fx::Vec3 from, fx::Vec3 target, EnemyController* at = nullptr) {
    fx::GameObject* e = f.scene.Instantiate(f.egg, from);
    auto* b = e->GetBehaviour<BombController>();
    b->target = target;
    if (at) {
        b->targetGO = at->go().handle();
        at->MakeGetting(true);
    }
    return e;
}

TEST(Egg, ExplodesAtTheAimPointWithinHalfASecond) {
    struct Case {
        fx::Vec3 from, target;
    };
    // A straight throw, a sideways one and a target only 2 units ahead share one frame limit, so
    // the flight time may not grow with the distance.
    for (const Case& c :
         {Case{{0, 1, 0}, {0, 0, 10}}, Case{{0.5f, 1, 0}, {-2, 0, 14}}, Case{{0, 1, 0}, {0, 0, 2}}}) {
        CombatFixture f;
        // The egg's target object stands 30 units past the aim point, outside the explosion's 1.5
        // radius, so it survives and its mark can be read afterwards.
        EnemyController* enemy = f.Lone(c.target + fx::Vec3(0, 0, 30)); // far from the blast
        fx::Obj egg = ThrowEgg(f, c.from, c.target, enemy)->handle();
        int frames = 0;
        while (egg && frames < 60) {
            // Read before the frame runs, because the handle is empty once the egg is gone. On the
            // last pass this is where the egg was one frame before it was removed.
            fx::Vec3 before = egg->position();
            f.Frame();
            ++frames;
            if (!egg) {
                // It arrived from within 1.0 of the arc's end.
                EXPECT_LE(fx::Distance(before, c.target + fx::Vec3(0, 0, 0.5f)), 1.0f + 1e-4f);
            }
        }
        // 0.5 s of flight is 30 frames; the arrival test runs on the frame after at the latest.
        EXPECT_LE(frames, 31);
        auto ex = f.scene.FindObjectsOfType<Explosion>();
        // Must stop the test on failure, because the next line indexes the first element.
        ASSERT_EQ(ex.size(), 1u);
        EXPECT_EQ(ex[0]->go().position(), c.target);
        EXPECT_FALSE(enemy->getting);
        // The explosion goes 3 s after it was placed.
        f.Frames(181);
        EXPECT_TRUE(f.scene.FindObjectsOfType<Explosion>().empty());
    }
}

TEST(Egg, WallBlastLoosensNearWallsOnlyLeavesNoExplosionAndKeepsTheMark) {
    CombatFixture f;
    auto wall = [&](fx::Vec3 at) {
        fx::GameObject* w = f.scene.CreateObject("wall");
        w->setTag("wall");
        w->setPosition(at);
        w->Add<fx::Collider>().isTrigger = true;
        w->Add<fx::Rigidbody>().useGravity = false;
        return w;
    };
    // The walls stand 0, 0.6 and 3 units from the egg's start, so the first two must be loosened
    // and the third left alone. Each begins as a trigger without gravity, and loosening flips both
    // settings.
    fx::GameObject* hit = wall(fx::Vec3(0, 1, 3));
    fx::GameObject* near = wall(fx::Vec3(0.6f, 1, 3));
    fx::GameObject* far = wall(fx::Vec3(3, 1, 3));
    EnemyController* enemy = f.Lone(fx::Vec3(0, 0, 20));
    // The egg starts inside the first wall and its aim point is 17 units on, so the wall contact
    // comes long before any arrival could.
    fx::GameObject* e = ThrowEgg(f, fx::Vec3(0, 1, 3), fx::Vec3(0, 0, 20), enemy);
    e->GetBehaviour<BombController>()->toWall = true;
    fx::Obj egg = e->handle();
    f.Frames(3);
    EXPECT_FALSE(egg);
    for (fx::GameObject* w : {hit, near}) {
        EXPECT_TRUE(w->Get<fx::Rigidbody>()->useGravity);
        EXPECT_FALSE(w->Get<fx::Collider>()->isTrigger);
    }
    EXPECT_FALSE(far->Get<fx::Rigidbody>()->useGravity);
    EXPECT_TRUE(far->Get<fx::Collider>()->isTrigger);
    EXPECT_TRUE(f.scene.FindObjectsOfType<Explosion>().empty());
    // The egg ended before reaching its enemy, and the mark stays set, where an arrival would have
    // cleared it.
    EXPECT_TRUE(enemy->getting);
    f.Frames(35); // past 0.5 s: the blasted walls are shrunk to nothing and stay
    EXPECT_EQ(hit->localScale(), fx::Vec3(0));
    EXPECT_EQ(far->localScale(), fx::Vec3(1));
    EXPECT_FALSE(hit->destroyed());
}

TEST(ExplosionHits, SplashCapsForKillsAndSurvivors) {
    struct Case {
        const char* name;
        int size, alive, placed;
        bool splash, removed;
    };
    // The rows sit on both sides of each limit. A kill still splashes with 6 alive and 3 placed,
    // but not with 7 or 4; a wound stops one earlier, at 3 placed, and splashes even with 9 alive.
    // Size 1 dies from the hit, while size 2 drops to 1 and stays.
    const Case cases[] = {
        {"kill, room for splashes", 1, 0, 0, true, true},
        {"kill, 6 alive", 1, 6, 0, true, true},
        {"kill, 7 alive", 1, 7, 0, false, true},
        {"kill, 3 placed", 1, 0, 3, true, true},
        {"kill, 4 placed", 1, 0, 4, false, true},
        {"wound, 2 placed", 2, 0, 2, true, false},
        {"wound, 3 placed", 2, 0, 3, false, false},
        {"wound ignores the live count", 2, 9, 0, true, false},
    };
    for (const Case& c : cases) {
        CombatFixture f;
        EnemyController* e = f.Lone(fx::Vec3(0, 0, 8), c.size);
        fx::GameObject* holder = e->go().parent();
        holder->setLocalScale(fx::Vec3(1));
        // A kill removes the enemy, so its end is checked through this handle; `e` is used again
        // only in the rows where it survives.
        fx::Obj enemy = e->go().handle();
        // Both counts are seeded before the first frame, so the explosion meets them as if earlier
        // splashes had been made: `splashes` is shared through the character, `count` belongs to
        // this one explosion.
        f.ch->splashes = c.alive;
        fx::GameObject* x = f.scene.Instantiate(f.explosion, fx::Vec3(0, 0, 8));
        x->GetBehaviour<Explosion>()->count = c.placed;
        f.Frames(4);
        EXPECT_EQ(f.Live("splash"), c.splash ? 1 : 0) << c.name;
        EXPECT_EQ(f.ch->splashes, c.alive + (c.splash ? 1 : 0)) << c.name;
        EXPECT_EQ(!enemy, c.removed) << c.name;
        if (!c.removed) {
            EXPECT_EQ(e->size, c.size - 1);
            f.Frames(8); // the holder shrinks by 0.5 over 0.1 s
            EXPECT_NEAR(holder->localScale().x, 0.5f, 1e-5f) << c.name;
        }
        // Splash effects go after 1 s and count themselves down.
        f.Frames(70);
        // The character's count must return to its seed, for example 6 to 7 and back to 6; a
        // splash that failed to count itself down would use up the live limit for later kills.
        EXPECT_EQ(f.ch->splashes, c.alive) << c.name;
    }
}

TEST(ExplosionHits, AtMostFourSplashesPerExplosionAndNoneForALateEnemy) {
    CombatFixture f;
    // Six enemies at x from 0 to 1.0 all lie within the 1.5 radius. All six must die although only
    // four splash, and the live count reaches just 4, so it is the limit per explosion that is
    // tested here.
    for (int i = 0; i < 6; ++i)
        f.Lone(fx::Vec3(0.2f * static_cast<float>(i), 0, 8));
    f.scene.Instantiate(f.explosion, fx::Vec3(0, 0, 8));
    f.Frames(4);
    EXPECT_TRUE(f.scene.FindGameObjectsWithTag("Enemy").empty());
    EXPECT_EQ(f.Live("splash"), 4);

    // Walks in 0.15 s after the explosion's first frame: not hurt.
    EnemyController* late = f.Lone(fx::Vec3(0, 0, 20));
    // The late enemy waits 12 units away for 10 frames, about 0.17 s, and is then moved in by its
    // holder. The explosion stays for 3 s, so only its short damage window can spare the enemy.
    f.scene.Instantiate(f.explosion, fx::Vec3(0, 0, 8));
    f.Frames(10);
    late->go().parent()->setPosition(fx::Vec3(0, 0, 8));
    f.Frames(5);
    EXPECT_EQ(late->size, 1);
    EXPECT_FALSE(late->go().destroyed());
}

TEST(ExplosionHits, RemovesItselfWithoutACharacter) {
    CombatFixture f;
    // Renaming the character makes a lookup by name fail while the object itself stays in the
    // scene. The explosion must then go within two frames instead of after its usual 3 s.
    f.character->setName("Someone");
    fx::Obj x = f.scene.Instantiate(f.explosion, fx::Vec3(0, 0, 8))->handle();
    f.Frames(2);
    EXPECT_FALSE(x);
}

TEST(BulletHits, WhichTagsMakeItExplode) {
    struct Case {
        const char* tag;
        bool iceCreamHit;
        bool explodes;
    };
    const Case cases[] = {{"Enemy", false, true},
                          {"Map", false, true},
                          {"gunExplode", false, true},
                          {"gunExplodeDondurma", false, true},
                          {"gunExplodeDondurma", true, false},
                          {"wall", false, false},
                          {"Player", false, false}};
    for (const Case& c : cases) {
        CombatFixture f;
        fx::GameObject* bt = f.scene.CreateTemplate("bullet");
        bt->Add<fx::Rigidbody>().useGravity = false;
        bt->Add<fx::Collider>().isTrigger = true;
        bt->AddBehaviour<Bullet>().explode = f.explosion->handle();
        fx::GameObject* b = f.scene.Instantiate(bt, fx::Vec3(0, 1, 2));
        fx::Obj bullet = b->handle();
        fx::GameObject* other = f.scene.CreateObject("other");
        other->setTag(c.tag);
        // Every target carries this component, so in the other rows the tag alone decides. The
        // flag is varied only for "gunExplodeDondurma", where an earlier hit keeps the bullet from
        // exploding.
        other->AddBehaviour<DondurmaController>().hurt.donce = c.iceCreamHit;
        f.Frame();
        // The contact is delivered by hand: `other` has no collider, so physics cannot report one
        // of its own.
        b->GetBehaviour<Bullet>()->OnTriggerEnter(*other);
        f.Frame();
        EXPECT_EQ(!bullet, c.explodes) << c.tag << c.iceCreamHit;
        EXPECT_EQ(f.scene.FindObjectsOfType<Explosion>().size(), c.explodes ? 1u : 0u) << c.tag;
    }
}

TEST(BulletHits, KickedUpOnceAndPushedForwardEveryFrameThenGone) {
    CombatFixture f;
    fx::GameObject* bt = f.scene.CreateTemplate("bullet");
    bt->Add<fx::Rigidbody>().useGravity = false;
    // With no collider and no gravity, nothing but the bullet's own pushes changes its speed, and
    // only its lifetime can end it.
    bt->AddBehaviour<Bullet>();
    fx::Obj b = f.scene.Instantiate(bt, fx::Vec3(0, 1, 0))->handle();
    f.Frames(30);
    ASSERT_TRUE(b);
    const fx::Vec3 v = b->Get<fx::Rigidbody>()->velocity();
    // 125 N up for one 0.02 s step on 1 kg; 80 N forward for each frame that had a step.
    EXPECT_NEAR(v.y, 125 * 0.02f, 1e-3f);
    // Each push adds 80 * 0.02 = 1.6, and 30 frames hold about 25 steps, so some 40 is expected;
    // the bound of 20 pushes, 32, leaves slack for step timing.
    EXPECT_GT(v.z, 80 * 0.02f * 20);
    // Together with the first 30 this makes 301 frames, just over 5 s.
    f.Frames(271);
    EXPECT_FALSE(b);
}

TEST(PhysicsShove, OnceAfterThreeSecondsAndNeverThePlayer) {
    CombatFixture f;
    auto body = [&](const char* name, const char* tag, fx::Vec3 at) {
        fx::GameObject* o = f.scene.CreateObject(name);
        o->setTag(tag);
        o->setPosition(at);
        o->Add<fx::Collider>();
        o->Add<fx::Rigidbody>().useGravity = false;
        return o;
    };
    // Crate and player are both 1 unit from the centre, so only the tag can tell them apart; the
    // third body, at 9, is outside the radius of 4. All are without gravity, so any speed comes
    // from the shove.
    fx::GameObject* crate = body("crate", "Untagged", fx::Vec3(20, 0, 1));
    fx::GameObject* player = body("runner", "Player", fx::Vec3(20, 0, -1));
    fx::GameObject* far = body("far", "Untagged", fx::Vec3(20, 0, 9));
    fx::GameObject* x = f.scene.CreateObject("shove");
    x->setPosition(fx::Vec3(20, 0, 0));
    auto& pe = x->AddBehaviour<PhysicsExplosion>();
    pe.radius = 4;
    pe.power = 300;
    auto speed = [](fx::GameObject* o) { return glm::length(o->Get<fx::Rigidbody>()->velocity()); };
    f.Frames(178); // 2.97 s
    EXPECT_FLOAT_EQ(speed(crate), 0.0f);
    f.Frames(6);
    EXPECT_GT(speed(crate), 1.0f);
    EXPECT_FLOAT_EQ(speed(player), 0.0f);
    EXPECT_FLOAT_EQ(speed(far), 0.0f);
    const float once = speed(crate);
    // 200 frames are 3.33 s, longer than the first wait, so a shove repeated on the same delay
    // would fall within this span.
    f.Frames(200); // no second shove
    EXPECT_NEAR(speed(crate), once, 1e-3f);
}

} // namespace
