#pragma once
// What the renderer draws: a primitive mesh made in code with a shared material, the camera, the
// directional light, and the cloth component (only switched off and on by the game).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace fx {

class Material;

enum class MeshKind { None, Box, Sphere, Cylinder, Capsule, Plane, Cone, Ring };
const char* MeshKindName(MeshKind k);
bool ParseMeshKind(const std::string& s, MeshKind& out);

/// How a box is dressed when drawn: plain, or as a castle's masonry built of several pieces
/// (platform/render/model/MeshLook.h). The pieces are what comes apart when a blast reaches it.
enum class MeshLook { Plain, Tower, Crenels, Keep, Meadow };
const char* MeshLookName(MeshLook l);
bool ParseMeshLook(const std::string& s, MeshLook& out);

/// How a short-lived effect plays from the moment it is shown, drawn over `time` seconds of scaled
/// time after `delay` (not drawn before) and `hold` (drawn as it starts): its scale (about its own
/// origin, children included) eases out from `scaleFrom` to `scaleTo` times its own and its opacity
/// goes from `alphaFrom` to `alphaTo`; then it holds the end (and is not drawn once fully faded).
/// Drawing only: the scene is never written.
struct MeshPlay {
    float time = 0, delay = 0, hold = 0;
    float scaleFrom = 1, scaleTo = 1;
    float alphaFrom = 1, alphaTo = 1;
    bool active() const { return time > 0; }
};

/// A small shape drawn with its object and never anything else: a face's eyes, a strand of hair,
/// the squares of a finish marking. It sits in the object's own space (its scale included) and is
/// not a scene object: nothing finds it, it has no collider and the game never sees it.
struct MeshPart {
    MeshKind mesh = MeshKind::Sphere;
    Vec3 position{0}, rotation{0}, scale{1}; // rotation: Euler degrees, like an object's
    Color color{255, 255, 255, 255};
    bool unlit = false; // drawn in its flat colour (dark pupils that stay dark in shade)
};

class MeshRenderer : public ComponentT<MeshRenderer> {
  public:
    MeshKind mesh = MeshKind::Box;
    Material* material = nullptr; // shared; colour from its "_Color"
    /// Tint multiplied into the material's colour (per object, e.g. an eye on a shared body colour).
    Color tint{255, 255, 255, 255};
    bool enabled = true;
    /// Playback of an effect over this object and its subtree (see MeshPlay).
    MeshPlay play;
    /// Diameter of a soft round shadow on the ground below the object (0: none), in the object's
    /// own units (it follows the object's scale in x).
    float shadow = 0;
    /// Shapes drawn with this one (see MeshPart); a "none" mesh may carry them alone.
    std::vector<MeshPart> parts;
    /// Drawn as these pieces instead of the plain mesh (boxes only).
    MeshLook look = MeshLook::Plain;
};

class Camera : public ComponentT<Camera> {
  public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.1f, farClip = 400.0f;
    /// Name of the scene object the view is about (the runner): what stands between the camera and
    /// it is drawn faded, and the view draws back as it grows. Drawing only.
    std::string focus;
    /// Units the eye draws back along the view per unit of the focus's height scale above 1.
    float pullBack = 0;
    /// Moves the picture down the screen by this share of the screen's height (an off-centre
    /// lens: the same view, seen lower, so more of what lies ahead shows below the top band).
    float lensShift = 0;
    /// Distance from the eye where the haze towards the sky's colour begins and where it is full.
    float fogStart = 0, fogEnd = 0;
    /// Name of the render target the camera draws into (empty: the screen). Such a camera is drawn
    /// only when its target is read back (RenderReadback).
    std::string targetTexture;
};

class Light : public ComponentT<Light> {
  public:
    Color color{255, 244, 229, 255};
    float intensity = 1.0f;
};

/// Cloth simulation of the outfit: the game only switches it off and on, which re-seats it.
class Cloth : public ComponentT<Cloth> {
  public:
    bool enabled = true;
    int restarts = 0; // times it was switched on again
    void SetEnabled(bool on) {
        if (on && !enabled) ++restarts;
        enabled = on;
    }
};

} // namespace fx
