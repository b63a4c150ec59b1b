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
// crate of the pile (or the single one).
TEST(PhysicsIslands, APileWakesWholeAndTheRestSleepsOn) {
    struct Case {
        const char* what;
        std::function<void(TestWorld&, GameObject* lower, GameObject* single)> act;
        bool pileMoves, singleMoves;
    };
    const Case cases[] = {
        {"a kinematic pusher moved into the lower crate",
         [](TestWorld& w, GameObject*, GameObject*) {
             GameObject* pusher = w.Box("pusher", Vec3(-3, 0.5f, 0), Vec3(1), false, Body::Kinematic);
             for (int i = 0; i < 60; ++i) {
                 pusher->setPosition(pusher->position() + Vec3(0.05f, 0, 0));
                 w.Steps(1);
             }
         },
         true, false},
        {"an impulse on the lower crate",
         [](TestWorld& w, GameObject* lower, GameObject*) {
             lower->Get<Rigidbody>()->AddForce(Vec3(3, 0, 0), ForceMode::Impulse);
             w.Steps(30);
         },
         true, false},
        {"an impulse on the single crate",
         [](TestWorld& w, GameObject*, GameObject* single) {
             single->Get<Rigidbody>()->AddForce(Vec3(3, 0, 0), ForceMode::Impulse);
             w.Steps(30);
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        w.Box("ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), false, Body::Static);
        GameObject* lower = Crate(w, "lower", Vec3(0, 0.5f, 0));
        GameObject* upper = Crate(w, "upper", Vec3(0, 1.52f, 0));
        GameObject* single = Crate(w, "single", Vec3(10, 0.5f, 10));
        w.Steps(400); // settled and asleep 2 s later
        const Vec3 upperBefore = upper->position(), singleBefore = single->position();
        w.Steps(50);
        ASSERT_EQ(upper->position(), upperBefore);
        c.act(w, lower, single);
        // The upper crate rides along with the lower one (or falls off it): it cannot stay where
        // it slept with its support gone from under it.
        if (c.pileMoves) {
            EXPECT_GT(upper->position().x - upperBefore.x, 0.1f);
            EXPECT_LT(upper->position().y, upperBefore.y + 0.05f);
        } else {
            EXPECT_EQ(upper->position(), upperBefore);
        }
        if (c.singleMoves)
            EXPECT_GT(single->position().x - singleBefore.x, 0.2f);
        else
            EXPECT_EQ(single->position(), singleBefore);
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

} // namespace
} // namespace fx::physics_test
