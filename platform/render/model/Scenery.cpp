/*
 * Fills a list with scaled, coloured meshes for the islands, hills and clouds around the eye.
 * BuildScenery mixes its colours from the theme, then walks three separate rows of cells along z,
 * each with its own cell length. For each cell it asks CellValue whether something stands there
 * and with what size and offset, and Place turns the answers into a world matrix. No state is kept
 * between calls, so a piece stays put only because its cell numbers and salts stay the same;
 * renumbering either one rearranges the landscape.
 */
#include "platform/render/model/Scenery.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fx {

namespace {

// A cell's own number in 0..1 for each `salt`: the same cell always draws the same.
float CellValue(int cx, int cz, std::uint32_t salt) {
    std::uint32_t h = std::uint32_t(cx) * 0x8da6b343u ^ std::uint32_t(cz) * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, so the result stays below 1; the tree count further
    // down relies on that to stop at 3.
    return float(h >> 8) / float(1u << 24);
}

Color Mix(Color a, Color b, float t) {
    auto c = [t](std::uint8_t x, std::uint8_t y) {
        return std::uint8_t(std::lround(float(x) + (float(y) - float(x)) * t));
    };
    return Color{c(a.r, b.r), c(a.g, b.g), c(a.b, b.b), 255};
}

// The size applies first, along the mesh's own axes, then the turn about y, then the move, so a
// stretched piece turns without shearing.
Mat4 Place(Vec3 at, Vec3 size, float yawDegrees = 0) {
    Mat4 m = glm::translate(Mat4(1), at);
    if (yawDegrees != 0) m = glm::rotate(m, glm::radians(yawDegrees), Vec3(0, 1, 0));
    return glm::scale(m, size);
}

constexpr float kIslandCell = 18.0f; // islands: one cell's side
constexpr float kIslandFirst = 14.0f; // |x| of the first column's middle
constexpr int kIslandColumns = 5;     // on each side
constexpr float kIslandJitter = 2.0f; // how far an island strays from its cell's middle
constexpr float kIslandMostRadius = 4.5f;
static_assert(kIslandFirst - kIslandJitter - kIslandMostRadius >= kSceneryClearance,
              "the nearest island keeps clear of the track");

constexpr float kHillCell = 34.0f;
constexpr float kHillX = 104.0f;
constexpr float kCloudCell = 42.0f;

} // namespace

void BuildScenery(Vec3 eye, float reach, float waterY, const SceneryTheme& theme, std::vector<SceneryPiece>& out) {
    const Color sand = Mix(theme.shallow, Color{244, 226, 180, 255}, 0.6f);
    const Color grass = Mix(Color{120, 196, 104, 255}, theme.sky, 0.15f);
    const Color tree = Mix(Color{58, 142, 92, 255}, theme.water, 0.12f);
    const Color hill = Mix(Mix(grass, theme.water, 0.3f), Color{90, 120, 110, 255}, 0.25f);
    // With the eye at z = 100 this starts at 82, which lies in island cell 4 (72 to 90); rounding
    // down takes in that whole cell.
    const float zFrom = eye.z - kIslandCell, zTo = eye.z + reach;

    // Islands beside the track: a flat sand disc, a grassy hump and up to three cone trees.
    for (int cz = int(std::floor(zFrom / kIslandCell)); float(cz) * kIslandCell <= zTo; ++cz)
        for (int side : {-1, 1})
            for (int col = 0; col < kIslandColumns; ++col) {
                // The column number starts at 1 so that the two sides never share a cell: 0 would
                // be the same number for both.
                const int cx = side * (col + 1);
                if (CellValue(cx, cz, 1) > 0.42f) continue; // open water
                const float r = 2.5f + (kIslandMostRadius - 2.5f) * CellValue(cx, cz, 2);
                const float x = float(side) * (kIslandFirst + float(col) * kIslandCell) +
                                kIslandJitter * (2 * CellValue(cx, cz, 3) - 1);
                const float z = (float(cz) + 0.5f) * kIslandCell + 6.0f * (2 * CellValue(cx, cz, 4) - 1);
                const float yaw = 360.0f * CellValue(cx, cz, 5);
                out.push_back({MeshKind::Sphere, Place(Vec3(x, waterY, z), Vec3(2 * r, 0.9f, 2 * r * 0.8f), yaw), sand});
                const float hump = 0.8f + 1.6f * CellValue(cx, cz, 6);
                out.push_back({MeshKind::Sphere,
                               Place(Vec3(x, waterY + 0.2f, z), Vec3(1.3f * r, hump, 1.1f * r), yaw), grass});
                // A value of 0.6 gives int(2.4), so 2 trees; their salts run up to 12, 22 and 32
                // and meet no others.
                const int trees = int(CellValue(cx, cz, 7) * 4.0f);
                for (int t = 0; t < trees; ++t) {
                    const float a = 6.2832f * CellValue(cx, cz, 10 + std::uint32_t(t));
                    const float d = 0.45f * r * CellValue(cx, cz, 20 + std::uint32_t(t));
                    const float h = 1.4f + 1.1f * CellValue(cx, cz, 30 + std::uint32_t(t));
                    const Vec3 at(x + d * std::cos(a), waterY + 0.3f + hump * 0.35f + h * 0.5f, z + d * std::sin(a));
                    out.push_back({MeshKind::Cone, Place(at, Vec3(0.6f * h, h, 0.6f * h)), tree});
                }
            }

    // Long low hills far out on both sides, pale in the haze: the horizon is land, not a void.
    for (int cz = int(std::floor(zFrom / kHillCell)); float(cz) * kHillCell <= zTo; ++cz)
        for (int side : {-1, 1}) {
            const int cx = side * 100;
            if (CellValue(cx, cz, 40) > 0.75f) continue;
            // Hills stand 34 apart and run 30 to 52 long, so longer neighbours can overlap into
            // one ridge.
            const float len = 30.0f + 22.0f * CellValue(cx, cz, 41);
            const float h = 6.0f + 9.0f * CellValue(cx, cz, 42);
            const float x = float(side) * (kHillX + 12.0f * CellValue(cx, cz, 43));
            const float z = (float(cz) + 0.5f) * kHillCell;
            out.push_back({MeshKind::Sphere, Place(Vec3(x, waterY, z), Vec3(26.0f, 2 * h, len)), hill});
        }

    // A few flat clouds low over the horizon ahead.
    const Color cloud = Mix(Color{255, 255, 255, 255}, theme.sky, 0.12f);
    // Rounding down can start the row up to one cell nearer than 70: with the eye at 0, cell 1
    // begins at 42.
    for (int cz = int(std::floor((eye.z + 70.0f) / kCloudCell)); float(cz) * kCloudCell <= zTo; ++cz)
        for (int k = 0; k < 2; ++k) {
            if (CellValue(k, cz, 50) > 0.7f) continue;
            // The middle lies 21.5 to 81.5 from the track's line; a cloud reaches less than 10
            // back towards it, so the clearance holds.
            const float x = (k == 0 ? -1.0f : 1.0f) * (kSceneryClearance + 14.0f + 60.0f * CellValue(k, cz, 51));
            const float z = (float(cz) + CellValue(k, cz, 52)) * kCloudCell;
            const float y = waterY + 9.0f + 4.0f * CellValue(k, cz, 53);
            const float w = 10.0f + 8.0f * CellValue(k, cz, 54);
            out.push_back({MeshKind::Sphere, Place(Vec3(x, y, z), Vec3(w, 2.2f, w * 0.45f)), cloud});
            out.push_back({MeshKind::Sphere, Place(Vec3(x + w * 0.3f, y + 0.9f, z), Vec3(w * 0.5f, 2.6f, w * 0.35f)),
                           cloud});
        }
}

} // namespace fx
