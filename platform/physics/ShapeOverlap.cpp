#include "platform/physics/ShapeOverlap.h"

#include <cmath>

namespace fx {

namespace {

// Separating-axis test of two oriented boxes: the 3 + 3 face normals and the 9 edge cross
// products. The small epsilon keeps near-parallel edge axes from producing false separations.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    constexpr float kEps = 1e-6f;
    Vec3 d = b.center - a.center;
    float t[3] = {glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2])};
    const float ea[3] = {a.half.x, a.half.y, a.half.z};
    const float eb[3] = {b.half.x, b.half.y, b.half.z};
    // The centre of b well inside a: no axis can separate them (on each one the distance of the
    // centres is below a's reach alone, with room for rounding), so the answer of the full test
    // is known. Half the box pairs tested in a level overlap this way (the bodies inside the
    // trigger zone that follows the character, made before them). The other way round is left to
    // the full test: there the distances are measured on a's axes, and a thin b leaves no room.
    constexpr float kInside = 0.999f;
    if (std::fabs(t[0]) < ea[0] * kInside && std::fabs(t[1]) < ea[1] * kInside && std::fabs(t[2]) < ea[2] * kInside)
        return true;

    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::fabs(R[i][j]) + kEps;
        }

    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float dist = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(dist) > ra + eb[j]) return false;
    }
    // Axis a_i x b_j.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float dist = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(dist) > ra + rb) return false;
        }
    }
    return true;
}

bool BoxSphere(const WorldShape& box, Vec3 c, float r) {
    Vec3 d = c - box.center;
    const float e[3] = {box.half.x, box.half.y, box.half.z};
    float dist2 = 0;
    for (int i = 0; i < 3; ++i) {
        float p = glm::dot(d, box.axis[i]);
        // Only the part beyond a face counts, so a centre inside the box gives distance 0. With
        // half extents 1 and a local centre of (4, 5, 0), the excesses 3 and 4 give 25, which a
        // radius of 5 just touches.
        float excess = std::fabs(p) - e[i];
        if (excess > 0) dist2 += excess * excess;
    }
    return dist2 <= r * r;
}

} // namespace

bool ShapeOverlapsSphere(const WorldShape& s, Vec3 center, float radius) {
    if (s.shape == ColliderShape::Box) return BoxSphere(s, center, radius);
    Vec3 d = center - s.center;
    float r = s.radius + radius;
    return glm::dot(d, d) <= r * r;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    if (a.shape == ColliderShape::Box && b.shape == ColliderShape::Box) return BoxBox(a, b);
    if (a.shape == ColliderShape::Sphere) return ShapeOverlapsSphere(b, a.center, a.radius);
    return ShapeOverlapsSphere(a, b.center, b.radius);
}

} // namespace fx
