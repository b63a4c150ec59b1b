#pragma once
// The reference physics scene of `fendrix bench physics`: the scene other engines run in the
// comparison, built here on the game's own scene objects and physics world, and timed step by step.
#include <ostream>
#include <vector>

namespace fx {

struct PhysicsSceneOptions {
    bool ghostRunner = false; // the runner passes through the bodies and only enters the triggers
    int steps = 3600;         // of exactly 1/60 s
    /// Every object gets a behaviour with a trivial Update, the runner is moved by one, and each
    /// step is a whole Scene::Frame; without it each step is the physics world's step alone.
    bool behaviours = false;
};

/// What a run counted. The checksums are those every engine in the comparison prints: trigger
/// entries (begin events between the 100 box triggers and the runner or a dynamic body).
struct PhysicsSceneCounts {
    long runnerEntries = 0; // the runner entering a box trigger
    long allEntries = 0;    // anything entering a box trigger, the runner included
    long runnerOverlaps = 0; // the ghost runner overlapping a dynamic body (no checksum: other engines
                             // keep the ghost out of the bodies' pairs altogether)
    float runnerZ = 0;
    int bodies = 0;
};

/// Builds the scene and runs it: a static ground box (half extents 10 × 0.5 × 160, top at y = 0),
/// 300 dynamic bodies (mass 1, even a box of half extent 0.4, odd a sphere of radius 0.45, body i at
/// x = −4 + 8u, y = 1 + 8u, z = i + 0.5 with u from one LCG), 100 box triggers (half extents
/// 2 × 1.5 × 0.5, centre (0, 1, 3i + 1.5)) and a kinematic runner box (half extents 0.4 × 0.9 × 0.4)
/// at (0, 1, −5 + 7t). Milliseconds of each step are appended to `stepMs` when given.
PhysicsSceneCounts RunPhysicsScene(const PhysicsSceneOptions& options, std::vector<double>* stepMs = nullptr);

enum class PhysicsBenchRunners { Both, Pushing, Ghost };

/// `fendrix bench physics`: the pushing and the ghost case (or one of them), one after the other,
/// each with its milliseconds per frame and its checksums. Returns 0.
int RunPhysicsBench(int steps, bool behaviours, PhysicsBenchRunners runners, std::ostream& out);

} // namespace fx
