// Moving obstacles: the shared contact protocol, each obstacle's motion and the spring's push.
#include "tests/obstacles/ObstacleFixture.h"

#include "game/obstacles/BallScalerController.h"
#include "game/obstacles/BallTouchedController.h"
#include "game/obstacles/BaltaController.h"
#include "game/obstacles/DondurmaController.h"
#include "game/obstacles/FireLavaController.h"
#include "game/obstacles/GateController.h"
#include "game/obstacles/HammerController.h"
#include "game/obstacles/HammerLeftRightController.h"
#include "game/obstacles/HammerUpDownController.h"
#include "game/obstacles/PingPongController.h"
#include "game/obstacles/SizerController.h"
#include "game/obstacles/SpringController.h"
#include "game/obstacles/WheelController.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using fxtest::ObstacleFixture;

// One row of the shared contact test. `make` builds the obstacle in the given fixture and hands it
// back as the base Behaviour, so a single loop can drive obstacles of different types. The flag
// says whether the flinch still plays in force mode; the egg is lost either way.
struct HurtCase {
    const char* name;
    std::function<fx::Behaviour&(ObstacleFixture&)> make;
    bool flinchesInForce;
};

// Far from the character, so only the direct contact calls below touch it.
constexpr fx::Vec3 kAway{0, 0, 40};

// Built on the first call and shared after that. The lambdas spell out a reference return type
// because a deduced one would be a value, a copy of the obstacle instead of the one in the scene.
const std::vector<HurtCase>& HurtCases() {
    static const std::vector<HurtCase> cases = {
        {"hammer", [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<HammerController>(kAway); },
         false},
        {"hammerLeftRight",
         [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<HammerLeftRightController>(kAway); }, false},
        {"hammerUpDown",
         [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<HammerUpDownController>(kAway); }, false},
        {"wheel", [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<WheelController>(kAway); }, false},
        {"sizer", [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<SizerController>(kAway); }, false},
        {"gate", [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<GateController>(kAway); }, false},
        {"ballScaler",
         [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<BallScalerController>(kAway); }, false},
        {"ballTouched",
         [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<BallTouchedController>(kAway); }, false},
        {"iceCream", [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<DondurmaController>(kAway); },
         false},
        {"axe", [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<BaltaController>(kAway); }, true},
        {"spring", [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<SpringController>(kAway); }, true},
        {"pingPong", [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<PingPongController>(kAway); },
         true},
        {"lava", [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<FireLavaController>(kAway); }, true},
    };
    return cases;
}

TEST(ObstacleContact, OneEggOnceAndTheFlinchUnlessForceModeSkipsIt) {
    for (const HurtCase& c : HurtCases())
        for (bool force : {false, true}) {
            // A new scene per obstacle and mode: the egg count and the once-only hurt outlive a
            // contact and would carry over into the next run.
            ObstacleFixture f;
            fx::Behaviour& o = c.make(f);
            f.ch->force = force;
            fx::GameObject* stranger = f.scene.CreateObject("stranger");
            stranger->setTag("Enemy");
            f.Frame();
            // The stranger comes first for a reason: if its touch used up the once-only hurt, the
            // character's contact after it would cost nothing and the count of 9 would fail.
            o.OnTriggerEnter(*stranger);
            EXPECT_EQ(f.ch->bombCount, 10) << c.name << " only the character counts";
            o.OnTriggerEnter(*f.character);
            EXPECT_EQ(f.ch->bombCount, 9) << c.name << force;
            // With force off every row flinches. With it on, the hammer gives false || false and
            // the axe false || true.
            const bool flinch = !force || c.flinchesInForce;
            EXPECT_EQ(f.Shot(), flinch) << c.name << force;
            f.Run(0.1);
            o.OnTriggerEnter(*f.character); // the same obstacle again
            EXPECT_EQ(f.ch->bombCount, 9) << c.name << force << " hurts once in its life";
            EXPECT_EQ(f.Shot(), flinch) << c.name << force;
            // Seven more frames make 13 since the first contact, about 0.217 s, but only 7 since
            // the second. A second contact that restarted the flinch would therefore still show it
            // here.
            f.Run(0.12);
            EXPECT_FALSE(f.Shot()) << c.name << force << " the flinch ends 0.2 s after the contact";
        }
}

// Content sets an obstacle's fields and the state dump writes them by these names, in this order:
// the once-only hurt's `donce` and `mycc` always come last, after the obstacle's own fields.
/// Collects the names a Reflect visits, in order.
struct FieldNames {
    std::vector<std::string> seen;
    template <class F> void operator()(const char* name, F&) { seen.emplace_back(name); }
};

TEST(ObstacleContact, FieldsKeepTheNamesContentAndTheDumpUse) {
    // The obstacles are default-built temporaries that were never put in a scene, so Reflect has
    // to work before any set-up. The names come back through n, so Reflect must not take the
    // visitor by copy.
    auto namesOf = [](auto&& obstacle) {
        FieldNames n;
        obstacle.Reflect(n);
        return n.seen;
    };
    using L = std::vector<std::string>;
    // Whole lists are compared, so a renamed, added, missing or moved field fails the row.
    const struct {
        const char* name;
        L seen, expected;
    } cases[] = {
        {"hammer", namesOf(HammerController{}), L{"ch", "donce", "mycc"}},
        {"hammerLeftRight", namesOf(HammerLeftRightController{}), L{"ch", "donce", "mycc"}},
        {"hammerUpDown", namesOf(HammerUpDownController{}), L{"ch", "donce", "mycc"}},
        {"wheel", namesOf(WheelController{}), L{"ch", "donce", "mycc"}},
        {"sizer", namesOf(SizerController{}), L{"ch", "donce", "mycc"}},
        {"gate", namesOf(GateController{}), L{"ch", "broken", "donce", "mycc"}},
        {"ballScaler", namesOf(BallScalerController{}), L{"ch", "broken", "donce", "mycc"}},
        {"ballTouched", namesOf(BallTouchedController{}), L{"ch", "broken", "donce", "mycc"}},
        {"iceCream", namesOf(DondurmaController{}), L{"ch", "donce", "mycc"}},
        {"axe", namesOf(BaltaController{}), L{"ch", "leftStart", "left", "donce", "mycc"}},
        {"spring", namesOf(SpringController{}), L{"ch", "left", "otherGO", "forceing", "donce", "mycc"}},
        {"pingPong", namesOf(PingPongController{}), L{"ch", "donce", "mycc"}},
        {"lava", namesOf(FireLavaController{}), L{"ch", "lavaSound", "donce", "mycc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.seen, c.expected) << c.name;
}

TEST(ObstacleContact, RunningThroughAHammerTwiceByPhysicsCostsOneEgg) {
    ObstacleFixture f;
    f.Put<HammerController>(fx::Vec3(0, 0.5f, 3), fx::Vec3(4, 2, 1));
    f.Frame();
    for (int pass = 0; pass < 2; ++pass) {
        // Steps of 0.25 are finer than the hammer's depth of 1 (z 2.5 to 3.5 before it turns), so
        // the character cannot skip over it. Going back to z 0 for the second pass takes it out of
        // the box, which makes a fresh contact possible.
        for (float z = 0; z <= 6; z += 0.25f) {
            f.Place(fx::Vec3(0, 0.2f, z));
            f.Frame();
        }
        EXPECT_EQ(f.ch->bombCount, 9) << "pass " << pass;
    }
}

TEST(ObstacleContact, SizerNotesItsTriggerAfterTheCount) {
    ObstacleFixture f;
    auto& s = f.Put<SizerController>(kAway);
    f.Frame();
    // Drops what set-up logged, so the count covers the two contacts alone; the second finds the
    // hurt spent and must add no line.
    fx::ClearRecentLog();
    s.OnTriggerEnter(*f.character);
    s.OnTriggerEnter(*f.character);
    const auto log = fx::RecentLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "trigger"), 1);
}

TEST(ObstacleContact, WithoutACharacterInTheSceneNothingBreaks) {
    ObstacleFixture f;
    f.character->setName("Someone"); // the obstacle finds no "Character" at set-up
    // Has to come after the rename and before the first frame, since the lookup by name happens at
    // set-up.
    auto& h = f.Put<HammerController>(kAway);
    f.Frame();
    EXPECT_FALSE(h.ch);
    h.OnTriggerEnter(*f.character); // the touching character pays instead
    EXPECT_EQ(f.ch->bombCount, 9);
}

// A spinner placed with a turn of its own: after half a second its axes are where its own-axis spin puts
// them.
TEST(Spinners, TurnAboutTheirOwnAxisAtTheirRate) {
    struct Case {
        const char* name;
        std::function<fx::Behaviour&(ObstacleFixture&)> make;
        fx::Vec3 degreesPerSecond;
    };
    const Case cases[] = {
        {"hammer",
         [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<HammerController>(kAway); },
         {100, 0, 0}},
        {"hammerLeftRight",
         [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<HammerLeftRightController>(kAway); },
         {0, 100, 0}},
        {"hammerUpDown",
         [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<HammerUpDownController>(kAway); },
         {0, 0, -100}},
        {"wheel",
         [](ObstacleFixture& f) -> fx::Behaviour& { return f.Put<WheelController>(kAway); },
         {0, 0, -100}},
    };
    for (const Case& c : cases) {
        ObstacleFixture f;
        fx::GameObject& o = c.make(f).go();
        o.setRotation(fx::Euler(0, 90, 0)); // a placed turn: the spin is about the object's own axes
        const fx::Quat placed = o.rotation();
        f.Frame();
        f.Run(0.5);
        // The spin already runs in the set-up frame, so with the 30 frames of Run it has had 31:
        // 100 * 31 / 60 is about 51.7 degrees. It stands to the right of the placed turn to act
        // about the object's own axes; in the other order it would turn about the world's.
        const fx::Quat expected = placed * fx::Euler(c.degreesPerSecond * (31.0f / 60.0f));
        // Rotated axes are compared because a quaternion and its negative are the same rotation
        // yet differ number by number.
        for (fx::Vec3 axis : {fx::Vec3(1, 0, 0), fx::Vec3(0, 1, 0), fx::Vec3(0, 0, 1)}) {
            const fx::Vec3 got = o.rotation() * axis, want = expected * axis;
            EXPECT_NEAR(fx::Distance(got, want), 0.0f, 1e-3f) << c.name;
        }
    }
}

TEST(Wheel, FirstTravelsToTheLeftEndWhereverItIsPlaced) {
    // Starts right of centre, beyond the left end and in the middle. The first leg takes 2 s
    // whatever its length: from 1 the wheel is at (1 - 1.8) / 2 = -0.4 after a second, and from -3
    // it moves right, through -2.4. Later sweeps cover the full 3.6 in the same 2 s.
    for (float startX : {1.0f, -3.0f, 0.0f}) {
        ObstacleFixture f;
        auto& w = f.Put<WheelController>(fx::Vec3(startX, 0.5f, 20));
        f.Frame(); // set-up; the slide moves from the next frame
        f.Run(1.0);
        EXPECT_NEAR(w.go().position().x, (startX - 1.8f) / 2, 0.05f) << startX;
        f.Run(1.0);
        EXPECT_NEAR(w.go().position().x, -1.8f, 1e-3f) << startX;
        f.Run(2.0);
        EXPECT_NEAR(w.go().position().x, 1.8f, 1e-3f) << startX;
        f.Run(2.0);
        EXPECT_NEAR(w.go().position().x, -1.8f, 1e-3f) << startX;
        EXPECT_NEAR(w.go().position().z, 20, 1e-4f);
    }
}

TEST(Axe, SwingsBothWaysFromItsStartingSide) {
    struct Case {
        bool leftStart;
        // The angle about z in degrees after each whole second. The two starting sides mirror each
        // other, and the axe needs 2 s from one end to the other.
        float at1, at2, at3, at4, at5;
    };
    for (const Case& c : {Case{true, 45, 0, -45, 0, 45}, Case{false, -45, 0, 45, 0, -45}}) {
        ObstacleFixture f;
        auto& a = f.Put<BaltaController>(fx::Vec3(0, 3, 20));
        // Set before the first frame, so that set-up sees the chosen side.
        a.leftStart = c.leftStart;
        f.Frame();
        auto z = [&] {
            // Folds the angle into -180 to 180, so a swing read as 315 becomes -45.
            float e = a.go().eulerAngles().z;
            return e > 180 ? e - 360 : e;
        };
        const float want[] = {c.at1, c.at2, c.at3, c.at4, c.at5};
        for (float w : want) {
            f.Run(1.0);
            EXPECT_NEAR(z(), w, 0.5f) << c.leftStart;
        }
        EXPECT_NEAR(a.go().eulerAngles().x, 0, 1e-3f);
    }
}

TEST(Sizer, GrowsForTwoSecondsAndShrinksInOne) {
    ObstacleFixture f;
    auto& s = f.Put<SizerController>(fx::Vec3(0, 0.5f, 20));
    s.go().setLocalScale(fx::Vec3(1, 0.5f, 0.5f));
    f.Frame();
    // The width goes from 1 to 3.5, so half the growth, 2.25, is reached after one of its two
    // seconds. The five seconds run here cover a growth, a shrink and a second growth, while the
    // height keeps its placed 0.5.
    f.Run(1.0);
    EXPECT_NEAR(s.go().localScale().x, 2.25f, 0.05f);
    f.Run(1.0);
    EXPECT_NEAR(s.go().localScale().x, 3.5f, 1e-3f);
    f.Run(1.0);
    EXPECT_NEAR(s.go().localScale().x, 1.0f, 1e-3f);
    f.Run(2.0);
    EXPECT_NEAR(s.go().localScale().x, 3.5f, 1e-3f);
    EXPECT_EQ(s.go().localScale().y, 0.5f);
}

TEST(PingPong, BouncesAndSlidesBackAndForth) {
    ObstacleFixture f;
    auto& p = f.Put<PingPongController>(fx::Vec3(-2, 1, 20));
    f.Frame();
    // Two motions overlap: y rises from 1 to 4 in 0.5 s and falls back in the next 0.5 s, while x
    // takes a full second from -2 to 2. The middle of the rise is 2.5, so being above it at 0.25 s
    // rules out a constant speed.
    f.Run(0.25);
    EXPECT_GT(p.go().position().y, 1 + 3 * 0.5f) << "easing out: more than half way after half the time";
    f.Run(0.25);
    EXPECT_NEAR(p.go().position().y, 4, 1e-3f);
    EXPECT_NEAR(p.go().position().x, 0, 0.1f);
    f.Run(0.5);
    EXPECT_NEAR(p.go().position().y, 1, 1e-3f);
    EXPECT_NEAR(p.go().position().x, 2, 1e-3f);
    f.Run(1.0);
    EXPECT_NEAR(p.go().position().x, -2, 1e-3f);
}

TEST(Spring, PushesSidewaysForAQuarterSecondWhilePushingIsSet) {
    for (bool left : {true, false}) {
        ObstacleFixture f;
        auto* body = f.character->Get<fx::Rigidbody>();
        body->isKinematic = false; // a moving body the push can act on
        auto& s = f.Put<SpringController>(kAway);
        s.left = left;
        f.Frame();
        const float x0 = f.Pos().x;
        s.OnTriggerEnter(*f.character);
        EXPECT_TRUE(f.ch->pushing);
        int pushingFrames = 0;
        float lastX = x0;
        // Capped at 30 frames, twice the expected 15 (0.25 s at 60 a second), so a push that never
        // ended would fail the count below and not hang the test.
        for (int i = 0; i < 30; ++i) {
            f.Frame();
            if (!f.ch->pushing) break;
            ++pushingFrames;
            const float x = f.Pos().x; // frames without a physics step leave it where it was
            // The difference is flipped for a push to the right, so one comparison covers both
            // sides: x may stand still or move with the push, never against it.
            EXPECT_LE(left ? x - lastX : lastX - x, 0) << "frame " << i << " left " << left;
            lastX = x;
        }
        EXPECT_NEAR(pushingFrames, 15, 1) << left;
        EXPECT_FALSE(s.forceing);
        EXPECT_LT(left ? lastX - x0 : x0 - lastX, -1) << left;
        // Released: the last frame's push lands at the next step; then no push any more.
        f.Frame();
        const float vx = body->velocity().x;
        EXPECT_LT(left ? vx : -vx, 0);
        f.Run(0.2);
        // The released body keeps its speed; a push still acting over these 12 frames would add to
        // it and leave the 5 percent band.
        EXPECT_NEAR(body->velocity().x, vx, std::abs(vx) * 0.05f + 1e-3f);
        // The spring pushes once only.
        s.OnTriggerEnter(*f.character);
        EXPECT_FALSE(f.ch->pushing);
        EXPECT_EQ(f.ch->bombCount, 9);
    }
}

} // namespace
