// The dump's own members come from what the game registers: a behaviour bound to an object's
// name, a behaviour on any object, and animators by name or tag; nothing else gets a member.
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/host/StateDump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// A bool named like a transform member: the dump must keep it apart from the object's scale.
class DumpMain : public fx::BehaviourT<DumpMain> {
  public:
    FX_BEHAVIOUR(DumpMain);
    template <class V> void Reflect(V& v) {
        v("level", level);
        v("scale", scale);
    }
    int level = 0;
    bool scale = true;
};

class DumpFollower : public fx::BehaviourT<DumpFollower> {
  public:
    FX_BEHAVIOUR(DumpFollower);
    template <class V> void Reflect(V& v) { v("lag", lag); }
    float lag = 0;
};

class DumpUnlisted : public fx::BehaviourT<DumpUnlisted> {
  public:
    FX_BEHAVIOUR(DumpUnlisted);
    template <class V> void Reflect(V& v) { v("n", n); }
    int n = 0;
};

class StateDumpTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fx::Registry& r = fx::Registry::Get();
        r.RegisterTag("dumpTag");
        r.RegisterDumpSection({"DumpMain", "dumpMain", true});
        r.RegisterDumpSection({"DumpFollower", "", false});
        r.RegisterDumpAnimators({"dumpHero", ""});
        r.RegisterDumpAnimators({"", "dumpTag"});
    }
    json Dump() { return json::parse(fx::DumpState(scene)); }
    fx::Scene scene;
};

TEST_F(StateDumpTest, ABehaviourBoundToANameIsTheFirstObjectOfThatName) {
    fx::GameObject* first = scene.CreateObject("dumpMain");
    first->setPosition(fx::Vec3(1, 2, 3));
    first->setLocalScale(fx::Vec3(2, 2, 2));
    first->AddBehaviour<DumpMain>().level = 4;
    fx::GameObject* second = scene.CreateObject("dumpMain");
    second->AddBehaviour<DumpMain>().level = 9;
    // The same behaviour on an object of another name is not the one the game finds.
    scene.CreateObject("elsewhere")->AddBehaviour<DumpMain>().level = 7;
    scene.Frame(1.0 / 60);

    const json d = Dump();
    ASSERT_TRUE(d.contains("DumpMain")) << d.dump();
    const json& m = d["DumpMain"];
    EXPECT_EQ(m["level"], 4);
    EXPECT_EQ(m["position"], json::array({1, 2, 3}));
    EXPECT_EQ(m["rotation"], json::array({0, 0, 0}));
    EXPECT_EQ(m["scale"], json::array({2, 2, 2})); // the transform's scale takes the member...
    EXPECT_EQ(m["fields"]["scale"], true);         // ...and the field keeps its value under "fields"
    EXPECT_EQ(m["fields"]["level"], 4);
}

TEST_F(StateDumpTest, ABehaviourOnAnyObjectIsTheLastOneFoundWithoutScaleOrFields) {
    scene.CreateObject("a")->AddBehaviour<DumpFollower>().lag = 0.5f;
    fx::GameObject* b = scene.CreateObject("b");
    b->setPosition(fx::Vec3(0, 5, 0));
    b->AddBehaviour<DumpFollower>().lag = 0.25f;
    scene.Frame(1.0 / 60);

    const json d = Dump();
    ASSERT_TRUE(d.contains("DumpFollower")) << d.dump();
    const json& f = d["DumpFollower"];
    EXPECT_EQ(f["lag"], 0.25);
    EXPECT_EQ(f["position"], json::array({0, 5, 0}));
    EXPECT_FALSE(f.contains("scale"));
    EXPECT_FALSE(f.contains("fields"));
}

TEST_F(StateDumpTest, OnlyRegisteredSectionsGetAMember) {
    scene.CreateObject("dumpUnlisted")->AddBehaviour<DumpUnlisted>();
    scene.Frame(1.0 / 60);
    const json d = Dump();
    EXPECT_FALSE(d.contains("DumpUnlisted"));
    // Registered, but absent from the scene: no member either.
    EXPECT_FALSE(d.contains("DumpMain"));
    EXPECT_FALSE(d.contains("DumpFollower"));
}

TEST_F(StateDumpTest, AnimatorsByNameOrByTagOnly) {
    struct Case {
        const char* name;
        const char* tag;
        bool shown;
    };
    const Case cases[] = {
        {"dumpHero", "Untagged", true}, // by name
        {"other", "dumpTag", true},     // by tag
        {"dumpTag", "Untagged", false}, // a registered tag is no name
        {"plain", "Untagged", false},
    };
    for (const Case& c : cases) {
        fx::GameObject* o = scene.CreateObject(c.name);
        o->setTag(c.tag);
        o->Add<fx::Animator>().SetBool(std::string(c.name) + "Flag", true);
    }
    scene.Frame(1.0 / 60);

    const json anims = Dump()["animator"];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(anims.contains(c.name), c.shown) << anims.dump();
        if (c.shown) {
            EXPECT_EQ(anims[c.name][std::string(c.name) + "Flag"], true);
        }
    }
}

} // namespace
