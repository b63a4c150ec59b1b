// fendrix-icon: draws the game's launcher icon at build time (no picture files live in the
// repository): an egg on a sky-blue rounded square with an orange track running into the distance.
//   fendrix-icon [--maskable] SIZE OUT.png
// --maskable: the picture a launcher crops to its own shape (a circle, a squircle): the sky fills
// the whole square and the egg is drawn smaller, inside the middle 80 % circle every mask keeps.
#include "platform/storage/Png.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Coverage of a shape given its signed distance in pixels (negative inside): one pixel of soft edge.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Maskable icons: what lies outside the circle of 40 % of the side about the centre may be cut off.
constexpr float kMaskableShrink = 0.8f;

// The colour at (u, v) in 0..1 (v down) of an icon `size` pixels wide.
Rgba Shade(float u, float v, float size, bool maskable) {
    if (maskable) {
        // The same drawing smaller about the centre; the square's own edge is not drawn.
        u = 0.5f + (u - 0.5f) / kMaskableShrink;
        v = 0.5f + (v - 0.5f) / kMaskableShrink;
        size *= kMaskableShrink;
    }
    const float px = 1.0f / size;
    // A rounded square, corner radius 18 % of the side.
    const float r = 0.18f, half = 0.5f - px;
    const float qx = std::max(std::fabs(u - 0.5f) - (half - r), 0.0f);
    const float qy = std::max(std::fabs(v - 0.5f) - (half - r), 0.0f);
    const float box = (std::sqrt(qx * qx + qy * qy) - r) * size;
    Rgba c = Mix(Rgba{0.36f, 0.68f, 0.95f, 1}, Rgba{0.78f, 0.92f, 1.0f, 1}, std::clamp(v * 1.4f, 0.0f, 1.0f));
    // The track: a trapezoid from the bottom edge to the horizon at 58 % of the height.
    if (v > 0.58f) {
        const float t = (v - 0.58f) / 0.42f;
        const float w = 0.06f + 0.34f * t;
        const float d = (std::fabs(u - 0.5f) - w) * size;
        Rgba track = Mix(Rgba{0.96f, 0.55f, 0.22f, 1}, Rgba{0.90f, 0.38f, 0.12f, 1}, t);
        c = Mix(c, track, Cover(d));
    }
    // The egg: an ellipse, narrower at the top, with light from the upper left.
    const float ex = (u - 0.5f) / 0.2f;
    const float ey = (v - 0.47f) / (v < 0.47f ? 0.3f : 0.24f);
    const float e = std::sqrt(ex * ex + ey * ey);
    const float eggEdge = (e - 1.0f) * 0.22f * size;
    const float light = std::clamp(0.55f + 0.45f * (-(ex * 0.5f) - ey * 0.6f) * 0.5f + 0.35f * (1 - e), 0.0f, 1.0f);
    Rgba egg = Mix(Rgba{0.86f, 0.84f, 0.80f, 1}, Rgba{1.0f, 0.99f, 0.96f, 1}, light);
    // A shadow under the egg on the track.
    const float sx = (u - 0.5f) / 0.17f, sy = (v - 0.73f) / 0.04f;
    c = Mix(c, Rgba{0.35f, 0.15f, 0.05f, 1}, 0.45f * Cover((std::sqrt(sx * sx + sy * sy) - 1.0f) * 0.04f * size));
    c = Mix(c, egg, Cover(eggEdge));
    if (!maskable) c.a *= Cover(box);
    return c;
}

} // namespace

int main(int argc, char** argv) {
    const bool maskable = argc == 4 && std::string(argv[1]) == "--maskable";
    if (argc != 3 && !maskable) {
        std::fprintf(stderr, "usage: fendrix-icon [--maskable] SIZE OUT.png\n");
        return 2;
    }
    if (maskable) ++argv;
    const int size = std::atoi(argv[1]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "fendrix-icon: SIZE is 16 to 1024 pixels\n");
        return 2;
    }
    fx::Image img;
    img.width = img.height = size;
    img.rgba.resize(std::size_t(size) * std::size_t(size) * 4);
    // Four samples a pixel smooth the edges of the shapes.
    const float offsets[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const auto& o : offsets) {
                Rgba c = Shade((float(x) + o[0]) / float(size), (float(y) + o[1]) / float(size), float(size), maskable);
                acc[0] += c.r * c.a;
                acc[1] += c.g * c.a;
                acc[2] += c.b * c.a;
                acc[3] += c.a;
            }
            std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            const float a = acc[3] / 4.0f;
            for (int i = 0; i < 3; ++i)
                p[i] = std::uint8_t(std::lround(std::clamp(a > 0 ? acc[i] / acc[3] : 0.0f, 0.0f, 1.0f) * 255.0f));
            p[3] = std::uint8_t(std::lround(a * 255.0f));
        }
    if (!fx::WritePngFile(argv[2], img)) {
        std::fprintf(stderr, "fendrix-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
