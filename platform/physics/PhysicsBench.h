#pragma once
// The reference physics scene, timed frame by frame (`fendrix bench physics`).
#include <ostream>

namespace fx {

/// Runs the reference scene: a 20 × 320 m static ground, 300 dynamic boxes and spheres dropped along
/// it, 100 static box triggers one every 3 m, and a kinematic runner box moving along +z at 7 m/s
/// that pushes the bodies it meets, or with `ghostRunner` only passes through (it is a trigger).
/// Every object has a behaviour with a trivial Update. Each of the `frames` frames is a full
/// Scene::Frame of 0.02 s, so that it holds exactly one fixed step. Prints frames per second, the
/// median and worst milliseconds per frame and the trigger entries counted; returns 0.
int RunPhysicsBench(bool ghostRunner, int frames, std::ostream& out);

} // namespace fx
