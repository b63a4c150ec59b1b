#include "platform/core/Behaviour.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/UIElement.h"

#include <gtest/gtest.h>

namespace {

using namespace fx;

class Leader : public BehaviourT<Leader> {
  public:
    FX_BEHAVIOUR(TestLeader);
    template <class V> void Reflect(V& v) {
        v("speed", speed);
        v("splash", splash);
        v("members", members);
        v("buddy", buddy);
        v("mat", mat);
        v("ease", ease);
        v("points", points);
    }
    float speed = 1.5f;
    Obj splash;
    std::vector<Obj> members;
    Ref<Leader> buddy;
    Material* mat = nullptr;
    Ease ease = Ease::Linear;
    std::vector<Vec3> points;
    int awakeCount = 0;
    bool sawSpeedAtAwake = false;
    void Awake() override {
        ++awakeCount;
        sawSpeedAtAwake = speed == 9.0f;
    }
    void Clicked(const std::string& arg) { lastClick = arg; }
    std::string lastClick;
};

class ContentLoaderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Registry::Get().RegisterBehaviour<Leader>();
        Registry::Get().RegisterTag("Enemy");
        Registry::Get().RegisterMethod("TestLeader.Clicked",
                                       [](Behaviour& b, const std::string& a) { static_cast<Leader&>(b).Clicked(a); });
    }
    Scene scene;
};

TEST_F(ContentLoaderTest, BuildsTemplatesNestedCopiesAndSceneWithReferences) {
    ContentLoader l(scene);
    l.AddDocument(R"({
      "materials": {"red": {"colors": {"_Color": [255, 0, 0]}}},
      "templates": [
        {"name": "splash", "mesh": {"kind": "sphere", "material": "red"}},
        {"name": "enemy", "tag": "Enemy", "children": [{"name": "body"}],
         "behaviours": {"TestLeader": {"speed": 2, "splash": "template:splash", "members": [".", "./body"],
                                      "ease": "OutCubic", "points": [[0,0,0],[0,4,1]]}}},
        {"name": "group", "children": [
           {"instance": "template:enemy", "name": "leaderHolder", "position": [1, 0, 0],
            "behaviours": {"TestLeader": {"speed": 3}}},
           {"name": "area"}]}
      ]})",
                  "templates.json");
    l.AddDocument(R"({
      "sky": "red",
      "objects": [
        {"name": "World", "children": [{"instance": "template:group", "position": [0, 0, 20]}]},
        {"name": "Boss", "behaviours": {"TestLeader": {"speed": 9, "buddy": "/World/group/leaderHolder",
                                                   "mat": "red"}}},
        {"name": "Canvas", "ui": {"stretch": true}, "children": [
          {"name": "button", "ui": {"anchor": [0.5, 0.5], "size": [100, 50],
                                     "onClick": {"target": "@Boss", "method": "TestLeader.Clicked", "arg": "hi"}}}]}
      ]})",
                  "scene.json");
    ASSERT_TRUE(l.Finish()) << l.ErrorText();

    GameObject* holder = scene.Find("leaderHolder");
    ASSERT_NE(holder, nullptr);
    auto* lead = holder->GetBehaviour<Leader>();
    ASSERT_NE(lead, nullptr);
    EXPECT_FLOAT_EQ(lead->speed, 3.0f);                      // override of the nested copy
    EXPECT_EQ(lead->members[0].get(), holder);                // "." remapped into each copy
    EXPECT_EQ(lead->members[1].get(), holder->child(0));
    EXPECT_EQ(lead->splash.get(), scene.FindTemplate("splash"));
    EXPECT_EQ(lead->ease, Ease::OutCubic);
    EXPECT_EQ(lead->points.size(), 2u);
    EXPECT_EQ(holder->position(), Vec3(1, 0, 20));
    EXPECT_EQ(scene.FindGameObjectsWithTag("Enemy"), std::vector<GameObject*>{holder});
    // The template itself keeps its own values.
    EXPECT_FLOAT_EQ(scene.FindTemplate("enemy")->GetBehaviour<Leader>()->speed, 2.0f);

    auto* boss = scene.Find("Boss")->GetBehaviour<Leader>();
    EXPECT_EQ(boss->buddy.get(), lead);
    EXPECT_EQ(boss->mat, scene.FindMaterial("red"));
    EXPECT_EQ(scene.sky, scene.FindMaterial("red"));
    // Awake ran once, after the fields were set.
    EXPECT_EQ(boss->awakeCount, 1);
    EXPECT_TRUE(boss->sawSpeedAtAwake);

    // A tap on the button's centre calls the bound method with its argument.
    Vec4 r = ScreenRect(scene, *scene.Find("button"));
    EXPECT_FLOAT_EQ(r.z, 100.0f); // 540x960 screen: one canvas unit per pixel
    EXPECT_TRUE(Click(scene, Vec2(r.x + r.z / 2, r.y + r.w / 2)));
    EXPECT_EQ(boss->lastClick, "hi");
    EXPECT_FALSE(Click(scene, Vec2(5, 5)));
}

TEST_F(ContentLoaderTest, RefusesBrokenContentNamingFileAndObject) {
    struct Case {
        const char* json;
        const char* expect;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "a", "tag": "Nope"}]})", "unknown tag \"Nope\""},
        {R"({"objects": [{"name": "a", "behaviours": {"Nobody": {}}}]})", "unknown behaviour \"Nobody\""},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"sped": 1}}}]})", "unknown field TestLeader.sped"},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"splash": "template:gone"}}}]})",
         "no template \"gone\""},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"splash": "/x/y"}}}]})", "nothing at \"/x/y\""},
        {R"({"objects": [{"name": "a", "mesh": {"kind": "box", "material": "none"}}]})", "unknown material"},
        {R"({"objects": [{"name": "a", "position": [1, 2]}]})", "position must be"},
        {R"({"objects": [{"name": "a", "rigidbody": {"useGravty": false}}]})",
         "unknown member \"useGravty\" of rigidbody"},
        {R"({"objects": [ {"name": "a",, ]})", "not valid JSON"},
    };
    for (const Case& c : cases) {
        Scene s;
        ContentLoader l(s);
        l.AddDocument(c.json, "broken.json");
        EXPECT_FALSE(l.Finish()) << c.json;
        std::string text = l.ErrorText();
        EXPECT_NE(text.find(c.expect), std::string::npos) << text;
        EXPECT_NE(text.find("broken.json"), std::string::npos) << text;
    }
}

} // namespace
