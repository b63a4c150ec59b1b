// The benchmark's reference scene counts the same trigger entries however the world is sped up:
// the figures below are those the scene gave before any of its speed-ups. By frame 2400 the runner
// has passed every gate (two tests, so that ctest runs them side by side).
#include "platform/physics/PhysicsBench.h"

#include <gtest/gtest.h>

namespace {

void ExpectEntries(bool ghost, long gates, long runner) {
    fx::PhysicsSceneCounts n = fx::RunPhysicsScene(ghost, 2400);
    EXPECT_EQ(n.gateEntries, gates);
    EXPECT_EQ(n.runnerEntries, runner);
    EXPECT_EQ(n.bodies, 402);
    EXPECT_NEAR(n.runnerZ, 176.0f, 0.01f);
}

TEST(PhysicsReferenceScene, GhostRunnerTriggerEntries) {
    ExpectEntries(true, 164, 132);
}

TEST(PhysicsReferenceScene, PushingRunnerTriggerEntries) {
    ExpectEntries(false, 321, 100);
}

} // namespace
