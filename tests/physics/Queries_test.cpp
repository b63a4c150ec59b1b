// Sphere overlap queries, the bodies that exist, and collider sizes that follow the scale.
#include "tests/physics/PhysicsFixture.h"

#include "platform/physics/Physics.h"

namespace {

using namespace fx;
using namespace fx::physics_test;
using Names_t = std::vector<std::string>;

class PhysicsOverlapTest : public ::testing::Test {
  protected:
    PhysicsOverlapTest() {
        // Created in this order on purpose: results come in creation order, not by distance.
        w.Sphere("trigger", Vec3(-3, 0, 0), 0.5f, true, Body::Static); // surface at 2.5
        w.Box("box", Vec3(2, 0, 0), Vec3(1), false, Body::Static);     // surface at 1.5
        GameObject* turned = w.Box("turned", Vec3(0, 0, 5), Vec3(1), false, Body::Dynamic);
        turned->setRotation(AngleAxis(45, kUp)); // an edge at z = 5 - 0.707
        w.Box("far", Vec3(40, 0, 0), Vec3(1), false, Body::Kinematic);
    }
    TestWorld w;
};

struct QueryCase {
    float radius;
    bool includeTriggers;
    Names_t want;
};

TEST_F(PhysicsOverlapTest, IncludesTriggersAndRespectsTheRadius) {
    const QueryCase cases[] = {
        {1.4f, true, {}},
        {1.5f, true, {"box"}},
        {2.6f, true, {"trigger", "box"}},
        {2.6f, false, {"box"}},
        {4.2f, true, {"trigger", "box"}},
        {4.35f, true, {"trigger", "box", "turned"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " triggers " << c.includeTriggers);
        EXPECT_EQ(Names(w.world->OverlapSphere(Vec3(0), c.radius, c.includeTriggers)), c.want);
    }
    EXPECT_EQ(Names(OverlapSphere(w.scene, Vec3(0), 2.6f)), (Names_t{"trigger", "box"}));
}

TEST_F(PhysicsOverlapTest, InactiveObjectsLeaveTheWorld) {
    EXPECT_EQ(w.world->bodyCount(), 4);
    GameObject* box = w.scene.Find("box");
    box->SetActive(false);
    EXPECT_EQ(w.world->bodyCount(), 3);
    EXPECT_EQ(Names(w.world->OverlapSphere(Vec3(0), 2.6f)), Names_t{"trigger"});
    box->SetActive(true);
    EXPECT_EQ(Names(w.world->OverlapSphere(Vec3(0), 2.6f)), (Names_t{"trigger", "box"}));
    // Templates never get bodies.
    GameObject* t = w.scene.CreateTemplate("template");
    t->Add<Collider>();
    t->Add<Rigidbody>();
    w.Steps(1);
    EXPECT_EQ(w.world->bodyCount(), 4);
}

TEST(PhysicsQueries, ColliderFollowsTheScale) {
    TestWorld w;
    GameObject* parent = w.scene.CreateObject("parent");
    parent->setLocalScale(Vec3(2));
    GameObject* box = w.Make("box", Vec3(2, 0, 0), ColliderShape::Box, Vec3(1), false, Body::Static, parent);
    box->Get<Collider>()->center = Vec3(0, 0, 0.5f);
    // World: centre (4, 0, 1) after the parent's scale, half extents 1.
    EXPECT_TRUE(w.world->OverlapSphere(Vec3(4, 0, -0.1f), 0.05f).empty());
    EXPECT_EQ(w.world->OverlapSphere(Vec3(4, 0, 0.05f), 0.1f).size(), 1u);
    EXPECT_TRUE(w.world->OverlapSphere(Vec3(5.55f, 0, 1.5f), 0.1f).empty());
    box->setLocalScale(Vec3(1.5f)); // half extents 1.5 around (4, 0, 1.5)
    EXPECT_EQ(w.world->OverlapSphere(Vec3(4, 0, 0.05f), 0.1f).size(), 1u);
    EXPECT_TRUE(w.world->OverlapSphere(Vec3(4, 0, -0.1f), 0.05f).empty());
    EXPECT_EQ(w.world->OverlapSphere(Vec3(5.55f, 0, 1.5f), 0.1f).size(), 1u);

    parent->setPosition(Vec3(0, 10, 0)); // the child's collider follows its parent
    EXPECT_TRUE(w.world->OverlapSphere(Vec3(5.55f, 0, 1.5f), 0.1f).empty());
    EXPECT_EQ(w.world->OverlapSphere(Vec3(5.55f, 10, 1.5f), 0.1f).size(), 1u);

    int shapes = 0;
    w.world->DebugShapes([&](const GameObject& o, ColliderShape s, Mat4 m, Vec3 ext, bool trigger) {
        ++shapes;
        EXPECT_EQ(o.name(), "box");
        EXPECT_EQ(s, ColliderShape::Box);
        EXPECT_FALSE(trigger);
        EXPECT_NEAR(ext.x, 1.5f, 1e-5f);
        EXPECT_NEAR(m[3].z, 1.5f, 1e-5f);
        EXPECT_NEAR(m[3].y, 10.0f, 1e-5f);
    });
    EXPECT_EQ(shapes, 1);
}

// What a shadow is cast on: the first solid top straight below, never a trigger, a gap or the
// object itself (or its parents).
TEST(PhysicsGroundBelowTest, FindsTheSolidTopBelowSkippingTriggersGapsAndItself) {
    TestWorld w;
    w.Box("floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10), false, Body::Static); // top at 0
    w.Box("ledge", Vec3(0, 1.0f, 20), Vec3(4, 1, 4), false, Body::Static);   // top at 1.5, over a gap
    w.Box("zone", Vec3(0, 1.0f, 0), Vec3(2, 2, 2), true, Body::Static);      // a trigger above the floor
    GameObject* body = w.Box("body", Vec3(3, 2, 0), Vec3(1), false, Body::Kinematic); // a solid runner
    GameObject* part = w.scene.CreateObject("part", body);
    struct Case {
        const char* what;
        Vec3 from;
        float drop;
        const GameObject* ignore;
        std::optional<float> want;
    };
    const Case cases[] = {
        {"through the trigger to the floor", Vec3(0, 3, 0), 8, nullptr, 0.0f},
        {"on the ledge", Vec3(0.5f, 4, 20), 8, nullptr, 1.5f},
        {"over the gap", Vec3(0, 4, 10), 8, nullptr, std::nullopt},
        {"too far below", Vec3(0, 9, 0), 8, nullptr, std::nullopt},
        {"the body itself", Vec3(3, 3, 0), 8, nullptr, 2.5f},
        {"through the body it belongs to", Vec3(3, 3, 0), 8, part, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto got = w.world->GroundBelow(c.from, c.drop, c.ignore);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-3f);
        }
    }
}

} // namespace
