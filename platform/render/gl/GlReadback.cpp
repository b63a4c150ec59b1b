/*
 * Draws a scene into an offscreen framebuffer and copies the pixels into an image. The size and
 * camera checks come before any GL object is made, so their early returns have nothing to release;
 * after that, success and failure share one cleanup. The output image is written only on success,
 * and each failure sets the error text.
 */
#include "platform/render/gl/GlReadback.h"

#include "platform/core/Scene.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/model/MeshRenderer.h"

#include <algorithm>
#include <vector>

namespace fx {

namespace {
constexpr int kMaxSide = 4096; // larger targets are refused rather than left to the driver

// When several active cameras name the same target, the first in the scene's object order wins.
GameObject* CameraFor(Scene& scene, const std::string& target) {
    for (GameObject* o : scene.AllObjects()) {
        const Camera* c = o->Get<Camera>();
        if (c && c->targetTexture == target && o->activeInHierarchy()) return o;
    }
    return nullptr;
}
} // namespace

bool GlReadback::RenderToImage(Scene& scene, const std::string& target, int width, int height, Image& out,
                               std::string& error) {
    // Rejecting negative sizes here also keeps the later casts to std::size_t from turning them
    // into huge ones. A side of exactly 4096 passes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "a render target of " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
        return false;
    }
    GameObject* cam = CameraFor(scene, target);
    if (!cam) {
        error = "no active camera draws into \"" + target + "\"";
        return false;
    }
    GLint previous = 0;
    // The caller may have its own framebuffer bound, so the binding is remembered and put back at
    // the end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0, buffers[2] = {0, 0};
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    // The renderer marks holes in the stencil; without a stencil buffer that test would always
    // pass and floors would stay uncut.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        Viewport vp;
        vp.width = width;
        vp.height = height;
        // Passing cam overrides the renderer's usual choice of the main camera, and false leaves
        // out the physics shapes.
        renderer_.Render(scene, scene.AllObjects(), vp, false, cam);
        std::vector<std::uint8_t> raw(std::size_t(width) * std::size_t(height) * 4);
        // The row copy below expects rows without padding. An alignment of 8, for example, would
        // pad a 3-pixel row from 12 to 16 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        out.width = width;
        out.height = height;
        out.rgba.resize(raw.size());
        // With a height of 3, image row 0 comes from GL row 2 and image row 2 from GL row 0.
        const std::size_t row = std::size_t(width) * 4;
        // GL's rows run bottom-up; an image's top-down.
        for (int y = 0; y < height; ++y)
            std::copy_n(raw.data() + std::size_t(height - 1 - y) * row, row, out.rgba.data() + std::size_t(y) * row);
    } else {
        error = "the GPU cannot make a render target of " + std::to_string(width) + " x " + std::to_string(height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(2, buffers);
    return complete;
}

} // namespace fx
