// The effects layer that only draws: flashes on the kill frame, flings away from the blast, castle
// pieces that come apart and are gone in time, shakes that grow with the blast and stop under
// reduced motion, hit-stops that hold the picture, and the castle's masonry laid out in its box.
#include "platform/render/model/FxLayer.h"
#include "platform/render/model/MeshLook.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace {

using namespace fx;

constexpr double kFrame = 1.0 / 60.0;

FxPart Box(Vec3 at, Vec3 size, Vec4 color = Vec4(0.7f, 0.6f, 0.8f, 1)) {
    return {MeshKind::Box, glm::scale(glm::translate(Mat4(1), at), size), color, false};
}

FxEvent Event(FxKind kind, Vec3 at, Vec3 centre, std::vector<FxPart> parts = {}, float strength = 1) {
    FxEvent e;
    e.kind = kind;
    e.at = at;
    e.centre = centre;
    e.strength = strength;
    e.ground = 0;
    e.parts = std::move(parts);
    return e;
}

// Runs `frames` frames of 1/60 s from `t`; returns the time reached.
double Frames(FxLayer& fx, double t, int frames) {
    for (int i = 0; i < frames; ++i)
        fx.Advance(t += kFrame);
    return t;
}

bool IsFlash(const Vec4& c) {
    return std::abs(c.r - 1) < 1e-4f && std::abs(c.g - 1) < 1e-4f && std::abs(c.b - 1) < 1e-4f;
}

// A killed enemy is drawn in the flash colour on the frame it dies, then in its own colours,
// flung away from the blast (on either side of it), and is gone within a second.
TEST(FxLayer, KilledEnemyFlashesOnItsFrameThenFliesAwayFromTheBlastAndGoes) {
    struct Case {
        float side; // the enemy's x relative to the blast
    };
    for (const Case c : {Case{1.0f}, Case{-1.0f}}) {
        FxLayer fx;
        double t = 10;
        fx.Advance(t);
        const Vec4 body(0.2f, 0.7f, 0.3f, 1);
        fx.Post(Event(FxKind::Kill, Vec3(c.side, 0.5f, 20), Vec3(0, 0, 20), {Box(Vec3(c.side, 0.5f, 20), Vec3(0.5f), body)}));
        fx.Advance(t += kFrame); // the kill frame's picture
        ASSERT_FALSE(fx.drawn().empty());
        EXPECT_TRUE(IsFlash(fx.drawn().front().color)) << "side " << c.side;
        t = Frames(fx, t, 6);
        bool own = false;
        float x = 0;
        for (const FxLayer::Drawn& d : fx.drawn())
            if (d.mesh == MeshKind::Box && !IsFlash(d.color) && std::abs(d.color.g - body.g) < 1e-4f) {
                own = true;
                x = d.world[3].x;
            }
        EXPECT_TRUE(own) << "side " << c.side << ": the flash is over after a few frames";
        EXPECT_GT(x * c.side, std::abs(c.side) + 0.3f) << "flung away from the blast";
        Frames(fx, t, 60);
        EXPECT_TRUE(fx.drawn().empty()) << "side " << c.side;
    }
}

// A castle piece comes apart into several pieces that fall to the ground and are all gone within
// 2 s; the object itself is no longer drawn whole from the blast on.
TEST(FxLayer, ShatteredPieceComesApartFallsAndIsGoneWithinTwoSeconds) {
    FxLayer fx;
    double t = 5;
    fx.Advance(t);
    std::vector<FxPart> parts;
    AppendLookParts(MeshLook::Tower, MeshKind::Box, glm::scale(glm::translate(Mat4(1), Vec3(0, 1.5f, 3)), Vec3(1.7f, 3, 1.7f)),
                    Vec4(0.7f, 0.7f, 0.75f, 1), false, parts, true);
    ASSERT_GT(parts.size(), 6u);
    FxEvent e = Event(FxKind::Shatter, Vec3(0, 1.5f, 3), Vec3(0, 1.5f, -2), parts, 8);
    e.hide = 42;
    fx.Post(std::move(e));
    EXPECT_GE(fx.bodyCount(), parts.size());
    t = Frames(fx, t, 2);
    float highest = 0;
    for (const FxLayer::Drawn& d : fx.drawn())
        highest = std::max(highest, d.world[3].y);
    EXPECT_GT(highest, 2.0f) << "the upper pieces start where they stood";
    t = Frames(fx, t, 60); // a second after the blast: down, or on their way down
    for (const FxLayer::Drawn& d : fx.drawn())
        EXPECT_LT(d.world[3].y, highest + 6.0f);
    t = Frames(fx, t, 58); // two seconds after the blast
    EXPECT_TRUE(fx.drawn().empty()) << fx.drawn().size() << " pieces still drawn";
    fx.Clear();
    EXPECT_EQ(fx.bodyCount(), 0u);
}

// The shake grows with the blast (the castle's at full power shakes most), never beyond the cap,
// dies out, and is none at all with reduced motion.
TEST(FxLayer, ShakeGrowsWithTheBlastDiesOutAndStopsUnderReducedMotion) {
    auto peak = [](float strength, bool reduced, int frames, double* after = nullptr) {
        FxLayer fx;
        fx.SetReduceMotion(reduced);
        double t = 1;
        fx.Advance(t);
        fx.Post(Event(FxKind::Blast, Vec3(0), Vec3(0), {}, strength));
        float most = 0;
        for (int i = 0; i < frames; ++i) {
            fx.Advance(t += kFrame);
            most = std::max(most, glm::length(fx.Shake()));
        }
        if (after) *after = glm::length(fx.Shake());
        return most;
    };
    const float egg = peak(1, false, 30), small = peak(3, false, 30), castle = peak(10, false, 30);
    EXPECT_GT(egg, 0.01f);
    EXPECT_LT(egg, small);
    EXPECT_LT(small, castle);
    EXPECT_LE(castle, FxLayer::kMaxShake + 1e-4f);
    double left = 1;
    peak(10, false, 120, &left);
    EXPECT_EQ(left, 0.0) << "the shake ends";
    EXPECT_EQ(peak(10, true, 30), 0.0f);
}

// A death holds the picture for a few frames: the pieces stay where they burst and the effects'
// clock (held) takes up the time; then they move on. Reduced motion holds for less.
TEST(FxLayer, DeathHoldsThePictureForAFewFramesThenBurstsOn) {
    for (bool reduced : {false, true}) {
        FxLayer fx;
        fx.SetReduceMotion(reduced);
        double t = 3;
        fx.Advance(t);
        fx.Post(Event(FxKind::Death, Vec3(0, 1, 0), Vec3(0, 0.7f, 0), {Box(Vec3(0.3f, 1, 0), Vec3(0.3f)), Box(Vec3(-0.3f, 1.5f, 0), Vec3(0.3f))}));
        const int holds = fx.holding();
        EXPECT_GE(holds, reduced ? 1 : 4);
        EXPECT_LE(holds, reduced ? 2 : 6);
        const Vec3 start(fx.drawn().front().world[3]);
        t = Frames(fx, t, holds);
        EXPECT_NEAR(fx.held(), holds * kFrame, 1e-9);
        EXPECT_EQ(Vec3(fx.drawn().front().world[3]), start) << "held";
        t = Frames(fx, t, 3);
        EXPECT_NE(Vec3(fx.drawn().front().world[3]), start) << "moving again";
    }
}

// A spent marker is hidden at once and its shrinking copy is gone within a quarter second.
TEST(FxLayer, SpentMarkerVanishesWithinAQuarterSecond) {
    FxLayer fx;
    double t = 2;
    fx.Advance(t);
    FxEvent e = Event(FxKind::Vanish, Vec3(0, 0.05f, 8), Vec3(0), {Box(Vec3(0, 0.05f, 8), Vec3(2.5f, 0.1f, 2.5f))});
    e.hide = 7;
    fx.Post(std::move(e));
    EXPECT_FALSE(fx.drawn().empty());
    Frames(fx, t, int(std::ceil(FxLayer::kVanishSeconds * 60)) + 1);
    EXPECT_TRUE(fx.drawn().empty());
}

// The masonry of every look lies within its box (windows and the plinth a little proud of it),
// whatever the box's rotation and size; broken, a box comes as more, smaller pieces.
TEST(MeshLook, PiecesLieWithinTheirBoxAndBreakIntoMore) {
    struct Case {
        MeshLook look;
        Vec3 size;
        float yaw;
    };
    const Case cases[] = {
        {MeshLook::Tower, {1.7f, 2.8f, 1.7f}, 0},   {MeshLook::Tower, {1.7f, 2, 1.7f}, 90},
        {MeshLook::Crenels, {1.8f, 0.5f, 1.8f}, 30}, {MeshLook::Meadow, {14, 1, 30}, 0},
        {MeshLook::Plain, {2, 2, 2}, 45},
    };
    for (const Case& c : cases) {
        const Vec3 at(3, 1, 7);
        const Mat4 frame = glm::rotate(glm::translate(Mat4(1), at), glm::radians(c.yaw), Vec3(0, 1, 0));
        const Mat4 world = glm::scale(frame, c.size);
        std::vector<FxPart> whole, broken;
        AppendLookParts(c.look, MeshKind::Box, world, Vec4(0.6f, 0.6f, 0.6f, 1), false, whole);
        AppendLookParts(c.look, MeshKind::Box, world, Vec4(0.6f, 0.6f, 0.6f, 1), false, broken, true);
        ASSERT_FALSE(whole.empty());
        if (c.look != MeshLook::Plain) {
            EXPECT_GT(whole.size(), 1u) << MeshLookName(c.look);
        }
        EXPECT_GT(broken.size(), whole.size()) << MeshLookName(c.look);
        const Mat4 toBox = glm::inverse(frame);
        for (const FxPart& p : broken) {
            const Vec3 local(toBox * p.world[3]);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LE(std::abs(local[axis]), c.size[axis] * 0.5f + 0.1f)
                    << MeshLookName(c.look) << " axis " << axis << " yaw " << c.yaw;
        }
    }
    // Anything but a box is drawn as it is.
    std::vector<FxPart> cone;
    AppendLookParts(MeshLook::Tower, MeshKind::Cone, Mat4(1), Vec4(1), false, cone, true);
    EXPECT_EQ(cone.size(), 1u);
}

} // namespace
