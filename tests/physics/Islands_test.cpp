// Sleeping bodies that rest against each other sleep and wake as one: what wakes one of them wakes
// the others of its pile, while bodies elsewhere sleep on untouched.
#include "tests/physics/PhysicsFixture.h"

#include <cmath>
#include <functional>

namespace fx::physics_test {
namespace {

GameObject* Crate(TestWorld& w, const char* name, Vec3 pos) {
    GameObject* c = w.Box(name, pos, Vec3(1), false, Body::Dynamic);
    c->Get<Rigidbody>()->useGravity = true;
    return c;
}

// A pile of two crates and a crate on its own, asleep on the ground; then something wakes the lower
// crate of the pile, the single one, or all of them.
TEST(PhysicsIslands, APileWakesWholeAndTheRestSleepsOn) {
    struct Crates {
        GameObject *lower, *upper, *single;
    };
    struct Case {
        const char* what;
        std::function<void(TestWorld&, const Crates&)> act;
        bool pileMoves, singleMoves;
        float singleRise = 0; // how far code lifted the single crate
    };
    auto impulse = [](GameObject* o) { o->Get<Rigidbody>()->AddForce(Vec3(3, 0, 0), ForceMode::Impulse); };
    const Case cases[] = {
        {"a kinematic pusher moved into the lower crate",
         [](TestWorld& w, const Crates&) {
             GameObject* pusher = w.Box("pusher", Vec3(-3, 0.5f, 0), Vec3(1), false, Body::Kinematic);
             for (int i = 0; i < 60; ++i) {
                 pusher->setPosition(pusher->position() + Vec3(0.05f, 0, 0));
                 w.Steps(1);
             }
         },
         true, false},
        {"an impulse on the lower crate",
         [&](TestWorld& w, const Crates& c) {
             impulse(c.lower);
             w.Steps(30);
         },
         true, false},
        {"an impulse on the single crate",
         [&](TestWorld& w, const Crates& c) {
             impulse(c.single);
             w.Steps(30);
         },
         false, true},
        {"a velocity set on the single crate",
         [](TestWorld& w, const Crates& c) {
             c.single->Get<Rigidbody>()->setVelocity(Vec3(3, 0, 0));
             w.Steps(30);
         },
         false, true},
        {"the single crate lifted by code",
         [](TestWorld& w, const Crates& c) {
             c.single->setPosition(c.single->position() + Vec3(0, 1, 0));
             w.Steps(60);
         },
         false, false, 1},
        {"the world's gravity turned aslant",
         [](TestWorld& w, const Crates&) {
             w.world->gravity = Vec3(6, -9.81f, 0);
             w.Steps(30);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        w.Box("ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), false, Body::Static);
        Crates crates{Crate(w, "lower", Vec3(0, 0.5f, 0)), Crate(w, "upper", Vec3(0, 1.52f, 0)),
                      Crate(w, "single", Vec3(10, 0.5f, 10))};
        w.Steps(400); // settled and asleep 2 s later
        const Vec3 upperBefore = crates.upper->position(), singleBefore = crates.single->position();
        w.Steps(50);
        ASSERT_EQ(crates.upper->position(), upperBefore);
        c.act(w, crates);
        // The upper crate rides along with the lower one (or falls off it): it cannot stay where
        // it slept with its support gone from under it.
        if (c.pileMoves) {
            EXPECT_GT(crates.upper->position().x - upperBefore.x, 0.1f);
            EXPECT_LT(crates.upper->position().y, upperBefore.y + 0.05f);
        } else {
            EXPECT_EQ(crates.upper->position(), upperBefore);
        }
        const Vec3 single = crates.single->position();
        if (c.singleMoves)
            EXPECT_GT(single.x - singleBefore.x, 0.2f);
        else if (c.singleRise > 0) // lifted, it falls back to the ground
            EXPECT_NEAR(single.y, singleBefore.y, 0.05f);
        else
            EXPECT_EQ(single, singleBefore);
    }
}

// A sleeping crate whose velocity code sets to zero (a negative zero included) stays asleep; the
// next step that simulates anything (here a ball falls far away) leaves it at rest with a plain zero
// velocity, as it does every sleeping body.
TEST(PhysicsIslands, ZeroVelocitySetOnASleepingCrate) {
    TestWorld w;
    w.Box("ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), false, Body::Static);
    GameObject* crate = Crate(w, "crate", Vec3(0, 0.5f, 0));
    w.Steps(400);
    GameObject* ball = w.Sphere("ball", Vec3(30, 50, 30), 0.5f, false, Body::Dynamic);
    ball->Get<Rigidbody>()->useGravity = true;
    w.Steps(1);
    const Vec3 before = crate->position();
    auto* rb = crate->Get<Rigidbody>();
    rb->setVelocity(Vec3(-0.0f, 0, -0.0f));
    rb->setAngularVelocity(Vec3(0, -0.0f, 0));
    EXPECT_TRUE(std::signbit(rb->velocity().x));
    w.Steps(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rb->velocity()[i], 0.0f);
        EXPECT_FALSE(std::signbit(rb->velocity()[i])) << i;
        EXPECT_FALSE(std::signbit(rb->angularVelocity()[i])) << i;
    }
    w.Steps(20);
    EXPECT_EQ(crate->position(), before);
}

// A crate without gravity floats and falls asleep in the air; gravity switched on wakes it.
TEST(PhysicsIslands, GravitySwitchedOnForAFloatingCrateAsleep) {
    TestWorld w;
    w.Box("ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), false, Body::Static);
    GameObject* crate = w.Box("crate", Vec3(0, 3, 0), Vec3(1), false, Body::Dynamic);
    w.Steps(150);
    const Vec3 before = crate->position();
    w.Steps(50);
    ASSERT_EQ(crate->position(), before);
    crate->Get<Rigidbody>()->setUseGravity(true);
    w.Steps(100);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
}

} // namespace
} // namespace fx::physics_test
