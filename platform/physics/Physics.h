#pragma once
// Physics queries for game code: the components and the sphere overlap of the scene's world.
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <vector>

namespace fx {

/// Objects whose collider (trigger or not) overlaps the sphere, in creation order; empty when the
/// scene has no physics world.
std::vector<GameObject*> OverlapSphere(Scene& scene, Vec3 center, float radius);

} // namespace fx
