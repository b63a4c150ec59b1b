#pragma once
// Offscreen rendering read back into memory: a camera that draws into a named render target is
// rendered at a given size and its pixels come back as an image. Only a platform that draws (the
// window, the browser) has one; the simulator has none.
#include "platform/storage/Png.h"

#include <string>

namespace fx {

class Scene;

class RenderReadback {
  public:
    virtual ~RenderReadback() = default;
    /// Renders `scene` from the active camera whose target is `target` into a width x height
    /// offscreen picture and reads it back, top row first. False (with `error` set) when no camera
    /// draws into `target` or the GPU cannot make the target.
    virtual bool RenderToImage(Scene& scene, const std::string& target, int width, int height, Image& out,
                               std::string& error) = 0;
};

} // namespace fx
