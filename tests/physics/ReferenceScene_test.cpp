// The benchmark's reference scene gives the checksums every engine in the comparison prints: with
// the ghost runner, 100 trigger entries of the runner and 174 in all (the bodies falling into and
// rolling through the box triggers). A step driven as a whole scene frame, with a behaviour on every
// object, must count the same as the physics step alone. (One test per case, so that ctest runs
// them side by side.)
#include "bench/scene/PhysicsScene.h"

#include <gtest/gtest.h>

namespace {

fx::PhysicsSceneCounts RunScene(bool ghost, bool behaviours) {
    fx::PhysicsSceneOptions o;
    o.ghostRunner = ghost;
    o.behaviours = behaviours;
    return fx::RunPhysicsScene(o);
}

void ExpectGhostChecksums(bool behaviours) {
    fx::PhysicsSceneCounts n = RunScene(true, behaviours);
    EXPECT_EQ(n.runnerEntries, 100);
    EXPECT_EQ(n.allEntries, 174);
    EXPECT_EQ(n.bodies, 402);
    // 3600 steps of 1/60 s: the runner's last position is at t = 3599/60.
    EXPECT_NEAR(n.runnerZ, -5.0f + 7.0f * 3599.0f / 60.0f, 0.01f);
}

TEST(PhysicsReferenceScene, GhostRunnerChecksums) {
    ExpectGhostChecksums(false);
}

TEST(PhysicsReferenceScene, GhostRunnerChecksumsThroughSceneFrames) {
    ExpectGhostChecksums(true);
}

TEST(PhysicsReferenceScene, PushingRunnerEntersEveryTrigger) {
    fx::PhysicsSceneCounts n = RunScene(false, false);
    EXPECT_EQ(n.runnerEntries, 100);
    // The bodies it pushes along enter the triggers again and again: 381 is what the scene gave
    // when it was built, before any speed-up of the step (a runner that stops pushing, its pairs
    // left out of the narrow phase, gives 196).
    EXPECT_EQ(n.allEntries, 381);
    EXPECT_EQ(n.runnerOverlaps, 0); // a solid runner is not a trigger
}

} // namespace
