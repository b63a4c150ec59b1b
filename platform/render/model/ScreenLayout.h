#pragma once
// Where the game's picture sits in a device's drawable and how a device's point lands in it: the
// 9:16 portrait viewport letterboxed in the drawable, and the one mapping from the window's points
// or the page's CSS pixels to the viewport's pixels that every pointer source goes through. No GL:
// the frame driver (platform/host) and the input tests use it as the renderers do.
#include "platform/core/Math.h"

namespace fx {

/// A rectangle of the drawable in GL's window coordinates (origin bottom left).
struct Viewport {
    int x = 0, y = 0;
    int width = 540, height = 960;
};

/// The largest 9:16 viewport centred in a w×h drawable; the rest of the drawable shows as bars.
Viewport Letterbox(int w, int h);

/// A device's drawable with the game's picture in it.
struct ScreenLayout {
    int drawWidth = 540, drawHeight = 960; // the drawable, in pixels
    /// Drawable pixels per device unit (a window's point, a page's CSS pixel): 2 on a dense screen.
    Vec2 deviceScale{1};
    Viewport viewport;

    /// The letterboxed layout of a `drawWidth`×`drawHeight` drawable (0 counts as 1 for the picture).
    static ScreenLayout Fit(int drawWidth, int drawHeight, Vec2 deviceScale);
    /// A device's point (origin top left) in the viewport's pixels, origin top left: where the
    /// game sees a press. Outside the picture (on a bar) it falls outside 0..width, 0..height.
    Vec2 ToViewport(Vec2 devicePoint) const;
    /// The viewport's top edge in drawable pixels from the top (Dear ImGui's coordinates).
    float top() const { return float(drawHeight - viewport.y - viewport.height); }
    /// The picture leaves bars beside it (or above and below).
    bool letterboxed() const {
        return viewport.x != 0 || viewport.y != 0 || viewport.width != drawWidth ||
               viewport.height != drawHeight;
    }
};

} // namespace fx
