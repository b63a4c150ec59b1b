/*
 * Fits a 9:16 picture into a drawable in whole pixels and shifts device points into it; ToViewport
 * works from the scale and viewport that Fit stored.
 */
#include "platform/render/model/ScreenLayout.h"

#include <algorithm>

namespace fx {

Viewport Letterbox(int w, int h) {
    Viewport v;
    // Division rounds down: a 1920×1080 drawable gives width 607, then height 1079, one row short.
    v.width = std::min(w, h * 9 / 16);
    v.height = v.width * 16 / 9;
    if (v.height > h) {
        v.height = h;
        v.width = h * 9 / 16;
    }
    v.width = std::max(v.width, 1);
    v.height = std::max(v.height, 1);
    v.x = (w - v.width) / 2;
    v.y = (h - v.height) / 2;
    return v;
}

ScreenLayout ScreenLayout::Fit(int drawWidth, int drawHeight, Vec2 deviceScale) {
    ScreenLayout s;
    s.drawWidth = drawWidth;
    s.drawHeight = drawHeight;
    s.deviceScale = deviceScale;
    s.viewport = Letterbox(std::max(drawWidth, 1), std::max(drawHeight, 1));
    return s;
}

Vec2 ScreenLayout::ToViewport(Vec2 devicePoint) const {
    return Vec2(devicePoint.x * deviceScale.x - float(viewport.x), devicePoint.y * deviceScale.y - top());
}

} // namespace fx
