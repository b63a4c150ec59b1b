#include "platform/render/model/Scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace fx;

std::vector<SceneryPiece> Build(Vec3 eye, float reach = 130.0f, SceneryTheme theme = {}) {
    std::vector<SceneryPiece> out;
    BuildScenery(eye, reach, -1.2f, theme, out);
    return out;
}

// How far a piece reaches across x from its centre: a sphere of diameter 1 turned and scaled into
// an ellipsoid reaches half the length of its matrix's first row; a cone's base (a unit across)
// may reach as far as the box round it.
float HalfWidthX(const SceneryPiece& p) {
    const Vec3 row(p.world[0].x, p.world[1].x, p.world[2].x);
    if (p.mesh == MeshKind::Sphere) return 0.5f * std::sqrt(glm::dot(row, row));
    return 0.5f * (std::abs(row.x) + std::abs(row.y) + std::abs(row.z));
}

using Key = std::tuple<int, long, long, long>; // mesh and centre to a millimetre
Key KeyOf(const SceneryPiece& p) {
    auto mm = [](float v) { return std::lround(v * 1000.0f); };
    return {int(p.mesh), mm(p.world[3].x), mm(p.world[3].y), mm(p.world[3].z)};
}

TEST(Scenery, KeepsClearOfTheTrackWhereverTheEyeIs) {
    const float eyes[] = {-10.0f, 0.0f, 57.3f, 211.0f, 1234.5f, 9001.0f};
    for (float z : eyes) {
        const auto pieces = Build(Vec3(0.0f, 4.2f, z));
        EXPECT_GT(pieces.size(), 20u) << "eye at z " << z;
        for (const SceneryPiece& p : pieces)
            EXPECT_GE(std::abs(p.world[3].x) - HalfWidthX(p), kSceneryClearance)
                << "a piece at x " << p.world[3].x << ", z " << p.world[3].z << " (eye at z " << z << ")";
    }
}

// The place stays where it is as the eye moves on: what both views reach is the same scenery.
TEST(Scenery, StaysPutInTheWorldAsTheEyeMoves) {
    const auto a = Build(Vec3(0, 4.2f, 40.0f)), b = Build(Vec3(0.5f, 4.2f, 63.0f));
    auto shared = [](const std::vector<SceneryPiece>& v) {
        std::set<Key> keys;
        for (const SceneryPiece& p : v)
            if (p.world[3].z > 70.0f && p.world[3].z < 160.0f) keys.insert(KeyOf(p));
        return keys;
    };
    const auto ka = shared(a), kb = shared(b);
    EXPECT_FALSE(ka.empty());
    EXPECT_EQ(ka, kb);
}

TEST(Scenery, ReachesAheadAsFarAsAsked) {
    for (float reach : {60.0f, 130.0f}) {
        const auto pieces = Build(Vec3(0, 4.2f, 100.0f), reach);
        float farthest = 0, nearest = 1e9f;
        for (const SceneryPiece& p : pieces) {
            farthest = std::max(farthest, p.world[3].z);
            nearest = std::min(nearest, p.world[3].z);
        }
        // Cells are laid whole: a piece may stand up to a (largest) cell past the reach.
        EXPECT_LE(farthest, 100.0f + reach + 45.0f) << reach;
        EXPECT_GT(farthest, 100.0f + reach * 0.7f) << reach;
        EXPECT_GT(nearest, 100.0f - 45.0f) << reach;
    }
}

// The theme colours the scenery; where it stands does not depend on it.
TEST(Scenery, TakesItsColoursFromTheThemeNotItsLayout) {
    SceneryTheme blue, purple;
    purple.water = Color{151, 84, 200, 255};
    purple.shallow = Color{204, 113, 212, 255};
    purple.sky = Color{205, 170, 245, 255};
    const auto a = Build(Vec3(0, 4.2f, 0), 130.0f, blue), b = Build(Vec3(0, 4.2f, 0), 130.0f, purple);
    ASSERT_EQ(a.size(), b.size());
    bool recoloured = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(KeyOf(a[i]), KeyOf(b[i]));
        recoloured = recoloured || a[i].color.r != b[i].color.r || a[i].color.b != b[i].color.b;
    }
    EXPECT_TRUE(recoloured);
}

} // namespace
