#pragma once
// What the window and the page both draw around the game (through FrameDraw): the bars beside the
// letterboxed picture (its layout: platform/render/model/ScreenLayout.h), and the panel of the
// simulated ad network over it while an ad is showing.
#include "platform/render/gl/GlRenderer.h"

struct ImDrawList;

namespace fx {

class LocalAds;
class Scene;
class UiPainter;

/// The bars beside (or above and below) the letterboxed picture in a `w`×`h` drawable, in Dear
/// ImGui's current frame: the scene's sky fading to its haze and down to its water, as the picture
/// itself does, with a soft shade along the picture's edges, so that a wide window shows one place
/// instead of black bars.
void DrawSideBars(ImDrawList* list, const Scene& scene, const Viewport& vp, int w, int h);

/// The ad panel over the viewport while an ad is showing (nothing otherwise), in Dear ImGui's
/// current frame; `top` is the viewport's top edge in window pixels from the top. Its buttons
/// resolve the ad.
void DrawAdPanel(LocalAds& ads, UiPainter& painter, const Viewport& vp, float top);

} // namespace fx
