#pragma once
// Colliders: the box or sphere shape of a scene object. Without a Rigidbody on the same object the
// collider is static (moved only by code); a trigger reports overlaps and pushes nothing.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fx {

enum class ColliderShape { Box, Sphere };

class Collider : public ComponentT<Collider> {
  public:
    // Scene-set settings, in the object's local units: the world size follows the object's lossy
    // scale (a sphere takes the largest axis). Changes reach the body at the object's next physics
    // update (activation, a move by code) or through setTrigger.
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0}; // offset of the shape from the object's origin, local axes
    Vec3 size{1};   // box edge lengths
    float radius = 0.5f;
    bool isTrigger = false;
    float friction = 0.6f; // Bullet multiplies the two frictions of a contact

    /// Makes the collider a trigger or a solid at run time; the body follows at once.
    void setTrigger(bool trigger);
};

} // namespace fx
