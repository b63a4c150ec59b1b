#include "platform/core/Behaviour.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fx;

class Runner : public BehaviourT<Runner> {
  public:
    FX_BEHAVIOUR(Runner);
    template <class V> void Reflect(V&) {}
    int resumedFrame = -1;
    int steps = 0;
    Co WaitThenMark(float s) {
        co_await WaitSeconds(s);
        resumedFrame = static_cast<int>(scene().frameCount());
    }
    Co Nested() {
        ++steps;
        co_await WaitThenMark(0.05f);
        ++steps;
    }
    Co UntilFlag(bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        resumedFrame = static_cast<int>(scene().frameCount());
    }
};

struct WaitCase {
    float timeScale;
    float seconds;
    int startFrame;   // the frame in whose Update-time the sequence starts (0: before any frame)
    int resumeFrame;  // -1: never within 400 frames
};

class SequenceWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(SequenceWaitTest, ResumesOnFirstFrameAtOrPastTheWait) {
    const WaitCase c = GetParam();
    Scene scene;
    Runner& r = scene.CreateObject("r")->AddBehaviour<Runner>();
    scene.timeScale = c.timeScale;
    for (int f = 1; f <= c.startFrame; ++f) scene.Frame(1.0 / 60);
    r.StartCoroutine(r.WaitThenMark(c.seconds));
    for (int f = 0; f < 400 && r.resumedFrame < 0; ++f) scene.Frame(1.0 / 60);
    EXPECT_EQ(r.resumedFrame, c.resumeFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, SequenceWaitTest,
    ::testing::Values(WaitCase{1.0f, 0.1f, 0, 6},     // 6 frames of 1/60 s reach 0.1 s exactly
                      WaitCase{1.0f, 0.1f, 10, 16},   // counted from the frame it started in
                      WaitCase{1.0f, 0.0f, 3, 4},     // a zero wait still yields one frame
                      WaitCase{0.25f, 0.1f, 0, 24},   // four times as many frames at a quarter speed
                      WaitCase{0.0f, 0.1f, 0, -1}));  // stopped time never resumes

TEST(Sequence, RunsAtOnceUpToItsFirstWaitAndNestsChildren) {
    Scene scene;
    Runner& r = scene.CreateObject("r")->AddBehaviour<Runner>();
    r.StartCoroutine(r.Nested());
    EXPECT_EQ(r.steps, 1);
    for (int f = 0; f < 3; ++f) scene.Frame(1.0 / 60);
    EXPECT_EQ(r.steps, 2); // the child waited 0.05 s (3 frames), then the outer one went on
    EXPECT_EQ(r.resumedFrame, 3);
}

TEST(Sequence, EndsWithItsObject) {
    Scene scene;
    GameObject* o = scene.CreateObject("r");
    Runner& r = o->AddBehaviour<Runner>();
    bool flag = false;
    r.StartCoroutine(r.UntilFlag(&flag));
    EXPECT_EQ(scene.liveSequences(), 1u);
    scene.Destroy(o);
    scene.Frame(1.0 / 60);
    EXPECT_EQ(scene.liveSequences(), 0u);
    flag = true;
    scene.Frame(1.0 / 60); // would touch a freed behaviour if the sequence had survived
}

TEST(Sequence, WaitUntilChecksEveryFrame) {
    Scene scene;
    Runner& r = scene.CreateObject("r")->AddBehaviour<Runner>();
    bool flag = false;
    r.StartCoroutine(r.UntilFlag(&flag));
    for (int f = 0; f < 5; ++f) scene.Frame(1.0 / 60);
    EXPECT_EQ(r.resumedFrame, -1);
    flag = true;
    scene.Frame(1.0 / 60);
    EXPECT_EQ(r.resumedFrame, 6);
}

TEST(Ease, EndpointsAndMidpoints) {
    struct Mid {
        Ease e;
        float at05;
    };
    const Mid mids[] = {{Ease::Linear, 0.5f},   {Ease::OutCubic, 0.875f}, {Ease::InCubic, 0.125f},
                        {Ease::InQuad, 0.25f},  {Ease::OutQuad, 0.75f},   {Ease::InOutCubic, 0.5f},
                        {Ease::InBounce, 0.234375f}, {Ease::OutBounce, 0.765625f}, {Ease::InOutSine, 0.5f}};
    for (const Mid& m : mids) {
        SCOPED_TRACE(EaseName(m.e));
        EXPECT_FLOAT_EQ(Evaluate(m.e, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(m.e, 1.0f), 1.0f);
        EXPECT_NEAR(Evaluate(m.e, 0.5f), m.at05, 1e-5f);
    }
    for (int i = 0; i <= int(Ease::InOutBounce); ++i) {
        Ease e = Ease(i), back;
        EXPECT_TRUE(ParseEase(EaseName(e), back));
        EXPECT_EQ(back, e);
        EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f);
    }
}

TEST(Tween, MovesFromCurrentValueOnScaledTimeAndCompletesOnce) {
    Scene scene;
    GameObject* o = scene.CreateObject("o");
    o->setPosition(Vec3(0, 0, 10));
    int done = 0;
    scene.StartTween(TweenSpec{o->handle(), TweenProperty::PositionAxis, 0, Vec3(6, 0, 0), 0.5f, Ease::Linear, false,
                               [&] { ++done; }});
    scene.timeScale = 0.5f;
    for (int f = 0; f < 30; ++f) scene.Frame(1.0 / 60); // 30 frames of 1/120 s scaled = half way
    EXPECT_NEAR(o->position().x, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(o->position().z, 10.0f); // one axis only
    for (int f = 0; f < 40; ++f) scene.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(o->position().x, 6.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(scene.liveTweens(), 0u);
}

TEST(Tween, YoyoLoopsForeverAndKillStopsIt) {
    Scene scene;
    GameObject* o = scene.CreateObject("o");
    scene.StartTween(TweenSpec{o->handle(), TweenProperty::LocalScale, 0, Vec3(2), 0.4f, Ease::Linear, true, nullptr});
    float s[3];
    // Scale at 0.4 s (top), 0.8 s (back at start), 1.0 s (half way up again).
    for (int f = 0; f < 24; ++f) scene.Frame(1.0 / 60);
    s[0] = o->localScale().x;
    for (int f = 0; f < 24; ++f) scene.Frame(1.0 / 60);
    s[1] = o->localScale().x;
    for (int f = 0; f < 12; ++f) scene.Frame(1.0 / 60);
    s[2] = o->localScale().x;
    EXPECT_NEAR(s[0], 2.0f, 1e-4f);
    EXPECT_NEAR(s[1], 1.0f, 1e-4f);
    EXPECT_NEAR(s[2], 1.5f, 1e-4f);
    scene.KillTweens(o);
    for (int f = 0; f < 12; ++f) scene.Frame(1.0 / 60);
    EXPECT_NEAR(o->localScale().x, 1.5f, 1e-4f);
    EXPECT_EQ(scene.liveTweens(), 0u);
}

TEST(Tween, RotatesTheShorterWay) {
    Scene scene;
    GameObject* o = scene.CreateObject("o");
    o->setEulerAngles(Vec3(0, 0, 350));
    scene.StartTween(TweenSpec{o->handle(), TweenProperty::Rotation, 0, Vec3(0, 0, 10), 1.0f, Ease::Linear, false, {}});
    for (int f = 0; f < 30; ++f) scene.Frame(1.0 / 60);
    // Half way from 350 to 10 through 0, not back through 180.
    Vec3 e = o->eulerAngles();
    EXPECT_NEAR(std::fmod(e.z + 360.0f, 360.0f), 0.0f, 0.05f);
}

TEST(Random, SameSeedSameSequenceAndRanges) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(0, 3);
        EXPECT_EQ(x, b.Range(0, 3));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 3);
        if (x != c.Range(0, 3)) differs = true;
        float f = a.Range(1.0f, 1.5f);
        EXPECT_EQ(f, b.Range(1.0f, 1.5f));
        c.Range(1.0f, 1.5f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 1.5f);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Range(5, 5), 5); // an empty range answers its lower end
}

TEST(Math, EulerRoundTripAndLookRotation) {
    const Vec3 cases[] = {{30, 0, 0}, {0, 90, 0}, {10, 20, 30}, {300, 45, 200}};
    for (Vec3 e : cases) {
        Quat q = Euler(e);
        Quat back = Euler(EulerAngles(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f);
    }
    // Positive yaw turns forward towards +x (clockwise seen from above, looking down -y... along +y).
    Vec3 f = Euler(0, 90, 0) * kForward;
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    // Positive pitch about x tips forward down (the camera's 30 degrees look down).
    Vec3 d = Euler(30, 0, 0) * kForward;
    EXPECT_LT(d.y, 0.0f);
    Quat l = LookRotation(Vec3(1, 0, 1));
    Vec3 lf = l * kForward;
    EXPECT_NEAR(lf.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR((l * kUp).y, 1.0f, 1e-5f);
}

} // namespace
