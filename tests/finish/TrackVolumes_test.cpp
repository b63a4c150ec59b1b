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
    /// A finger goes down and out of the dead zone and back, so that its next moves steer.
    void FingerDown() {
        Feed([&](fx::Input& in) { in.PointerDown(finger); });
        FingerMove(60);
        FingerMove(-60);
    }
    /// One frame in which the held finger moves by `dx` pixels (-0.17 degrees of roll a pixel).
    void FingerMove(float dx) {
        Feed([&](fx::Input& in) {
            if (dx != 0) in.PointerMove(finger += fx::Vec2(dx, 0));
        });
    }
    void FingerUp() {
        Feed([&](fx::Input& in) { in.PointerUp(finger); });
    }
    template <class F> void Feed(F feed) {
        fx::Input& in = h.scene().input();
        in.BeginFrame();
        feed(in);
        h.host().Frame(1.0 / 60.0);
    }
    fx::Vec2 finger{270, 600};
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
            t.FingerDown();
            t.FingerMove(c.nudgePixels);
            t.FingerUp();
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
    // The finger rolls the character against its lean each frame, holding it upright or at about
    // 12 degrees to one side the whole way over.
    struct Case {
        int eggs;
        float lean, least, most; // the held roll, and the bounds its size must keep once settled
    };
    for (const Case c : {Case{3, 0, 0, 1}, Case{3, 12, 10, 15}, Case{3, -12, 10, 15}, Case{20, 12, 10, 15},
                         Case{20, -12, 10, 15}}) {
        Track t;
        t.Put("balanceBeam", fx::Vec3(0, 0, 6));
        t.Start(0, c.eggs);
        const std::string what = std::to_string(c.eggs) + " eggs, lean " + std::to_string(c.lean);
        t.FingerDown();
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
            t.FingerMove(t.ch->denge ? (roll - c.lean) / 0.17f : 0);
            ASSERT_FALSE(t.ch->droppingDown) << what << ": frame " << i << ", roll " << roll;
        }
        EXPECT_TRUE(wasOnBeam) << what;
        EXPECT_GT(held, 120) << what << ": the crossing takes over 2 s";
        EXPECT_GE(least, c.least) << what;
        EXPECT_LE(most, c.most) << what;
        EXPECT_FALSE(t.ch->denge) << what << ": the beam's end was reached";
        EXPECT_NEAR(t.body->rotation().z, 0.0f, 1e-5f) << what << ": upright after the beam";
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

} // namespace
