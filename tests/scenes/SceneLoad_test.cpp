// Loading a scene by its build index: the old scene's objects are destroyed at the end of the
// frame with everything they started, the new scene's objects wake then and start in the next frame.
#include "game/GameModule.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/host/Host.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string>* gCalls = nullptr;

// Records its lifecycle with the frame number; starts a sequence, a tween and a delayed call that
// must not outlive its scene.
class SceneProbe : public fx::BehaviourT<SceneProbe> {
  public:
    FX_BEHAVIOUR(SceneProbe);
    template <class V> void Reflect(V&) {}
    void Rec(const std::string& what) {
        if (gCalls) gCalls->push_back(std::to_string(scene().frameCount()) + " " + go().name() + "." + what);
    }
    void Awake() override { Rec("Awake"); }
    void Start() override {
        Rec("Start");
        StartCoroutine(Late());
        fx::TweenSpec t;
        t.target = go().handle();
        t.property = fx::TweenProperty::LocalScale;
        t.to = fx::Vec3(5);
        t.duration = 10;
        t.onComplete = [this] { Rec("TweenDone"); };
        scene().StartTween(t);
        const std::string name = go().name();
        scene().DelayedCall(5, [name] {
            if (gCalls) gCalls->push_back(name + ".Delayed");
        });
    }
    void Update() override {
        if (!updated_) Rec("Update");
        updated_ = true;
    }
    void OnDestroy() override { Rec("OnDestroy"); }

  private:
    fx::Co Late() {
        co_await fx::WaitSeconds(5);
        Rec("SeqResumed");
    }
    bool updated_ = false;
};

fs::path WriteContent(const std::string& loader) {
    fs::path dir = fxtest::ScratchDir("scenes_" + loader);
    fs::remove_all(dir);
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "scene" / "0");
    fs::create_directories(dir / "scene" / "1");
    std::ofstream(dir / "templates" / "t.json") << R"({"templates": []})";
    std::ofstream(dir / "scene" / "0" / "00.json")
        << R"({"objects": [{"name": "old", "behaviours": {"SceneProbe": {}}, "children": [{"name": "oldKid", "behaviours": {"SceneProbe": {}}}]},
                           {"name": "loader", "behaviours": {")"
        << loader << R"(": {}}}]})";
    std::ofstream(dir / "scene" / "1" / "00.json")
        << R"({"objects": [{"name": "new", "behaviours": {"SceneProbe": {}}}]})";
    return dir;
}

struct LoaderCase {
    std::string loader;
    std::uint64_t switchFrame; // the frame at whose end the game scene replaces the loader scene
};

class SceneLoad : public ::testing::TestWithParam<LoaderCase> {
  protected:
    void SetUp() override {
        game::RegisterGame();
        fx::Registry::Get().RegisterBehaviour<SceneProbe>();
        gCalls = &calls;
    }
    void TearDown() override { gCalls = nullptr; }
    std::vector<std::string> calls;
};

TEST_P(SceneLoad, ReplacesTheSceneAtTheEndOfTheFrame) {
    const LoaderCase c = GetParam();
    fx::Host host;
    fx::HostOptions o;
    o.contentDir = WriteContent(c.loader).string();
    std::string err;
    ASSERT_TRUE(host.Start(o, err)) << err;
    fx::Scene& s = host.scene();
    EXPECT_EQ(s.sceneIndex(), 0);
    fx::Obj old = s.Find("old")->handle();
    for (int f = 0; f < 20; ++f) {
        s.input().BeginFrame();
        host.Frame(1.0 / 60);
    }
    const std::string sw = std::to_string(c.switchFrame);
    const std::string next = std::to_string(c.switchFrame + 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"0 old.Awake", "0 oldKid.Awake", "1 old.Start", "1 oldKid.Start",
                                               "1 old.Update", "1 oldKid.Update", sw + " old.OnDestroy",
                                               sw + " oldKid.OnDestroy", sw + " new.Awake", next + " new.Start",
                                               next + " new.Update"}));
    EXPECT_EQ(s.sceneIndex(), 1);
    EXPECT_FALSE(old) << "handles to the old scene's objects test empty";
    EXPECT_EQ(s.Find("loader"), nullptr);
    ASSERT_NE(s.Find("new"), nullptr);
    // Only the new scene's own sequence and tween are left.
    EXPECT_EQ(s.liveSequences(), 1u);
    EXPECT_EQ(s.liveTweens(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Loaders, SceneLoad,
                         ::testing::Values(LoaderCase{"LoadScene", 1},   // at once, in the frame it starts
                                           LoaderCase{"MainMenu", 7}),   // 0.1 s after its first frame
                         [](const auto& info) { return info.param.loader; });

TEST(SceneFlow, TheGameBootsTheLoaderSceneWhichOpensTheGameScene) {
    game::RegisterGame();
    fx::Host host;
    fx::HostOptions o;
    o.contentDir = std::string(FENDRIX_SOURCE_DIR) + "/content";
    o.registerGame = game::RegisterGame;
    std::string err;
    ASSERT_TRUE(host.Start(o, err)) << err;
    fx::Scene& s = host.scene();
    ASSERT_NE(s.Find("MainMenu"), nullptr);
    EXPECT_EQ(s.Find("GameSetup"), nullptr);
    int frames = 0;
    while (s.sceneIndex() == 0 && frames < 60) {
        s.input().BeginFrame();
        host.Frame(1.0 / 60);
        ++frames;
    }
    EXPECT_EQ(frames, 7); // the 0.1 s wait begins in the first frame
    EXPECT_EQ(s.Find("MainMenu"), nullptr);
    ASSERT_NE(s.Find("GameSetup"), nullptr);
    ASSERT_NE(s.Find("Character"), nullptr);
    // The game scene plays on: the first level is built in its first frames.
    s.input().BeginFrame();
    host.Frame(1.0 / 60);
    EXPECT_FALSE(s.FindGameObjectsWithTag("Map").empty());
}

} // namespace
