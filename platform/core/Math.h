#pragma once
// Vectors, quaternions and colours of the engine layer.
// Coordinates are left-handed: x right, y up, z forward. Angles are degrees. A positive rotation
// about an axis turns clockwise when looking along that axis; numerically that is the usual
// quaternion formula, so GLM's operations are used as they are.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstdint>

namespace fx {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

/// Identity rotation.
inline Quat Identity() { return Quat(1, 0, 0, 0); }

/// Rotation of `degrees` about `axis` (clockwise when looking along the axis).
Quat AngleAxis(float degrees, Vec3 axis);

/// Rotation from Euler angles in degrees, applied z first, then x, then y.
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }

/// Euler angles in degrees (each in 0..360) of a rotation, the inverse of Euler().
Vec3 EulerAngles(Quat q);

/// Rotation whose forward (+z) points along `forward` and whose up is as close to `up` as possible.
/// A zero forward gives the identity.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);

/// Spherical interpolation along the shorter arc; t is clamped to 0..1.
Quat Slerp(Quat a, Quat b, float t);

inline float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
/// Unclamped interpolation, for curves that are evaluated with a clamped parameter by the caller.
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }

/// Moves `from` towards `to` by at most `maxStep`.
Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep);

/// Colour as red, green, blue, alpha bytes.
struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color&) const = default;
};

} // namespace fx
