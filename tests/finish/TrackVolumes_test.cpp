// The trigger volumes of the track content against the real character and physics: a jump gap is
// cleared by its ramp, a pit beside the open lane drops the character, a beam throws it off at the
// lean limit (about 41 degrees) whatever its size, a beam crossed with a lean well short of the limit
// is crossed, and the drops beside the beam catch one that leaves it sideways.
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct Track {
    fxtest::GameHarness h;
    GameSetup* gs = nullptr;
    MyCharacterController* ch = nullptr;
    fx::GameObject* body = nullptr;

    Track() {
        gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        body = h.Find("Character");
        ch = body->GetBehaviour<MyCharacterController>();
    }
    /// Places a copy of a content template on the start track, ahead of the character.
    fx::GameObject* Put(const std::string& templ, fx::Vec3 at) {
        fx::GameObject* t = h.scene().FindTemplate(templ);
        EXPECT_NE(t, nullptr) << templ;
        return t ? h.scene().Instantiate(t, at) : nullptr;
    }
    /// The roll about the track's axis in degrees (positive leans towards -x).
    float Roll() const { return 2 * std::asin(body->rotation().z) * 57.29578f; }
    /// Starts the run at `x`, the character grown to `eggs` the way pickups grow it.
    void Start(float x, int eggs = 3) {
        h.Frames(70); // the level is built and the start-up's input block is over
        while (ch->bombCount < eggs)
            ch->Count(1, false, false);
        const fx::Vec2 s = h.scene().screenSize;
        h.Tap(s.x * 0.5f, s.y * 0.62f);
        h.Frames(1);
        ASSERT_TRUE(gs->gameStarted);
        ch->bombCount = std::max(ch->bombCount, 20); // the first chunk's enemies must not end the run
        body->setPosition(fx::Vec3(x, body->position().y, body->position().z));
    }
    int Sounds(const char* clip) { return h.scene().counters().sounds[clip]; }
};

TEST(TrackVolumes, JumpGapIsClearedByItsRamp) {
    Track t;
    t.Put("jumpGap", fx::Vec3(0, 0, 3));
    t.Start(0);
    t.h.Frames(90);
    EXPECT_EQ(t.Sounds("takla"), 1) << "the ramp starts the short jump";
    EXPECT_FALSE(t.ch->droppingDown) << "the gap is passed in the air";
    EXPECT_GT(t.body->position().z, 9.0f);
    EXPECT_NEAR(t.body->position().y, 0.2f, 1e-3f) << "back on the ground";
    t.h.Frames(150);
    EXPECT_FALSE(t.gs->gameDied);
}

TEST(TrackVolumes, PitDropsTheCharacterOnlyInItsHalf) {
    for (float x : {-1.8f, 0.0f, 1.8f}) {
        Track t;
        t.Put("pitLeft", fx::Vec3(0, 0, 4));
        t.Start(x);
        t.h.Frames(60);
        const bool inPit = x < -1.0f;
        EXPECT_EQ(t.ch->droppingDown, inPit) << "x " << x;
        t.h.Frames(150);
        EXPECT_EQ(t.gs->gameDied, inPit) << "x " << x;
        EXPECT_EQ(t.gs->failScreen->activeSelf(), inPit) << "x " << x;
    }
}

TEST(TrackVolumes, BeamThrowsTheCharacterOffAtTheLeanLimitWhateverItsSize) {
    // Left to itself the lean grows towards the right; a nudge the other way makes it grow to the
    // left. Either way the fall starts at |q| > 0.35 (41 degrees), not earlier in a drop volume.
    struct Case {
        int eggs;
        float nudgePixels; // one drag after stepping on: -0.17 degrees of roll per pixel
        bool toLeft;
    };
    for (const Case c : {Case{3, 0, false}, Case{20, 0, false}, Case{3, -40, true}, Case{20, -40, true}}) {
        Track t;
        t.Put("balanceBeam", fx::Vec3(0.4f, 0, 6));
        t.Start(1.0f, c.eggs);
        const std::string what = std::to_string(c.eggs) + " eggs, " + (c.toLeft ? "left" : "right");
        for (int i = 0; i < 240 && !t.ch->denge; ++i)
            t.h.Frames(1);
        ASSERT_TRUE(t.ch->denge) << what << ": on the beam";
        EXPECT_FLOAT_EQ(t.ch->midDenge, 0.4f) << "the beam's own x";
        if (c.nudgePixels != 0) {
            fx::Input& in = t.h.scene().input();
            float px = 270;
            for (float step : {0.0f, 60.0f, -60.0f + c.nudgePixels, 0.0f}) {
                in.BeginFrame();
                if (step == 0 && px == 270)
                    in.PointerDown(fx::Vec2(px, 600));
                else if (step == 0)
                    in.PointerUp(fx::Vec2(px, 600));
                else
                    in.PointerMove(fx::Vec2(px += step, 600));
                t.h.host().Frame(1.0 / 60.0);
            }
        }
        float roll = 0;
        for (int i = 0; i < 300 && !t.ch->droppingDown; ++i) {
            roll = t.Roll();
            t.h.Frames(1);
        }
        ASSERT_TRUE(t.ch->droppingDown) << what;
        EXPECT_EQ(t.ch->dropToLeft, c.toLeft) << what;
        EXPECT_GT(std::fabs(roll), 40.0f) << what << ": the lean when the fall began, " << roll;
        EXPECT_LT(std::fabs(roll), 42.0f) << what;
        EXPECT_EQ(roll > 0, c.toLeft) << what << ": a positive roll leans to the left";
        t.h.Frames(130);
        EXPECT_TRUE(t.gs->gameDied) << what;
        EXPECT_TRUE(t.gs->failScreen->activeSelf()) << what;
    }
}

TEST(TrackVolumes, BeamCrossedWithALeanShortOfTheLimitAtAnySize) {
    // The finger holds the lean at about 12 degrees to one side the whole way over.
    for (int eggs : {3, 20}) {
        for (float target : {12.0f, -12.0f}) {
            Track t;
            t.Put("balanceBeam", fx::Vec3(0, 0, 6));
            t.Start(0, eggs);
            const std::string what = std::to_string(eggs) + " eggs, lean " + std::to_string(target);
            fx::Input& in = t.h.scene().input();
            float px = 270;
            const float py = 600;
            auto frame = [&](auto feed) {
                in.BeginFrame();
                feed();
                t.h.host().Frame(1.0 / 60.0);
            };
            frame([&] { in.PointerDown(fx::Vec2(px, py)); });
            frame([&] { in.PointerMove(fx::Vec2(px += 60, py)); });
            frame([&] { in.PointerMove(fx::Vec2(px -= 60, py)); });
            bool wasOnBeam = false;
            float least = 90, most = 0;
            int held = 0;
            for (int i = 0; i < 600 && !(wasOnBeam && !t.ch->denge); ++i) {
                wasOnBeam = wasOnBeam || t.ch->denge;
                const float roll = t.Roll();
                if (t.ch->denge && ++held > 30) { // settled on the lean
                    least = std::min(least, std::fabs(roll));
                    most = std::max(most, std::fabs(roll));
                }
                frame([&] {
                    if (t.ch->denge) in.PointerMove(fx::Vec2(px += (roll - target) / 0.17f, py));
                });
                ASSERT_FALSE(t.ch->droppingDown) << what << ": frame " << i << ", roll " << roll;
            }
            EXPECT_TRUE(wasOnBeam) << what;
            EXPECT_GT(held, 120) << what << ": the crossing takes over 2 s";
            EXPECT_GE(least, 10.0f) << what;
            EXPECT_LE(most, 15.0f) << what;
            EXPECT_FALSE(t.ch->denge) << what << ": the beam's end was reached";
            EXPECT_NEAR(t.body->rotation().z, 0.0f, 1e-5f) << what << ": upright after the beam";
        }
    }
}

TEST(TrackVolumes, DropBesideTheBeamCatchesACharacterThatLeavesItSideways) {
    for (float side : {-1.0f, 1.0f}) {
        for (int eggs : {3, 20}) {
            Track t;
            t.Put("balanceBeam", fx::Vec3(0, 0, 6));
            t.Start(0, eggs);
            // Past the drops' start (4.5), before the lean left to itself reaches the limit.
            for (int i = 0; i < 240 && t.body->position().z < 5.0f; ++i)
                t.h.Frames(1);
            ASSERT_TRUE(t.ch->denge);
            ASSERT_FALSE(t.ch->droppingDown);
            // Upright, with the feet off the beam's edge (0.3 from its centre), as a shove would leave it.
            const fx::Vec3 p = t.body->position();
            t.body->setPosition(fx::Vec3(side * 1.5f, p.y, p.z));
            t.body->setRotation(fx::Identity());
            t.h.Frames(2);
            const std::string what = std::to_string(eggs) + " eggs, side " + std::to_string(side);
            EXPECT_TRUE(t.ch->droppingDown) << what;
            EXPECT_EQ(t.ch->dropToLeft, side < 0) << what;
        }
    }
}

TEST(TrackVolumes, BeamKeptInBalanceIsCrossed) {
    Track t;
    t.Put("balanceBeam", fx::Vec3(0, 0, 6));
    t.Start(0);
    fx::Input& in = t.h.scene().input();
    float px = 270;
    const float py = 600;
    // A finger held down, out of the dead zone and back, then rolling against the lean.
    auto frame = [&](auto feed) {
        in.BeginFrame();
        feed();
        t.h.host().Frame(1.0 / 60.0);
    };
    frame([&] { in.PointerDown(fx::Vec2(px, py)); });
    frame([&] { in.PointerMove(fx::Vec2(px += 60, py)); });
    frame([&] { in.PointerMove(fx::Vec2(px -= 60, py)); });
    bool wasOnBeam = false;
    for (int i = 0; i < 600 && !(wasOnBeam && !t.ch->denge); ++i) {
        wasOnBeam = wasOnBeam || t.ch->denge;
        const float roll = 2 * std::asin(t.body->rotation().z) * 57.29578f;
        frame([&] {
            if (t.ch->denge) in.PointerMove(fx::Vec2(px += roll / 0.17f, py));
        });
        ASSERT_FALSE(t.ch->droppingDown) << "frame " << i;
    }
    EXPECT_TRUE(wasOnBeam);
    EXPECT_FALSE(t.ch->denge) << "the beam's end was reached";
    EXPECT_NEAR(t.body->rotation().z, 0.0f, 1e-5f) << "upright after the beam";
}

} // namespace
