#pragma once
// The window's screenshots (--screenshot, --shot-every, --shot-masks): the back buffer read after
// a frame is drawn and before it is shown, written as a PNG, and beside it, for the window tests,
// the renderer's class picture of the same frame as a binary PPM that needs no decoder.
#include "platform/render/gl/GlRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fx {

class GameObject;
class Scene;

/// The picture of a series: PATH.png's frame N is PATH-0000N.png.
std::string SeriesShotPath(const std::string& path, std::uint64_t frame);

/// Reads `vp` of the back buffer (opaque) and writes it as a PNG.
bool WriteScreenshot(const Viewport& vp, const std::string& path);

/// Draws the frame's class picture (GlRenderer::SetMask) over the back buffer, after the picture
/// was read, and writes it as a binary PPM.
bool WriteMask(GlRenderer& renderer, Scene& sc, const std::vector<GameObject*>& objects, const Viewport& vp,
               const std::string& path);

} // namespace fx
