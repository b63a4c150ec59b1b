#pragma once
// The drawing phase of a frame (phase 3 of platform/host/FrameDriver.h), the same for the window,
// its screenshots and the page: the bars beside the letterboxed picture, the scene, the game's UI
// through Dear ImGui, the ad panel over it, then the backend's own panels, into the current GL
// context. The backend presents the picture afterwards (its swap, the browser's frame) and reads
// it back first when it wants a screenshot.
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/model/ScreenLayout.h"

#include <functional>
#include <vector>

namespace fx {

class GameObject;
class LocalAds;
class Scene;
class UiPainter;

struct FrameLook {
    /// The bars show the scene's sky, haze and water (DrawSideBars); off: they stay black.
    bool sideBars = true;
    bool physicsShapes = false; // the physics shapes as wireframes over the scene
    /// The backend's Dear ImGui platform frame (display size, mouse), run just before
    /// ImGui::NewFrame.
    std::function<void()> platformNewFrame;
    /// The backend's own Dear ImGui panels, after the ad panel (the window's debug overlay).
    std::function<void()> panels;
    /// The clock (milliseconds) the UI's share is measured by; none: not measured.
    std::function<double()> clockMs;
};

struct DrawnFrame {
    RenderStats scene;   // the scene's draw
    int uiDrawCalls = 0; // Dear ImGui's commands that draw (the game's UI and the panels)
    double uiMs = 0;     // laying out and listing the game's UI, by FrameLook::clockMs
};

/// Draws one frame of `objects` (the scene's, Scene::AllObjects) in `layout`'s drawable.
DrawnFrame DrawFrame(GlRenderer& renderer, UiPainter& painter, Scene& scene, LocalAds& ads,
                     const ScreenLayout& layout, const std::vector<GameObject*>& objects,
                     const FrameLook& look);

} // namespace fx
