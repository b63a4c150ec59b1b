#include "platform/core/Math.h"

#include <cmath>

namespace fx {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle can round up to 360 in the addition, so values this close to a full
    // turn become 0.
    if (a >= 360.0f - 1e-4f) a = 0.0f;
    return a;
}
} // namespace

Quat AngleAxis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * kDeg, glm::normalize(axis)); }

Quat Euler(float x, float y, float z) {
    // The axes are unit vectors already (normalizing them gives them back bit for bit): objects
    // that spin call this every frame.
    return glm::angleAxis(y * kDeg, kUp) * glm::angleAxis(x * kDeg, kRight) * glm::angleAxis(z * kDeg, kForward);
}

Vec3 EulerAngles(Quat q) {
    // Rotation matrix of q = Ry * Rx * Rz; m[col][row] in GLM.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Row 1, column 2 (m[2][1]) is -sin(x).
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        y = std::atan2(-m[0][2], m[0][0]);
        // Only y and z combined are defined here: Euler(90, 30, 10) reads back as about (90, 20,
        // 0).
        z = 0.0f;
    }
    return {Wrap360(x / kDeg), Wrap360(y / kDeg), Wrap360(z / kDeg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    if (glm::length(forward) < 1e-6f) return Identity();
    Vec3 z = glm::normalize(forward);
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Forward parallel to up: pick any perpendicular right.
        x = glm::cross(std::abs(z.x) < 0.9f ? kRight : kForward, z);
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    // b and -b are the same rotation; this sign takes the shorter arc.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}

Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float len = glm::length(d);
    if (len <= maxStep || len < 1e-9f) return to;
    return from + d / len * maxStep;
}

} // namespace fx
