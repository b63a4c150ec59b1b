/*
 * Copies the drawn frame out of the back buffer into picture files, as an opaque PNG or, after
 * drawing the scene again in classes, as a PPM. Both need the GL context current and must run
 * before the buffers are swapped. When both are wanted the PNG comes first, because the second
 * draw replaces the pixels it reads.
 */
#include "platform/window/Screenshot.h"

#include "platform/render/gl/Gl.h"
#include "platform/storage/Png.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace fx {

// "shot.png" at frame 30 gives "shot-00030.png"; a path without ".png" gets the number and the
// ending appended.
std::string SeriesShotPath(const std::string& path, std::uint64_t frame) {
    char num[16];
    std::snprintf(num, sizeof num, "-%05llu", static_cast<unsigned long long>(frame));
    auto dot = path.rfind(".png");
    return (dot == std::string::npos ? path : path.substr(0, dot)) + num + ".png";
}

bool WriteScreenshot(const Viewport& vp, const std::string& path) {
    Image img;
    img.width = vp.width;
    img.height = vp.height;
    std::vector<std::uint8_t> raw(std::size_t(vp.width) * std::size_t(vp.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(vp.x, vp.y, vp.width, vp.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    img.rgba.resize(raw.size());
    const std::size_t row = std::size_t(vp.width) * 4;
    // GL's rows run bottom-up; PNG's top-down.
    for (int y = 0; y < vp.height; ++y)
        std::copy_n(raw.data() + std::size_t(vp.height - 1 - y) * row, row,
                    img.rgba.data() + std::size_t(y) * row);
    // Blending can leave other alpha values in the back buffer, which would make the PNG partly
    // transparent.
    for (std::size_t i = 3; i < img.rgba.size(); i += 4)
        img.rgba[i] = 255;
    return WritePngFile(path, img);
}

bool WriteMask(GlRenderer& renderer, Scene& sc, const std::vector<GameObject*>& objects, const Viewport& vp,
               const std::string& path) {
    renderer.SetMask(true);
    renderer.Render(sc, objects, vp, false);
    // Switched back at once, or the next ordinary frame would be drawn as classes too.
    renderer.SetMask(false);
    std::vector<std::uint8_t> raw(std::size_t(vp.width) * std::size_t(vp.height) * 3);
    // Three-byte pixels need this: at width 5 a row is 15 bytes, which GL's default alignment of 4
    // would pad to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(vp.x, vp.y, vp.width, vp.height, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << vp.width << " " << vp.height << "\n255\n";
    const std::size_t row = std::size_t(vp.width) * 3;
    for (int y = vp.height - 1; y >= 0; --y) // GL's rows run bottom-up
        out.write(reinterpret_cast<const char*>(raw.data() + std::size_t(y) * row), std::streamsize(row));
    return bool(out);
}

} // namespace fx
