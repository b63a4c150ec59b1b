#pragma once
// What the renderer draws: a primitive mesh made in code with a shared material, the camera, the
// directional light, and the cloth component (only switched off and on by the game).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <string>

namespace fx {

class Material;

enum class MeshKind { None, Box, Sphere, Cylinder, Capsule, Plane, Cone };
const char* MeshKindName(MeshKind k);
bool ParseMeshKind(const std::string& s, MeshKind& out);

class MeshRenderer : public ComponentT<MeshRenderer, ComponentKind::Mesh> {
  public:
    MeshKind mesh = MeshKind::Box;
    Material* material = nullptr; // shared; colour from its "_Color"
    /// Tint multiplied into the material's colour (per object, e.g. an eye on a shared body colour).
    Color tint{255, 255, 255, 255};
    bool enabled = true;
};

class Camera : public ComponentT<Camera, ComponentKind::Camera> {
  public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.1f, farClip = 400.0f;
};

class Light : public ComponentT<Light, ComponentKind::Light> {
  public:
    Color color{255, 244, 229, 255};
    float intensity = 1.0f;
};

/// Cloth simulation of the outfit: the game only switches it off and on, which re-seats it.
class Cloth : public ComponentT<Cloth, ComponentKind::Cloth> {
  public:
    bool enabled = true;
    int restarts = 0; // times it was switched on again
    void SetEnabled(bool on) {
        if (on && !enabled) ++restarts;
        enabled = on;
    }
};

} // namespace fx
