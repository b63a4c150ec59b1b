#pragma once
// RenderReadback on GL: a framebuffer object of the asked size (colour, depth and stencil), the
// scene drawn into it by the renderer from the target's camera, the pixels read back. Needs the
// renderer's GL context to be current when called.
#include "platform/render/model/RenderReadback.h"

namespace fx {

class GlRenderer;

class GlReadback : public RenderReadback {
  public:
    explicit GlReadback(GlRenderer& renderer) : renderer_(renderer) {}
    bool RenderToImage(Scene& scene, const std::string& target, int width, int height, Image& out,
                       std::string& error) override;

  private:
    GlRenderer& renderer_;
};

} // namespace fx
