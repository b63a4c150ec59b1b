// The same scene run twice gives the same positions and the same contacts, bit for bit.
#include "tests/physics/PhysicsFixture.h"

#include "platform/core/Random.h"

#include <cstring>

namespace {

using namespace fx;
using namespace fx::physics_test;

// Runs one scripted pile of falling bodies in two separate worlds and compares end positions and
// contact logs, which are copied out here before each world is destroyed.
struct RunResult {
    std::vector<Vec3> positions;
    std::vector<std::string> contacts;
};

RunResult RunPile() {
    TestWorld w;
    w.Box("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), false, Body::Static);
    GameObject* zone = w.Box("zone", Vec3(0, 1, 2), Vec3(6, 2, 1), true, Body::Static);
    GameObject* pusher = w.Box("pusher", Vec3(0, 0.5f, -6), Vec3(4, 1, 0.5f), false, Body::Kinematic);
    // The fixed seed gives both runs the same start positions.
    Random rng(7);
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 24; ++i) {
        Vec3 p(rng.Range(-2.0f, 2.0f), rng.Range(0.5f, 4.0f), rng.Range(-2.0f, 2.0f));
        GameObject* o = i % 2 ? w.Sphere("s" + std::to_string(i), p, 0.3f, false, Body::Dynamic)
                              : w.Box("b" + std::to_string(i), p, Vec3(0.5f), false, Body::Dynamic);
        o->Get<Rigidbody>()->useGravity = true;
        bodies.push_back(o);
    }
    // 200 frames of 0.05 carry the pusher from z = -6 to 4, right through the pile's start area (z
    // -2 to 2).
    for (int f = 0; f < 200; ++f) {
        pusher->setPosition(pusher->position() + Vec3(0, 0, 0.05f));
        w.Steps(1);
    }
    RunResult r;
    for (auto* o : bodies)
        r.positions.push_back(o->position());
    // With the frame number in the text, a contact that comes one step later makes the runs
    // differ.
    for (auto& h : P(zone).triggers)
        r.contacts.push_back(h.other + "@" + std::to_string(h.frame));
    for (auto* o : bodies)
        for (auto& h : P(o).collisions)
            r.contacts.push_back(o->name() + "-" + h.other + "@" + std::to_string(h.frame));
    return r;
}

TEST(PhysicsDeterminism, SameSceneSameRun) {
    RunResult a = RunPile();
    RunResult b = RunPile();
    ASSERT_EQ(a.positions.size(), b.positions.size());
    // Unlike ==, a byte comparison tells -0 from 0; the size check above keeps it within both
    // arrays.
    EXPECT_EQ(std::memcmp(a.positions.data(), b.positions.data(), a.positions.size() * sizeof(Vec3)), 0);
    EXPECT_EQ(a.contacts, b.contacts);
    // Two empty logs would also match.
    EXPECT_FALSE(a.contacts.empty());
}

} // namespace
