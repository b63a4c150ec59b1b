// The camera behind the character: the sideways share per physics step, the run framing, the
// stillness during a fall and the length of the final-flight framing.
#include "tests/character/RunFixture.h"

#include <gtest/gtest.h>

namespace {

using fxtest::RunFixture;

TEST(CameraFollowSideways, ShareOfTheGapShrinksWithTheWholeDistance) {
    // Goal = character + offset = (0, 4, -5). Share = 4 x 0.05 / max(distance, 1).
    struct Case {
        fx::Vec3 fromGoal;
        float share;
    };
    const Case cases[] = {
        {{0.5f, 0, 0}, 0.2f}, {{1, 0, 0}, 0.2f},  {{-1, 0, 0}, 0.2f},
        {{10, 0, 0}, 0.02f},  {{3, 4, 0}, 0.04f}, {{2, 0, -4}, 4 * 0.05f / std::sqrt(20.0f)},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.StartRun();
        const fx::Vec3 goal(0, 4, -5);
        f.camera->setPosition(goal + c.fromGoal);
        f.cam->FixedUpdate();
        const fx::Vec3 p = f.camera->position();
        EXPECT_NEAR(p.x, c.fromGoal.x * (1 - c.share), 1e-6f) << c.fromGoal.x;
        EXPECT_FLOAT_EQ(p.y, goal.y + c.fromGoal.y); // only x moves on the physics step
        EXPECT_FLOAT_EQ(p.z, goal.z + c.fromGoal.z);
    }
}

TEST(CameraFollowSideways, HoldsBeforeTheRunWhileFallingAndInTheFlight) {
    struct Case {
        const char* name;
        bool started, droppingDown, force;
    };
    for (const Case& c : {Case{"before the run", false, false, false}, Case{"falling", true, true, false},
                          Case{"final flight", true, false, true}}) {
        RunFixture f;
        if (c.started) f.StartRun();
        f.ch->droppingDown = c.droppingDown;
        f.cam->force = c.force;
        f.camera->setPosition(fx::Vec3(2, 4, -5));
        f.cam->FixedUpdate();
        EXPECT_FLOAT_EQ(f.camera->position().x, 2.0f) << c.name;
    }
}

TEST(CameraFollowRun, DepthIsExactAndHeightSmoothed) {
    RunFixture f;
    f.StartRun();
    f.camera->setPosition(fx::Vec3(0, 3.2f, -5));
    float y = 3.2f;
    for (int i = 1; i <= 30; ++i) {
        f.Place(fx::Vec3(0, 0.2f, 0.5f * static_cast<float>(i)));
        f.Frame();
        // The character's height is held at 0.2; the camera closes 2 x 0.05 of the height gap.
        y += (0.2f + 4 - y) * 0.1f;
        ASSERT_FLOAT_EQ(f.camera->position().z, f.Pos().z - 5) << "frame " << i;
        ASSERT_NEAR(f.camera->position().y, y, 1e-4f) << "frame " << i;
    }
}

TEST(CameraFollowRun, StandsStillWhileTheCharacterFalls) {
    RunFixture f;
    f.StartRun();
    f.camera->setPosition(fx::Vec3(1, 3.5f, -5));
    const fx::Quat rot = f.camera->rotation();
    f.ch->droppingDown = true;
    f.ch->dropToLeft = true;
    for (int i = 0; i < 20; ++i) {
        f.Place(fx::Vec3(-1, 0.2f - 0.1f * static_cast<float>(i), 0.3f * static_cast<float>(i)));
        f.Frame(0.02);
        ASSERT_EQ(f.camera->position(), fx::Vec3(1, 3.5f, -5)) << i;
        ASSERT_EQ(f.camera->rotation(), rot) << i;
    }
}

TEST(CameraFollowFlight, FramingLastsPointSixFiveScaledSecondsThenHolds) {
    struct Case {
        float timeScale;
        int framesOfFraming; // of 0.1 s real time each
    };
    // 0.65 s of scaled time: 6.5 frames at full speed (so 7), 26 frames at the power phase's 0.25.
    for (const Case& c : {Case{1, 7}, Case{0.25f, 26}}) {
        SCOPED_TRACE(c.timeScale);
        RunFixture f;
        f.StartRun();
        fx::GameObject* castle = f.scene.CreateObject("castle");
        castle->setPosition(fx::Vec3(0, 10, 120));
        // As the "speedDown" contact leaves the camera.
        f.cam->force = true;
        f.cam->offset = fx::Vec3(1.5f, 7, -5.5f);
        f.cam->closest = castle->handle();
        f.ch->jump = true; // the ground hold lets go
        f.scene.timeScale = c.timeScale;

        int moving = 0;
        for (int i = 0; i < 60; ++i) {
            f.Place(fx::Vec3(0, 2 + 0.2f * static_cast<float>(i), 80 + static_cast<float>(i)));
            const fx::Vec3 before = f.camera->position();
            f.Frame(0.1);
            if (f.camera->position() != before) {
                ++moving;
                ASSERT_EQ(moving, i + 1) << "the framing runs without a gap, from the first frame";
            }
        }
        EXPECT_EQ(moving, c.framesOfFraming);
        EXPECT_TRUE(f.cam->forAWhile);
        EXPECT_TRUE(f.cam->donce);
    }
}

TEST(CameraFollowFlight, GlidesAndTurnsTowardsTheCastle) {
    RunFixture f;
    f.StartRun();
    fx::GameObject* castle = f.scene.CreateObject("castle");
    castle->setPosition(fx::Vec3(0, 10, 120));
    f.cam->force = true;
    f.cam->offset = fx::Vec3(1.5f, 7, -5.5f);
    f.cam->closest = castle->handle();
    f.ch->jump = true;
    f.Place(fx::Vec3(0, 5, 90));
    f.camera->setPosition(fx::Vec3(0, 4.2f, 85));
    f.Frame();
    // A share of 0.05 of the gap to character + offset on every axis.
    const fx::Vec3 goal = fx::Vec3(0, 5, 90) + fx::Vec3(1.5f, 7, -5.5f);
    const fx::Vec3 expect = fx::Vec3(0, 4.2f, 85) + (goal - fx::Vec3(0, 4.2f, 85)) * 0.05f;
    EXPECT_NEAR(glm::length(f.camera->position() - expect), 0.0f, 1e-4f);
    // Turning towards (castle x, character y + 1.5, castle z): the forward gains on that aim.
    const fx::Vec3 aim = glm::normalize(fx::Vec3(0, 6.5f, 120) - f.camera->position());
    const float before = glm::dot(fx::Vec3(0, 0, 1), aim);
    EXPECT_GT(glm::dot(f.camera->forward(), aim), before);
    // Above 38 units (the character has left for its finish) the framing stops.
    f.Place(fx::Vec3(15, 40, 90));
    const fx::Vec3 held = f.camera->position();
    f.Frame();
    EXPECT_EQ(f.camera->position(), held);
}

} // namespace
