// The trigger volumes of the track content against the real character and physics: a jump gap is
// cleared by its ramp, a pit beside the open lane drops the character, a beam left to itself throws
// it off, and a beam kept in balance is crossed.
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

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
    void Start(float x) {
        h.Frames(70);
        const fx::Vec2 s = h.scene().screenSize;
        h.Tap(s.x * 0.5f, s.y * 0.62f);
        h.Frames(1);
        ASSERT_TRUE(gs->gameStarted);
        ch->bombCount = 20; // the first chunk's enemies must not end the run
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

TEST(TrackVolumes, BeamLeftToItselfThrowsTheCharacterOff) {
    Track t;
    t.Put("balanceBeam", fx::Vec3(0.4f, 0, 6));
    t.Start(1.0f);
    for (int i = 0; i < 240 && !t.ch->denge; ++i)
        t.h.Frames(1);
    ASSERT_TRUE(t.ch->denge) << "on the beam";
    EXPECT_FLOAT_EQ(t.ch->midDenge, 0.4f) << "the beam's own x";
    for (int i = 0; i < 300 && !t.ch->droppingDown; ++i)
        t.h.Frames(1);
    ASSERT_TRUE(t.ch->droppingDown);
    EXPECT_FALSE(t.ch->dropToLeft) << "upright, the lean grows towards the right";
    t.h.Frames(130);
    EXPECT_TRUE(t.gs->gameDied);
    EXPECT_TRUE(t.gs->failScreen->activeSelf());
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
