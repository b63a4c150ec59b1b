#pragma once
// Private to platform/physics: exact overlap tests of boxes and spheres in world space, used for
// trigger contacts (after each step) and sphere queries. Touching counts as overlapping.
#include "platform/physics/Collider.h"

namespace fx {

/// A collider placed in the world: centre, orientation (unit axes), half extents or radius.
struct WorldShape {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0};
    Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 half{0.5f};
    float radius = 0.5f;
};

/// True when the two shapes intersect or touch.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
/// True when the shape intersects or touches the sphere.
bool ShapeOverlapsSphere(const WorldShape& s, Vec3 center, float radius);

} // namespace fx
