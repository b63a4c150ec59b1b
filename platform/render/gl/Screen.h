#pragma once
// What the window and the page both draw around the game: the 9:16 portrait picture letterboxed in
// the drawable area, and the panel of the simulated ad network over it while an ad is showing.
#include "platform/render/gl/GlRenderer.h"

namespace fx {

class LocalAds;
class UiPainter;

/// The largest 9:16 viewport centred in a w×h drawable (GL coordinates, origin bottom left); the
/// rest of the drawable shows as bars.
Viewport Letterbox(int w, int h);

/// A device's point (the window's points, the page's CSS pixels) in the viewport's pixels, origin
/// top left: `scale` is the drawable's pixels per device unit, `drawableHeight` its height.
Vec2 ToViewport(Vec2 point, Vec2 scale, const Viewport& vp, int drawableHeight);

/// The ad panel over the viewport while an ad is showing (nothing otherwise), in Dear ImGui's
/// current frame; `top` is the viewport's top edge in window pixels from the top. Its buttons
/// resolve the ad.
void DrawAdPanel(LocalAds& ads, UiPainter& painter, const Viewport& vp, float top);

} // namespace fx
