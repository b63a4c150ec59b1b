// The character's movement: the drag dead zone, steering, the sideways limit, the balance beam and
// its fall, the three forward speeds, the ground hold and the short jump.
#include "tests/character/RunFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using fxtest::RunFixture;

/// One frame of pointer input: press, move or release at screen x (pixels), or nothing.
struct PointerStep {
    char kind; // 'd' down, 'm' move, 'u' up, '-' nothing
    float x;
};

void Feed(fx::Input& in, const PointerStep& s) {
    const fx::Vec2 p(s.x, 800);
    if (s.kind == 'd') in.PointerDown(p);
    if (s.kind == 'm') in.PointerMove(p);
    if (s.kind == 'u') in.PointerUp(p);
}

void Play(RunFixture& f, const std::vector<PointerStep>& steps) {
    for (const PointerStep& s : steps)
        f.Frame(1.0 / 60, [&](fx::Input& in) { Feed(in, s); });
}

float RollDegrees(const fx::GameObject& o) {
    float z = o.eulerAngles().z;
    return z > 180 ? z - 360 : z;
}

TEST(CharacterSteering, DeadZoneAndPixelsToUnits) {
    // x moves 0.015 per pixel of the frame's finger movement, and only once the finger has been
    // more than 50 pixels from where it went down; a release stops steering until the next drag
    // passes 50 again.
    struct Case {
        const char* name;
        std::vector<PointerStep> steps;
        float x;
        bool canMove;
    };
    const Case cases[] = {
        {"wiggle within 50 never steers",
         {{'d', 270}, {'m', 300}, {'m', 319}, {'m', 290}, {'m', 230}, {'m', 221}, {'u', 221}},
         0,
         false},
        {"exactly 50 away is still dead", {{'d', 270}, {'m', 320}, {'m', 320}}, 0, false},
        {"the frame that passes 50 steers by its whole movement",
         {{'d', 270}, {'m', 300}, {'m', 330}},
         0.45f,
         true},
        {"to the left alike", {{'d', 270}, {'m', 200}}, -1.05f, true},
        {"coming back within 50 keeps steering", {{'d', 270}, {'m', 330}, {'m', 280}}, 0.15f, true},
        {"one pixel once live", {{'d', 270}, {'m', 330}, {'m', 331}}, 0.915f, true},
        {"release ignores its own movement and stops steering",
         {{'d', 270}, {'m', 330}, {'u', 400}, {'-', 0}, {'d', 400}, {'m', 440}, {'m', 420}},
         0.9f,
         false},
        {"a new drag must pass 50 from its own press point",
         {{'d', 270}, {'m', 330}, {'u', 330}, {'d', 100}, {'m', 140}, {'m', 160}, {'m', 200}},
         0.9f + 60 * 0.015f,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture f;
        f.StartRun();
        Play(f, c.steps);
        EXPECT_NEAR(f.Pos().x, c.x, 1e-4f);
        EXPECT_EQ(f.ch->canMove, c.canMove);
    }
}

TEST(CharacterSteering, NothingSteersWhileJumpingPushedOrFallingOrBeforeTheRun) {
    struct Case {
        const char* name;
        bool started, jump, pushing, droppingDown;
    };
    const Case cases[] = {
        {"before the run", false, false, false, false},
        {"final flight", true, true, false, false},
        {"pushed by a spring", true, false, true, false},
        {"falling", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture f;
        if (c.started) f.StartRun();
        f.ch->jump = c.jump;
        f.ch->pushing = c.pushing;
        f.ch->droppingDown = c.droppingDown;
        f.ch->dropToLeft = true;
        Play(f, {{'d', 270}, {'m', 340}, {'m', 400}});
        EXPECT_FLOAT_EQ(f.Pos().x, 0.0f);
    }
}

TEST(CharacterSteering, SidewaysLimitHoldsAfterEveryLateUpdate) {
    RunFixture f;
    f.StartRun();
    // A long drag right, then left: x never leaves -2.6..2.6 and rests on each edge.
    f.Frame(1.0 / 60, [](fx::Input& in) { in.PointerDown(fx::Vec2(270, 800)); });
    float px = 270;
    for (int i = 0; i < 60; ++i) {
        px += i < 30 ? 20.0f : -40.0f;
        f.Frame(1.0 / 60, [&](fx::Input& in) { in.PointerMove(fx::Vec2(px, 800)); });
        ASSERT_LE(std::fabs(f.Pos().x), 2.6f) << "frame " << i;
        if (i == 29) {
            EXPECT_FLOAT_EQ(f.Pos().x, 2.6f);
        }
    }
    EXPECT_FLOAT_EQ(f.Pos().x, -2.6f);

    // Placed beyond the edge, it is put back on the next late update, except in the girl finish.
    struct Case {
        float x;
        bool saveTheGirl;
        float expect;
    };
    for (const Case& c : {Case{3.0f, false, 2.6f}, Case{-4.0f, false, -2.6f}, Case{2.5f, false, 2.5f},
                          Case{5.0f, true, 5.0f}, Case{-5.0f, true, -5.0f}}) {
        RunFixture g;
        g.StartRun();
        g.ch->saveTheGirl = c.saveTheGirl;
        g.Place(fx::Vec3(c.x, 0.2f, 10));
        g.Frame();
        EXPECT_FLOAT_EQ(g.Pos().x, c.expect) << "from x " << c.x;
    }
}

TEST(CharacterSteering, OnABeamTheDragRollsInsteadOfMoving) {
    RunFixture f;
    f.StartRun();
    f.ch->denge = true;
    f.ch->midDenge = 0;
    Play(f, {{'d', 270}, {'m', 330}});
    const float afterDrag = RollDegrees(*f.character);
    // Two frames of lean at about -20 degrees per second from upright; the drag adds 60 x -0.17.
    EXPECT_NEAR(afterDrag, -2 * 20.0f / 60 - 60 * 0.17f, 0.01f);
    EXPECT_FLOAT_EQ(f.Pos().x, 0.0f);
}

TEST(CharacterBeam, LeanFeedsItselfInTheDirectionItHas) {
    struct Case {
        float startRoll; // degrees
        bool fallsLeft;
    };
    for (const Case& c : {Case{5, true}, Case{-5, false}, Case{0, false}}) {
        SCOPED_TRACE(c.startRoll);
        RunFixture f;
        f.StartRun();
        f.ch->denge = true;
        f.ch->midDenge = 0;
        f.character->setRotation(fx::Euler(0, 0, c.startRoll));
        const double dt = 0.02;
        f.Frame(dt);
        // The first step: (20 + |20 q|) degrees per second, away from upright (negative at 0).
        const float q = std::sin(c.startRoll * 3.14159265f / 360.0f);
        const float rate = 20 + std::fabs(20 * q);
        const float expect = c.startRoll + (c.startRoll > 0 ? rate : -rate) * static_cast<float>(dt);
        EXPECT_NEAR(RollDegrees(*f.character), expect, 1e-3f);

        int frames = 1;
        while (!f.ch->droppingDown && frames < 1000) {
            f.Frame(dt);
            ++frames;
        }
        ASSERT_TRUE(f.ch->droppingDown);
        EXPECT_EQ(f.ch->dropToLeft, c.fallsLeft);
        // q passes 0.35 at about 41 degrees of roll; the fall's spin adds 300 x dt in that frame.
        EXPECT_NEAR(std::fabs(RollDegrees(*f.character)), 41.0f + 6.0f, 1.0f);
        EXPECT_FALSE(f.ch->denge);
        EXPECT_FLOAT_EQ(f.ch->speed, 0.0f);
    }
}

TEST(CharacterBeam, FallToTheRightWithNoInput) {
    RunFixture f;
    f.StartRun();
    f.ch->denge = true;
    f.ch->midDenge = 0.5f;
    f.Place(fx::Vec3(1.5f, 0.2f, 20));
    f.Frame(0.02);
    // Drawn towards the beam's centre line by 2 x dt of the gap.
    EXPECT_NEAR(f.Pos().x, 1.5f - 1.0f * 2 * 0.02f, 1e-5f);
    EXPECT_LT(f.character->rotation().z, 0.0f);

    while (!f.ch->droppingDown)
        f.Frame(0.02);
    EXPECT_FALSE(f.ch->dropToLeft);
    EXPECT_EQ(f.scene.counters().sounds["gameEndSound3"], 1);
    EXPECT_EQ(f.CountNamed("destroyParticle"), 1);
    EXPECT_EQ(f.scene.counters().haptics["GeneralInGame.GameOver"], 1);
    EXPECT_FALSE(f.ch->powerUp_cannon);

    // Falling: no more beam pull; the roll spins on to the right at 300 degrees per second.
    const fx::Quat before = f.character->rotation();
    f.Frame(0.02);
    const fx::Quat step = glm::inverse(before) * f.character->rotation();
    EXPECT_NEAR(fx::EulerAngles(step).z, 360 - 300 * 0.02f, 1e-2f);
    EXPECT_EQ(f.CountNamed("destroyParticle"), 1); // the fall starts once
}

TEST(CharacterSpeed, BeamBeatsDoubleSpeed) {
    struct Case {
        bool denge, speedUpTemp;
        float vz;
    };
    for (const Case& c : {Case{false, false, 7}, Case{false, true, 14}, Case{true, false, 7.0f / 3},
                          Case{true, true, 7.0f / 3}}) {
        RunFixture f;
        f.StartRun();
        f.ch->denge = c.denge;
        f.ch->speedUpTemp = c.speedUpTemp;
        f.character->Get<fx::Rigidbody>()->setVelocity(fx::Vec3(3, -2, 0));
        f.Frame();
        const fx::Vec3 v = f.character->Get<fx::Rigidbody>()->velocity();
        EXPECT_EQ(v, fx::Vec3(0, 0, c.vz)) << "denge " << c.denge << " speedUpTemp " << c.speedUpTemp;
    }
}

TEST(CharacterSpeed, RunsAtSevenUnitsPerSecondInThePhysicsWorld) {
    RunFixture f(/*withPhysics=*/true);
    f.StartRun();
    f.Frames(60);
    // Velocity set every late update, applied by the physics steps between frames.
    EXPECT_NEAR(f.Pos().z, 7.0f * 59 / 60, 0.15f);
    EXPECT_FLOAT_EQ(f.Pos().y, 0.2f);
    EXPECT_FLOAT_EQ(f.ch->water->position().z, f.Pos().z);
}

TEST(CharacterGround, HeldAtHeightWhenNoJumpIsInFlight) {
    struct Case {
        const char* name;
        float z, jumpEndZ;
        bool droppingDown, saveTheGirl, jump;
        float y;
    };
    const Case cases[] = {
        {"before the first short jump", 0, 0, false, false, false, 0.2f},
        {"past the landing point", 30, 28, false, false, false, 0.2f},
        {"exactly on the landing point", 28, 28, false, false, false, 0.2f},
        {"short of the landing point", 25, 28, false, false, false, 3},
        {"falling", 0, 0, true, false, false, 3},
        {"girl finish", 0, 0, false, true, false, 3},
        {"final flight", 0, 0, false, false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture f; // not even started: the hold is part of the per-frame update
        f.ch->jumpEndPos = fx::Vec3(0, 0, c.jumpEndZ);
        f.ch->droppingDown = c.droppingDown;
        f.ch->saveTheGirl = c.saveTheGirl;
        f.ch->jump = c.jump;
        f.ch->shortJump = true;
        f.ch->shortJumpCount = 1; // the flight itself is over
        f.Place(fx::Vec3(0.5f, 3, c.z));
        f.Frame();
        EXPECT_FLOAT_EQ(f.Pos().y, c.y);
        EXPECT_EQ(f.ch->shortJump, c.y != 0.2f);
        EXPECT_FLOAT_EQ(f.Pos().x, 0.5f);
    }
}

TEST(CharacterGround, ShortJumpFollowsItsCurveForTwoThirdsOfASecond) {
    RunFixture f;
    // As the "shortJump" contact sets it up: 8 units ahead, 4 units up in the middle.
    f.ch->shortJumpPoint = {fx::Vec3(1, 0.2f, 10), fx::Vec3(1, 4.2f, 14), fx::Vec3(1, 0.2f, 18)};
    f.ch->jumpEndPos = fx::Vec3(1, 0.2f, 18);
    f.ch->shortJumpCount = 0;
    f.ch->shortJump = true;
    f.Place(fx::Vec3(-0.7f, 0.2f, 10));
    const double dt = 1.0 / 6; // progress 0.25 a frame
    f.Frame(dt);
    f.Frame(dt);
    f.Frame(dt); // evaluated at t = 0.5
    EXPECT_NEAR(f.Pos().y, 2.2f, 1e-4f);
    EXPECT_NEAR(f.Pos().z, 14.0f, 1e-4f);
    EXPECT_FLOAT_EQ(f.Pos().x, -0.7f); // x stays the steering's
    f.Frame(dt);                       // t = 0.75
    EXPECT_TRUE(f.ch->shortJump);
    EXPECT_NEAR(f.ch->shortJumpCount, 1.0f, 1e-5f); // 4 frames of 1/6 s: 2/3 s in the air
}

} // namespace
