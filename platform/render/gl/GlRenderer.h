#pragma once
// Draws a scene's meshes with OpenGL 3.3 core (and nothing beyond GL ES 3.0, so that WebGL 2 runs
// the same code): the sky, every active object with an enabled mesh renderer (its material colour
// times its tint, Lambert from the scene's directional light plus ambient light from a sky-tinted
// dome, hazed towards the sky with distance), water with its two colours, procedural motion from
// the animators, effects growing and fading as they play, round shadows on the ground, holes in
// the track's floor, the things between the camera and its focus faded out, and optionally the
// physics shapes as wireframes. Copies of one mesh drawn in one mode are one instanced draw call, fed from a single
// buffer of per-instance matrices and colours. Needs a current GL context; never writes the scene.
#include "platform/core/Math.h"
#include "platform/render/model/ScreenLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace fx {

class Scene;
class GameObject;
class FxLayer;

struct RenderStats {
    int drawn = 0;     // meshes drawn in the last frame
    int culled = 0;    // meshes outside the view
    int shapes = 0;    // physics shapes drawn
    int drawCalls = 0; // GL draw calls of the scene (the sky included, the UI not)
    int instances = 0; // copies drawn by those calls (meshes and shapes)
};

/// Instanced: one call per batch of the same mesh, mode and handedness, back faces of closed meshes
/// dropped, the sky on what the opaque meshes left. PerItem: the way the renderer used to draw (one
/// call per mesh, both faces, the sky first), kept to measure the two side by side.
enum class DrawPath { Instanced, PerItem };

class GlRenderer {
  public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Compiles the shaders and uploads the primitive meshes; false with `error` set on failure.
    bool Init(std::string& error);
    /// After the GL context was lost and came back (a browser drops it when a phone is short of
    /// GPU memory): forgets every GL object, whose names died with the old context and must not be
    /// deleted in the new one, and makes them all again as Init does. Nothing the renderer keeps
    /// about the scene (effects playing, the draw path) is lost.
    bool Recreate(std::string& error);
    /// Draws the scene into the viewport; `objects` is the scene's object list of this frame.
    /// `camera` is the view's camera object; by default the one tagged MainCamera.
    void Render(Scene& scene, const std::vector<GameObject*>& objects, const Viewport& vp,
                bool physicsShapes, GameObject* camera = nullptr);
    const RenderStats& stats() const;
    /// The view-projection of the last Render (for drawing UI anchored to scene objects).
    const Mat4& viewProj() const;
    void SetDrawPath(DrawPath path);
    /// On: Render draws a class picture for the window's tests instead of the scene's colours, flat
    /// and without haze: blue 255 the runner (camera focus) where it shows, 170 the water and the
    /// scenery, 85 anything else, 0 the sky; red 255 wherever the runner's outline lies, in front
    /// of everything; green 255 where a hole in the track was marked. Things faded below half are
    /// left out, as they hide nothing.
    void SetMask(bool on);
    /// The effects layer drawn with the scene (advanced by each Render of the screen's camera);
    /// nullptr for none.
    void SetEffects(FxLayer* fx);
    DrawPath drawPath() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fx
