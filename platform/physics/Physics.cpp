/*
 * Hands the sphere query to the scene's PhysicsWorld, triggers included, which first syncs objects
 * changed since its last flush.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace fx {

std::vector<GameObject*> OverlapSphere(Scene& scene, Vec3 center, float radius) {
    PhysicsWorld* w = PhysicsOf(scene);
    return w ? w->OverlapSphere(center, radius, true) : std::vector<GameObject*>{};
}

} // namespace fx
