// Trigger and collision contacts: one begin event per start of overlap, to both objects, exact to
// the step, in creation order, and none between static colliders.
#include "tests/physics/PhysicsFixture.h"

#include <functional>

namespace {

using namespace fx;
using namespace fx::physics_test;
using S = ColliderShape;

struct MoverCase {
    const char* name;
    S moverShape;
    bool moverTrigger;
    Body moverBody;
    bool moverUnderKinematicParent; // the collider sits on a child of a kinematic rigid body
    S fixedShape;
    bool fixedTrigger;
    Body fixedBody;
};

// Code moves the mover along x, one position per frame; the fixed collider sits at the origin.
TEST(PhysicsContacts, TriggerEnterOncePerStartOfOverlapToBothObjects) {
    const MoverCase cases[] = {
        {"kinematic box into static trigger", S::Box, false, Body::Kinematic, false, S::Box, true,
         Body::Static},
        {"kinematic trigger sphere into static box", S::Sphere, true, Body::Kinematic, false, S::Box, false,
         Body::Static},
        {"dynamic sphere placed by code into static trigger", S::Sphere, false, Body::Dynamic, false, S::Box,
         true, Body::Static},
        {"static box moved by code into resting kinematic trigger", S::Box, false, Body::Static, false,
         S::Sphere, true, Body::Kinematic},
        {"dynamic trigger into dynamic box", S::Box, true, Body::Dynamic, false, S::Box, false,
         Body::Dynamic},
        {"trigger child dragged by its kinematic parent", S::Box, true, Body::Static, true, S::Box, false,
         Body::Static},
    };
    const float path[] = {-3, 0, 0.2f, 0.4f, 0, -3, 0.1f, 0.1f};
    const std::size_t expected[] = {0, 1, 1, 1, 1, 1, 2, 2};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject* fixed = w.Make("fixed", Vec3(0), c.fixedShape, Vec3(1), c.fixedTrigger, c.fixedBody);
        GameObject* handle = nullptr; // what code moves
        GameObject* mover = nullptr;  // what carries the collider
        if (c.moverUnderKinematicParent) {
            handle = w.scene.CreateObject("parent");
            handle->Add<Rigidbody>().isKinematic = true;
            mover = w.Make("mover", Vec3(0), c.moverShape, Vec3(1), c.moverTrigger, c.moverBody, handle);
        } else {
            mover = w.Make("mover", Vec3(0), c.moverShape, Vec3(1), c.moverTrigger, c.moverBody);
            handle = mover;
        }
        for (std::size_t i = 0; i < std::size(path); ++i) {
            handle->setPosition(Vec3(path[i], 0, 0));
            w.Steps(1);
            ASSERT_EQ(P(mover).triggers.size(), expected[i]) << "after frame " << i;
            ASSERT_EQ(P(fixed).triggers.size(), expected[i]) << "after frame " << i;
        }
        EXPECT_EQ(P(mover).triggers[0].other, "fixed");
        EXPECT_EQ(P(fixed).triggers[0].other, "mover");
        EXPECT_TRUE(P(mover).collisions.empty());
        EXPECT_TRUE(P(fixed).collisions.empty());
    }
}

struct CrossingCase {
    float speed, startX;
    int stepsBeforeTurn;
    std::uint64_t entry, reentry; // frames in which the shapes start to overlap
};

// A sphere crossing a trigger under its own velocity: the event comes in the step in which the
// shapes start to overlap, not a step later, and again when it comes back after leaving. At
// 25 m/s the ball moves further in a step than the broadphase's margins.
TEST(PhysicsContacts, TriggerEnterIsExactToTheStep) {
    const CrossingCase cases[] = {
        // x after step k is startX + speed * 0.02 * k; the shapes meet at x = -1, part at x = 1.
        {5, -3.05f, 45, 21, 50},
        {25, -3.25f, 10, 5, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        TestWorld w;
        GameObject* gate = w.Box("gate", Vec3(0), Vec3(1), true, Body::Static);
        GameObject* ball = w.Sphere("ball", Vec3(c.startX, 0, 0), 0.5f, false, Body::Dynamic);
        ball->Get<Rigidbody>()->setVelocity(Vec3(c.speed, 0, 0));
        w.Steps(c.stepsBeforeTurn);
        ball->Get<Rigidbody>()->setVelocity(Vec3(-c.speed, 0, 0));
        w.Steps(10);
        ASSERT_EQ(P(gate).triggers.size(), 2u);
        EXPECT_EQ(P(gate).triggers[0].frame, c.entry);
        EXPECT_EQ(P(gate).triggers[1].frame, c.reentry);
        ASSERT_EQ(P(ball).triggers.size(), 2u);
        EXPECT_EQ(P(ball).triggers[1].frame, c.reentry);
    }
}

struct QuietCase {
    const char* name;
    bool aTrigger;
    Body aBody;
    bool bTrigger;
    Body bBody;
};

// Pairs without a rigid body, or solid pairs without a dynamic body, never report, even when code
// moves one into the other.
TEST(PhysicsContacts, NoEventsWithoutTheRightBodies) {
    const QuietCase cases[] = {
        {"static trigger and static box", true, Body::Static, false, Body::Static},
        {"two static triggers", true, Body::Static, true, Body::Static},
        {"kinematic box and static box", false, Body::Kinematic, false, Body::Static},
        {"two kinematic boxes", false, Body::Kinematic, false, Body::Kinematic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject* a = w.Box("a", Vec3(0), Vec3(1), c.aTrigger, c.aBody);
        GameObject* b = w.Box("b", Vec3(0.5f, 0, 0), Vec3(1), c.bTrigger, c.bBody);
        w.Steps(3);
        b->setPosition(Vec3(5, 0, 0));
        w.Steps(2);
        b->setPosition(Vec3(0.2f, 0, 0));
        w.Steps(3);
        for (GameObject* o : {a, b}) {
            EXPECT_TRUE(P(o).triggers.empty());
            EXPECT_TRUE(P(o).collisions.empty());
        }
    }
}

class PhysicsGroundTest : public ::testing::Test {
  protected:
    PhysicsGroundTest() {
        ground = w.Box("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), false, Body::Static);
        crate = w.Box("crate", Vec3(0, 2, 0), Vec3(1), false, Body::Dynamic);
        crate->Get<Rigidbody>()->useGravity = true;
    }
    TestWorld w;
    GameObject* ground;
    GameObject* crate;
};

TEST_F(PhysicsGroundTest, CollisionEnterOncePerLanding) {
    w.Steps(150); // falls 1.5 m and rests
    EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
    EXPECT_EQ(Names(P(crate).collisions), std::vector<std::string>{"ground"});
    EXPECT_EQ(Names(P(ground).collisions), std::vector<std::string>{"crate"});
    crate->setPosition(Vec3(0, 3, 0)); // lifted by code: it falls and lands again
    w.Steps(150);
    EXPECT_EQ(P(crate).collisions.size(), 2u);
    EXPECT_EQ(P(ground).collisions.size(), 2u);
    EXPECT_TRUE(P(crate).triggers.empty());
}

// A static trigger moved by code onto a body that has gone to sleep still reports, once.
TEST_F(PhysicsGroundTest, StaticTriggerMovedOntoSleepingBody) {
    GameObject* zone = w.Box("zone", Vec3(0, 1, 30), Vec3(3, 2, 3), true, Body::Static);
    w.Steps(250); // landed at 1.5 s, asleep 2 s later
    ASSERT_TRUE(P(zone).triggers.empty());
    zone->setPosition(Vec3(0, 1, 0));
    w.Steps(1);
    EXPECT_EQ(Names(P(zone).triggers), std::vector<std::string>{"crate"});
    w.Steps(10);
    zone->setPosition(Vec3(0, 1, 30));
    w.Steps(1);
    zone->setPosition(Vec3(0.5f, 1, 0));
    w.Steps(1);
    EXPECT_EQ(P(zone).triggers.size(), 2u);
    EXPECT_EQ(P(crate).triggers.size(), 2u);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.05f); // a trigger pushes nothing
}

// Once everything sleeps the world runs quiet steps. Whatever comes to the sleeping crate wakes it
// all the same, and its resting contact with the ground is not reported again while it moves.
TEST(PhysicsContacts, SleepingCrateWokenByWhatComesToIt) {
    struct Case {
        const char* what;
        std::function<void(TestWorld&, GameObject* crate, GameObject* ground)> act;
        std::function<void(GameObject* crate)> check;
        std::vector<std::string> collisions; // of the crate, from the start
    };
    const Case cases[] = {
        {"a kinematic pusher moved by code",
         [](TestWorld& w, GameObject*, GameObject*) {
             GameObject* pusher = w.Box("pusher", Vec3(-3, 0.5f, 0), Vec3(1), false, Body::Kinematic);
             w.Steps(5); // awake, but touching nothing yet
             for (int i = 0; i < 60; ++i) {
                 pusher->setPosition(pusher->position() + Vec3(0.05f, 0, 0));
                 w.Steps(1);
             }
         },
         [](GameObject* crate) { EXPECT_GT(crate->position().x, 0.5f); },
         {"ground", "pusher"}},
        {"its ground going",
         [](TestWorld& w, GameObject*, GameObject* ground) {
             ground->SetActive(false);
             w.Steps(50);
         },
         [](GameObject* crate) { EXPECT_LT(crate->position().y, -1.0f); },
         {"ground"}},
        {"a crate dropped on it",
         [](TestWorld& w, GameObject*, GameObject*) {
             GameObject* top = w.Box("top", Vec3(0, 3, 0), Vec3(1), false, Body::Dynamic);
             top->Get<Rigidbody>()->setUseGravity(true);
             w.Steps(100);
             EXPECT_NEAR(top->position().y, 1.5f, 0.05f);
         },
         [](GameObject* crate) { EXPECT_NEAR(crate->position().y, 0.5f, 0.05f); },
         {"ground", "top"}},
        {"an impulse",
         [](TestWorld& w, GameObject* crate, GameObject*) {
             crate->Get<Rigidbody>()->AddForce(Vec3(0, 5, 0), ForceMode::Impulse);
             w.Steps(10);
         },
         [](GameObject* crate) { EXPECT_GT(crate->position().y, 1.0f); },
         {"ground"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        GameObject* ground = w.Box("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), false, Body::Static);
        GameObject* crate = w.Box("crate", Vec3(0, 2, 0), Vec3(1), false, Body::Dynamic);
        crate->Get<Rigidbody>()->useGravity = true;
        w.Steps(400); // landed at 1.5 s, asleep 2 s later, then quiet
        ASSERT_NEAR(crate->position().y, 0.5f, 0.05f);
        Vec3 before = crate->position();
        w.Steps(100);
        EXPECT_EQ(crate->position(), before); // asleep: not moved at all
        c.act(w, crate, ground);
        c.check(crate);
        EXPECT_EQ(Names(P(crate).collisions), c.collisions);
    }
}

// A platform that starts as a trigger lets a ball through; switched to solid it carries the next
// one (a collision, no trigger contact); switched back it lets that one drop.
TEST(PhysicsContacts, TriggerSwitchedToSolidAtRunTime) {
    TestWorld w;
    GameObject* platform = w.Box("platform", Vec3(0), Vec3(4, 1, 4), true, Body::Static);
    GameObject* first = w.Sphere("first", Vec3(0, 3, 0), 0.5f, false, Body::Dynamic);
    first->Get<Rigidbody>()->setUseGravity(true);
    w.Steps(100);
    EXPECT_LT(first->position().y, -2.0f);
    EXPECT_EQ(Names(P(platform).triggers), std::vector<std::string>{"first"});

    platform->Get<Collider>()->setTrigger(false);
    GameObject* second = w.Sphere("second", Vec3(1, 3, 0), 0.5f, false, Body::Dynamic);
    second->Get<Rigidbody>()->setUseGravity(true);
    w.Steps(100);
    EXPECT_NEAR(second->position().y, 1.0f, 0.05f);
    EXPECT_EQ(Names(P(platform).collisions), std::vector<std::string>{"second"});
    EXPECT_TRUE(P(second).triggers.empty());

    platform->Get<Collider>()->setTrigger(true);
    w.Steps(50);
    EXPECT_LT(second->position().y, 0.0f);
}

// Contacts of one step come in creation order of the pairs, whatever order Bullet found them in:
// "third" pairs with the zone in the broadphase a frame before the others, yet is reported last.
TEST(PhysicsContacts, EventsOfAStepInCreationOrder) {
    TestWorld w;
    GameObject* zone = w.Sphere("zone", Vec3(0), 1.0f, true, Body::Static);
    GameObject* first = w.Box("first", Vec3(10, 0, 0), Vec3(0.1f), false, Body::Kinematic);
    GameObject* second = w.Box("second", Vec3(-10, 0, 0), Vec3(0.1f), false, Body::Kinematic);
    GameObject* third = w.Box("third", Vec3(0.9f, 0.9f, 0.9f), Vec3(0.1f), false, Body::Kinematic);
    w.Steps(1); // third is inside the zone's bounds, not inside the sphere
    ASSERT_TRUE(P(zone).triggers.empty());
    third->setPosition(Vec3(0, 0, 0.5f));
    first->setPosition(Vec3(0.5f, 0, 0));
    second->setPosition(Vec3(-0.5f, 0, 0));
    w.Steps(1);
    EXPECT_EQ(Names(P(zone).triggers), (std::vector<std::string>{"first", "second", "third"}));
}

} // namespace
