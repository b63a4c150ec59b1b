#pragma once
// The reference physics scene, timed frame by frame (`fendrix bench physics`).
#include <ostream>
#include <vector>

namespace fx {

/// Runs the reference scene: a 20 × 320 m static ground, 300 dynamic boxes and spheres dropped along
/// it, 100 static box triggers one every 3 m, and a kinematic runner box moving along +z at 7 m/s
/// that pushes the bodies it meets, or with `ghostRunner` only passes through (it is a trigger).
/// Every object has a behaviour with a trivial Update. Each of the `frames` frames is a full
/// Scene::Frame of 0.02 s, so that it holds exactly one fixed step. Prints frames per second, the
/// median and worst milliseconds per frame and the trigger entries counted; returns 0.
int RunPhysicsBench(bool ghostRunner, int frames, std::ostream& out);

/// What a run of the reference scene counted: trigger entries seen by the gates and by the runner.
struct PhysicsSceneCounts {
    long gateEntries = 0, runnerEntries = 0;
    long updates = 0; // Update calls of the objects' behaviours
    float runnerZ = 0;
    int bodies = 0;
};

/// The same scene, untimed unless `frameMs` is given (milliseconds of each frame are appended).
PhysicsSceneCounts RunPhysicsScene(bool ghostRunner, int frames, std::vector<double>* frameMs = nullptr);

} // namespace fx
