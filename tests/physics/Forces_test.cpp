// Forces, explosions, drag and code moves of rigid bodies.
#include "tests/physics/PhysicsFixture.h"

namespace {

using namespace fx;
using namespace fx::physics_test;

constexpr float kDt = 0.02f;

void ExpectVec(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

struct ForceCase {
    ForceMode mode;
    int calls; // AddForce calls in the frame (they add up)
    float dv;  // velocity change along x expected from one call of (10, 0, 0) on 2 kg
};

// Forces added in a frame act once, at the next physics step, even when the frame that added them
// had no step; a frame later they are gone.
TEST(PhysicsForces, ModesApplyOnceAtTheNextStep) {
    const ForceCase cases[] = {
        {ForceMode::Force, 1, 10 * kDt / 2},    {ForceMode::Impulse, 1, 10.0f / 2},
        {ForceMode::Acceleration, 1, 10 * kDt}, {ForceMode::VelocityChange, 1, 10},
        {ForceMode::Force, 2, 10 * kDt / 2},    {ForceMode::VelocityChange, 3, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " calls " << c.calls);
        TestWorld w;
        GameObject* o = w.Sphere("ball", Vec3(0), 0.5f, false, Body::Dynamic);
        auto* rb = o->Get<Rigidbody>();
        rb->mass = 2;
        rb->angularDrag = 0;
        w.Steps(1);
        for (int i = 0; i < c.calls; ++i)
            rb->AddForce(Vec3(10, 0, 0), c.mode);
        w.scene.Frame(0.01); // no fixed step in this frame: nothing happens yet
        ExpectVec(rb->velocity(), Vec3(0));
        w.scene.Frame(0.01); // one step
        float want = c.dv * static_cast<float>(c.calls);
        ExpectVec(rb->velocity(), Vec3(want, 0, 0));
        EXPECT_NEAR(o->position().x, want * kDt, 1e-4f); // it moved in that same step
        w.Steps(3);
        ExpectVec(rb->velocity(), Vec3(want, 0, 0));
    }
}

TEST(PhysicsForces, TorqueModesScaleByInertiaOrNot) {
    TestWorld w;
    GameObject* a = w.Sphere("a", Vec3(0), 0.5f, false, Body::Dynamic);
    GameObject* b = w.Sphere("b", Vec3(5, 0, 0), 0.5f, false, Body::Dynamic);
    for (GameObject* o : {a, b})
        o->Get<Rigidbody>()->angularDrag = 0;
    w.Steps(1);
    a->Get<Rigidbody>()->AddTorque(Vec3(0, 3, 0), ForceMode::VelocityChange);
    b->Get<Rigidbody>()->AddTorque(Vec3(0, 3, 0), ForceMode::Impulse); // I = 0.4 m r^2 = 0.1
    w.Steps(1);
    ExpectVec(a->Get<Rigidbody>()->angularVelocity(), Vec3(0, 3, 0));
    ExpectVec(b->Get<Rigidbody>()->angularVelocity(), Vec3(0, 30, 0), 1e-3f);
    // The simulated rotation is written back to the object: 3 rad/s for one step about +y.
    EXPECT_NEAR(glm::angle(a->rotation()), 3 * kDt, 1e-4f);
    EXPECT_NEAR(glm::axis(a->rotation()).y, 1.0f, 1e-4f);
}

TEST(PhysicsForces, KinematicBodyIgnoresForces) {
    TestWorld w;
    GameObject* o = w.Box("k", Vec3(1, 2, 3), Vec3(1), false, Body::Kinematic);
    w.Steps(1);
    o->Get<Rigidbody>()->AddForce(Vec3(100, 0, 0), ForceMode::VelocityChange);
    w.Steps(3);
    ExpectVec(o->position(), Vec3(1, 2, 3));
}

// An inactive object has no body: what code gives its rigid body waits until it has one.
TEST(PhysicsForces, BodyNotYetInTheWorldKeepsVelocityAndForces) {
    TestWorld w;
    GameObject* o = w.Sphere("late", Vec3(0), 0.5f, false, Body::Dynamic);
    o->SetActive(false);
    auto* rb = o->Get<Rigidbody>();
    rb->setVelocity(Vec3(1, 0, 0));
    rb->AddForce(Vec3(0, 0, 2), ForceMode::VelocityChange);
    w.Steps(2);
    ExpectVec(o->position(), Vec3(0));
    o->SetActive(true);
    w.Steps(1);
    ExpectVec(rb->velocity(), Vec3(1, 0, 2));
    ExpectVec(o->position(), Vec3(1, 0, 2) * kDt);
}

struct ExplosionCase {
    const char* name;
    Vec3 body;
    float upwards;
    Vec3 dv; // velocity change with force 10, radius 4, centre at the origin, VelocityChange
};

TEST(PhysicsForces, ExplosionFallsOffToTheRadiusFromALoweredCentre) {
    const float h = std::sqrt(0.5f);
    const ExplosionCase cases[] = {
        {"at the centre: straight up, full force", Vec3(0), 0, Vec3(0, 10, 0)},
        {"half the radius: half the force", Vec3(2, 0, 0), 0, Vec3(5, 0, 0)},
        {"a quarter of the radius", Vec3(0, 0, -1), 0, Vec3(0, 0, -7.5f)},
        {"at the radius: nothing", Vec3(4, 0, 0), 0, Vec3(0)},
        {"beyond the radius: nothing", Vec3(5, 0, 0), 0, Vec3(0)},
        {"upward modifier lifts a body beside the centre", Vec3(2, 0, 0), 2, Vec3(5 * h, 5 * h, 0)},
        {"upward modifier does not reach past the radius", Vec3(4.5f, 0, 0), 3, Vec3(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject* o = w.Sphere("ball", c.body, 0.25f, false, Body::Dynamic);
        w.Steps(1);
        o->Get<Rigidbody>()->AddExplosionForce(10, Vec3(0), 4, c.upwards, ForceMode::VelocityChange);
        w.Steps(1);
        ExpectVec(o->Get<Rigidbody>()->velocity(), c.dv);
    }
}

TEST(PhysicsForces, ExplosionInForceModeScalesByMassAndStep) {
    TestWorld w;
    GameObject* o = w.Sphere("ball", Vec3(0, 0, 2), 0.25f, false, Body::Dynamic);
    o->Get<Rigidbody>()->mass = 4;
    w.Steps(1);
    o->Get<Rigidbody>()->AddExplosionForce(100, Vec3(0), 4);
    w.Steps(1);
    ExpectVec(o->Get<Rigidbody>()->velocity(), Vec3(0, 0, 50 * kDt / 4));
}

// Each 0.02 s step keeps 1 / (1 + drag * 0.02) of the velocity.
TEST(PhysicsForces, DragPerStep) {
    for (float drag : {0.0f, 0.1f, 1.0f, 10.0f}) {
        SCOPED_TRACE(drag);
        TestWorld w;
        GameObject* o = w.Sphere("ball", Vec3(0), 0.5f, false, Body::Dynamic);
        o->Get<Rigidbody>()->drag = drag;
        w.Steps(1);
        o->Get<Rigidbody>()->setVelocity(Vec3(4, 0, 0));
        w.Steps(2);
        float keep = 1 / (1 + drag * kDt);
        EXPECT_NEAR(o->Get<Rigidbody>()->velocity().x, 4 * keep * keep, 1e-3f);
    }
}

// Setting the position by code teleports a dynamic body and keeps its velocity; the simulated
// position is written back to the object.
TEST(PhysicsForces, CodeSetPositionTeleportsDynamicBody) {
    TestWorld w;
    GameObject* o = w.Sphere("ball", Vec3(0), 0.5f, false, Body::Dynamic);
    auto* rb = o->Get<Rigidbody>();
    rb->setVelocity(Vec3(2, 0, 0));
    w.Steps(5);
    ExpectVec(o->position(), Vec3(0.2f, 0, 0));
    o->setPosition(Vec3(10, 5, 0));
    w.Steps(1);
    ExpectVec(o->position(), Vec3(10.04f, 5, 0));
    ExpectVec(rb->velocity(), Vec3(2, 0, 0));
    // With gravity the fall continues from the new place.
    rb->setUseGravity(true);
    w.Steps(10);
    EXPECT_LT(o->position().y, 5.0f - 0.1f);
    EXPECT_NEAR(o->position().x, 10.44f, 1e-3f);
}

// Copies of an object with a moving body start at rest, with a body of their own.
TEST(PhysicsForces, InstantiatedCopyStartsAtRest) {
    TestWorld w;
    GameObject* o = w.Sphere("ball", Vec3(0), 0.5f, false, Body::Dynamic);
    o->Get<Rigidbody>()->setVelocity(Vec3(3, 0, 0));
    o->Get<Rigidbody>()->mass = 7;
    w.Steps(1);
    GameObject* copy = w.scene.Instantiate(o, Vec3(0, 0, 10));
    auto* rb = copy->Get<Rigidbody>();
    EXPECT_FALSE(rb->bound());
    EXPECT_EQ(rb->mass, 7.0f);
    ExpectVec(rb->velocity(), Vec3(0));
    w.Steps(1);
    EXPECT_TRUE(rb->bound());
    ExpectVec(copy->position(), Vec3(0, 0, 10));
    ExpectVec(o->Get<Rigidbody>()->velocity(), Vec3(3, 0, 0));
}

} // namespace
