// The exact box and sphere overlap tests behind trigger contacts: known pairs (face, edge and
// corner cases, a centre inside the other box), and the answer not depending on the order of the
// two shapes (the box test answers some pairs early from one side only).
#include "platform/physics/ShapeOverlap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace fx;

WorldShape Box(Vec3 center, Vec3 half, Quat rot = Quat(1, 0, 0, 0)) {
    WorldShape s;
    s.shape = ColliderShape::Box;
    s.center = center;
    s.half = half;
    for (int i = 0; i < 3; ++i) {
        Vec3 unit(0);
        unit[i] = 1;
        s.axis[i] = rot * unit;
    }
    return s;
}

WorldShape Ball(Vec3 center, float radius) {
    WorldShape s;
    s.shape = ColliderShape::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

struct PairCase {
    const char* what;
    WorldShape a, b;
    bool overlap;
};

TEST(ShapeOverlapTest, KnownPairs) {
    const Quat turned45 = AngleAxis(45, kUp);
    const Quat tilted = AngleAxis(45, kUp) * AngleAxis(45, kRight);
    const PairCase cases[] = {
        {"apart along x", Box(Vec3(0), Vec3(1)), Box(Vec3(2.1f, 0, 0), Vec3(1)), false},
        {"faces touching", Box(Vec3(0), Vec3(1)), Box(Vec3(2, 0, 0), Vec3(1)), true},
        {"small box inside a large one", Box(Vec3(0), Vec3(10)), Box(Vec3(3, -2, 5), Vec3(0.5f)), true},
        {"large box around a small one", Box(Vec3(3, -2, 5), Vec3(0.5f)), Box(Vec3(0), Vec3(10)), true},
        {"centre inside, most of it out", Box(Vec3(0), Vec3(1, 1, 1)), Box(Vec3(0.9f, 0, 0), Vec3(5, 0.1f, 0.1f), turned45), true},
        {"a thin turned plate whose centre is just inside",
         Box(Vec3(0), Vec3(2, 1.5f, 0.5f)), Box(Vec3(0, 0, 0.499f), Vec3(3, 3, 1e-4f), tilted), true},
        {"turned box, corner short of the face", Box(Vec3(0), Vec3(1)), Box(Vec3(2.43f, 0, 0), Vec3(1), turned45), false},
        {"turned box, corner through the face", Box(Vec3(0), Vec3(1)), Box(Vec3(2.40f, 0, 0), Vec3(1), turned45), true},
        // Two boxes turned about different axes, apart only along the cross product of two edges.
        {"apart on an edge axis", Box(Vec3(0), Vec3(1), AngleAxis(45, kForward)),
         Box(Vec3(0, 1.41421f + 1.41421f + 0.05f, 0), Vec3(1), AngleAxis(45, kRight)), false},
        {"ball on a box face", Box(Vec3(0), Vec3(1)), Ball(Vec3(0, 1.5f, 0), 0.5f), true},
        {"ball off a box corner", Box(Vec3(0), Vec3(1)), Ball(Vec3(1.4f, 1.4f, 0), 0.5f), false},
        {"two balls apart", Ball(Vec3(0), 1), Ball(Vec3(0, 0, 2.01f), 1), false},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.what << " (the other way round)";
    }
}

TEST(ShapeOverlapTest, TheAnswerDoesNotDependOnTheOrderOfTheShapes) {
    // Random boxes of very different sizes and turns, placed so that about half the pairs overlap
    // and many have a centre inside the other box.
    std::uint32_t state = 7;
    auto u = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    auto randomBox = [&u] {
        Vec3 half(0.05f + 3 * u(), 0.05f + 3 * u() * u(), 0.05f + 3 * u());
        Quat rot = u() < 0.3f ? Quat(1, 0, 0, 0) : Euler(360 * u(), 360 * u(), 360 * u());
        return Box(Vec3(6 * u() - 3, 6 * u() - 3, 6 * u() - 3), half, rot);
    };
    int overlaps = 0, centreInside = 0;
    for (int i = 0; i < 20000; ++i) {
        WorldShape a = randomBox(), b = randomBox();
        bool ab = ShapesOverlap(a, b);
        ASSERT_EQ(ab, ShapesOverlap(b, a)) << "pair " << i;
        overlaps += ab;
        Vec3 d = b.center - a.center;
        centreInside += std::abs(glm::dot(d, a.axis[0])) < a.half.x && std::abs(glm::dot(d, a.axis[1])) < a.half.y &&
                        std::abs(glm::dot(d, a.axis[2])) < a.half.z;
    }
    // The draws cover both answers and the early one.
    EXPECT_GT(overlaps, 3000);
    EXPECT_LT(overlaps, 17000);
    EXPECT_GT(centreInside, 500);
}

} // namespace
