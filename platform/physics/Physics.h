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

/// Registers the rigid body and the collider with the core, in that order (PhysicsModule.cpp):
/// their content readers ("rigidbody", "collider").
void RegisterPhysicsModule();

} // namespace fx
