/*
 * Gives JSON documents to a ContentLoader and checks either the objects that come out or the text
 * of the errors. Documents are collected with AddDocument, Finish builds them and tells whether
 * all went well, and only then are the scene and ErrorText examined. A behaviour, a tag and a
 * named method registered once for the suite give the content something to refer to. The tables of
 * faulty content use a new scene for each case, so that no case sees another's objects. The last
 * tests compare small with large files, and try a scene from a directory without keeping it.
 */
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/model/Materials.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/UIElement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace fx;

// Has fields of many kinds that content can set: a number, a reference to an object, a list of
// references, a reference to a behaviour, a material, an enum and a list of points. Content knows
// it as TestLeader, not by its class name.
class Leader : public BehaviourT<Leader> {
  public:
    FX_BEHAVIOUR(TestLeader);
    // The names given here are the keys content uses under "TestLeader". A key that is not among
    // them, such as "sped", is refused as an unknown field.
    template <class V> void Reflect(V& v) {
        v("speed", speed);
        v("splash", splash);
        v("members", members);
        v("buddy", buddy);
        v("mat", mat);
        v("ease", ease);
        v("points", points);
    }
    // The default differs from the 2, 3 and 9 that content sets, so a value that was never read
    // shows up in the checks.
    float speed = 1.5f;
    Obj splash;
    std::vector<Obj> members;
    Ref<Leader> buddy;
    Material* mat = nullptr;
    Ease ease = Ease::Linear;
    Vec3List points;
    int awakeCount = 0;
    bool sawSpeedAtAwake = false;
    void Awake() override {
        ++awakeCount;
        // True only for content that sets speed to 9, as Boss does. Had Awake run before the
        // fields were filled in, it would have seen 1.5 and left the flag false.
        sawSpeedAtAwake = speed == 9.0f;
    }
    void Clicked(const std::string& arg) { lastClick = arg; }
    std::string lastClick;
};

class ContentLoaderTest : public ::testing::Test {
  protected:
    // These registrations must come before any load: a tag, behaviour or method is named in
    // content by its text, and an unregistered tag or behaviour is an error.
    static void SetUpTestSuite() {
        Registry::Get().RegisterBehaviour<Leader>();
        Registry::Get().RegisterTag("Enemy");
        // The text is what "onClick" gives as its method. The cast is unchecked and rests on the
        // registry passing a TestLeader for this name.
        Registry::Get().RegisterMethod("TestLeader.Clicked", [](Behaviour& b, const std::string& a) {
            static_cast<Leader&>(b).Clicked(a);
        });
    }
    Scene scene;
};

// Two documents make one load: the scene in the second uses the material and the templates of the
// first. The copies are nested, since World holds a copy of group, which in turn holds a copy of
// enemy under the name leaderHolder.
TEST_F(ContentLoaderTest, BuildsTemplatesNestedCopiesAndSceneWithReferences) {
    ContentLoader l(scene);
    // Inside group the copy of enemy overrides speed alone (3 in place of 2). Its splash, members,
    // ease and points must come through from enemy unchanged.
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
    // References between the documents are settled by the end of Finish, so nothing in the scene
    // is looked at before it.
    ASSERT_TRUE(l.Finish()) << l.ErrorText();

    GameObject* holder = scene.Find("leaderHolder");
    ASSERT_NE(holder, nullptr);
    auto* lead = holder->GetBehaviour<Leader>();
    ASSERT_NE(lead, nullptr);
    EXPECT_FLOAT_EQ(lead->speed, 3.0f);        // override of the nested copy
    EXPECT_EQ(lead->members[0].get(), holder); // "." remapped into each copy
    EXPECT_EQ(lead->members[1].get(), holder->child(0));
    // A template lies outside the copied tree, so this reference is not remapped: the copy points
    // to the very template that enemy named.
    EXPECT_EQ(lead->splash.get(), scene.FindTemplate("splash"));
    EXPECT_EQ(lead->ease, Ease::OutCubic);
    EXPECT_EQ(lead->points.size(), 2u);
    // The offsets add up along the parents: group stands at (0, 0, 20) under World and
    // leaderHolder at (1, 0, 0) within group, which gives (1, 0, 20).
    EXPECT_EQ(holder->position(), Vec3(1, 0, 20));
    // The tag came along from the enemy template. The template has it too but is not found, so the
    // search gives the one copy in the scene.
    EXPECT_EQ(scene.FindGameObjectsWithTag("Enemy"), std::vector<GameObject*>{holder});
    // The template itself keeps its own values.
    EXPECT_FLOAT_EQ(scene.FindTemplate("enemy")->GetBehaviour<Leader>()->speed, 2.0f);

    auto* boss = scene.Find("Boss")->GetBehaviour<Leader>();
    // The path goes through "group" because a copy that is given no name takes its template's.
    EXPECT_EQ(boss->buddy.get(), lead);
    EXPECT_EQ(boss->mat, Materials(scene).FindMaterial("red"));
    EXPECT_EQ(scene.sky, Materials(scene).FindMaterial("red"));
    // Awake ran once, after the fields were set.
    EXPECT_EQ(boss->awakeCount, 1);
    EXPECT_TRUE(boss->sawSpeedAtAwake);

    // A tap on the button's centre calls the bound method with its argument.
    Vec4 r = ScreenRect(scene, *scene.Find("button"));
    EXPECT_FLOAT_EQ(r.z, 100.0f); // 540x960 screen: one canvas unit per pixel
    // The rectangle is x, y, width and height, so half of z and of w lead to the centre: 50 to the
    // side and 25 down from its corner.
    EXPECT_TRUE(Click(scene, Vec2(r.x + r.z / 2, r.y + r.w / 2)));
    EXPECT_EQ(boss->lastClick, "hi");
    // The stretched canvas covers this point but has no "onClick", so the click finds nothing to
    // call and says so.
    EXPECT_FALSE(Click(scene, Vec2(5, 5)));
}

// Pairs in content become separate fields here: "scale" [0.4, 1.8] gives scaleFrom and scaleTo,
// and "fog" [40, 120] gives fogStart and fogEnd.
TEST_F(ContentLoaderTest, ReadsEffectPlaybackShadowsLooksAndTheCameraView) {
    Scene s;
    ContentLoader l(s);
    l.AddDocument(R"({"materials": {"floor": {"cutByHoles": true}, "gap": {"shader": "hole"}},
      "objects": [
        {"name": "burst", "mesh": {"kind": "ring", "shadow": 1.5,
                                   "play": {"time": 0.6, "delay": 0.1, "hold": 0.2, "scale": [0.4, 1.8], "alpha": [1, 0]}}},
        {"name": "still", "mesh": {"kind": "box"}},
        {"name": "tower", "mesh": {"kind": "box", "look": "tower"}},
        {"name": "eye", "camera": {"fov": 50, "focus": "Runner", "pullBack": 3, "lensShift": 0.06, "fog": [40, 120]}}
    ]})",
                  "view.json");
    ASSERT_TRUE(l.Finish()) << l.ErrorText();
    const MeshRenderer* burst = s.Find("burst")->Get<MeshRenderer>();
    EXPECT_EQ(burst->mesh, MeshKind::Ring);
    EXPECT_FLOAT_EQ(burst->shadow, 1.5f);
    EXPECT_TRUE(burst->play.active());
    EXPECT_FLOAT_EQ(burst->play.delay, 0.1f);
    EXPECT_FLOAT_EQ(burst->play.hold, 0.2f);
    EXPECT_FLOAT_EQ(burst->play.scaleFrom, 0.4f);
    EXPECT_FLOAT_EQ(burst->play.scaleTo, 1.8f);
    EXPECT_FLOAT_EQ(burst->play.alphaTo, 0.0f);
    // A mesh without "play" must not count as playing; otherwise each plain mesh would be treated
    // as an effect.
    EXPECT_FALSE(s.Find("still")->Get<MeshRenderer>()->play.active());
    EXPECT_EQ(s.Find("still")->Get<MeshRenderer>()->look, MeshLook::Plain);
    EXPECT_EQ(s.Find("tower")->Get<MeshRenderer>()->look, MeshLook::Tower);
    // The two members are independent. The floor sets cutByHoles alone and keeps the default
    // shader "lit", while the gap's shader "hole" does not turn cutByHoles on.
    EXPECT_TRUE(Materials(s).FindMaterial("floor")->cutByHoles);
    EXPECT_EQ(Materials(s).FindMaterial("floor")->shader, "lit");
    EXPECT_FALSE(Materials(s).FindMaterial("gap")->cutByHoles);
    EXPECT_EQ(Materials(s).FindMaterial("gap")->shader, "hole");
    const Camera* eye = s.Find("eye")->Get<Camera>();
    EXPECT_FLOAT_EQ(eye->fieldOfView, 50.0f);
    EXPECT_EQ(eye->focus, "Runner");
    EXPECT_FLOAT_EQ(eye->pullBack, 3.0f);
    EXPECT_FLOAT_EQ(eye->lensShift, 0.06f);
    EXPECT_FLOAT_EQ(eye->fogStart, 40.0f);
    EXPECT_FLOAT_EQ(eye->fogEnd, 120.0f);
}

// Mesh parts: shapes drawn with their object, read into its renderer (no objects of their own),
// copied with a template's copy.
TEST_F(ContentLoaderTest, ReadsMeshPartsIntoTheRendererWithoutObjects) {
    Scene s;
    ContentLoader l(s);
    l.AddDocument(R"({"templates": [{"name": "face", "mesh": {"kind": "sphere", "parts": [
        {"kind": "box", "position": [0.2, 0.1, 0.45], "rotation": [0, 0, 20], "scale": [0.3, 0.05, 0.1],
         "color": [20, 30, 40], "unlit": true},
        {"position": [-0.2, 0.1, 0.45]}]}}],
      "objects": [{"name": "gate", "mesh": {"kind": "none", "parts": [{"kind": "cone"}]}}]})",
                  "parts.json");
    ASSERT_TRUE(l.Finish()) << l.ErrorText();
    // Counted after the load and before the copy, so the difference comes from Instantiate alone:
    // one object for the face and none for its two parts.
    const std::size_t objects = s.objectCount();
    GameObject* copy = s.Instantiate(s.FindTemplate("face"), nullptr);
    EXPECT_EQ(s.objectCount(), objects + 1); // the parts are not objects
    // Read from the copy and not from the template, which checks the reading and the copying of
    // the parts at once.
    const auto& parts = copy->Get<MeshRenderer>()->parts;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].mesh, MeshKind::Box);
    // Compared exactly, which works because the numbers in the JSON, once narrowed to float, equal
    // the same literals written with an f.
    EXPECT_EQ(parts[0].position, Vec3(0.2f, 0.1f, 0.45f));
    EXPECT_EQ(parts[0].rotation, Vec3(0, 0, 20));
    EXPECT_EQ(parts[0].scale, Vec3(0.3f, 0.05f, 0.1f));
    EXPECT_EQ(parts[0].color.g, 30);
    EXPECT_TRUE(parts[0].unlit);
    // Unsaid: a white lit sphere of the object's own size at its origin.
    EXPECT_EQ(parts[1].mesh, MeshKind::Sphere);
    EXPECT_EQ(parts[1].scale, Vec3(1));
    EXPECT_FALSE(parts[1].unlit);
    EXPECT_EQ(parts[1].color.r, 255);
    const MeshRenderer* gate = s.Find("gate")->Get<MeshRenderer>();
    // The kind "none" leaves the object without a shape of its own, yet its renderer exists and
    // keeps the parts.
    EXPECT_EQ(gate->mesh, MeshKind::None);
    ASSERT_EQ(gate->parts.size(), 1u);
    EXPECT_EQ(gate->parts[0].mesh, MeshKind::Cone);
}

// Each case holds one fault that must make Finish fail, with a message that contains the expected
// piece and the name of the file.
TEST_F(ContentLoaderTest, RefusesBrokenContentNamingFileAndObject) {
    struct Case {
        const char* json;
        const char* expect;
    };
    // Some cases are wrong only where they stand. The look "tower" is known but refused on a
    // sphere, "none" is a valid mesh kind but not a valid part, and [80, 20] has the right form
    // for fog but ends before it starts. Misspelt members such as "useGravty" are refused too,
    // since ignoring them would silently leave the default in place.
    const Case cases[] = {
        {R"({"objects": [{"name": "a", "tag": "Nope"}]})", "unknown tag \"Nope\""},
        {R"({"objects": [{"name": "a", "behaviours": {"Nobody": {}}}]})", "unknown behaviour \"Nobody\""},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"sped": 1}}}]})",
         "unknown field TestLeader.sped"},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"splash": "template:gone"}}}]})",
         "no template \"gone\""},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"splash": "/x/y"}}}]})",
         "nothing at \"/x/y\""},
        {R"({"objects": [{"name": "a", "mesh": {"kind": "box", "material": "none"}}]})", "unknown material"},
        {R"({"objects": [{"name": "a", "mesh": {"kind": "box", "look": "gothic"}}]})", "unknown mesh look \"gothic\""},
        {R"({"objects": [{"name": "a", "mesh": {"kind": "sphere", "look": "tower"}}]})",
         "mesh.\"look\" dresses a box only"},
        {R"({"objects": [{"name": "a", "position": [1, 2]}]})", "position must be"},
        {R"({"objects": [{"name": "a", "rigidbody": {"useGravty": false}}]})",
         "unknown member \"useGravty\" of rigidbody"},
        {R"({"objects": [ {"name": "a",, ]})", "not valid JSON"},
        {R"({"objects": [{"name": "a", "mesh": {"kind": "none", "play": {"time": 0.5, "fade": [1, 0]}}}]})",
         "unknown member \"fade\" of mesh.play"},
        {R"({"objects": [{"name": "a", "mesh": {"kind": "none", "play": {"scale": [0.5, 1]}}}]})",
         "mesh.play needs a time above 0"},
        {R"({"objects": [{"name": "a", "mesh": {"kind": "none", "play": {"time": 1, "alpha": [1]}}}]})",
         "mesh.play.alpha must be [from, to]"},
        {R"({"objects": [{"name": "a", "camera": {"fog": [80, 20]}}]})", "camera.fog must be [start, end]"},
        {R"({"objects": [{"name": "a", "mesh": {"parts": {"kind": "box"}}}]})", "mesh.\"parts\" must be an array"},
        {R"({"objects": [{"name": "a", "mesh": {"parts": [{"kind": "blob"}]}}]})", "unknown mesh part \"blob\""},
        {R"({"objects": [{"name": "a", "mesh": {"parts": [{"kind": "none"}]}}]})", "unknown mesh part \"none\""},
        {R"({"objects": [{"name": "a", "mesh": {"parts": [{"size": [1, 1, 1]}]}}]})",
         "unknown member \"size\" of a mesh part"},
        {R"({"objects": [{"name": "a", "mesh": {"parts": [{"scale": [1, 1]}]}}]})", "mesh.parts.scale must be [x, y, z]"},
        {R"({"objects": [{"name": "a", "mesh": {"parts": [3]}}]})", "each of mesh.\"parts\" must be an object"},
    };
    for (const Case& c : cases) {
        Scene s;
        ContentLoader l(s);
        l.AddDocument(c.json, "broken.json");
        EXPECT_FALSE(l.Finish()) << c.json;
        std::string text = l.ErrorText();
        EXPECT_NE(text.find(c.expect), std::string::npos) << text;
        // The name passed to AddDocument must appear in the message, as that is how an author
        // finds the file at fault.
        EXPECT_NE(text.find("broken.json"), std::string::npos) << text;
    }
}

// Each member read by the loader, given a value of the wrong type: refused with a message that
// names the file, the object and the member; never an exception out of the loader.
TEST_F(ContentLoaderTest, WrongTypedMembersAreRefusedNamingFileObjectAndMember) {
    struct Case {
        const char* json;
        const char* object; // path in the message ("" for the document itself)
        const char* expect;
    };
    // A few cases go beyond a plain wrong type. The object whose name is 5 is reported under the
    // name "object", as it has no usable one. The coordinate 1e300 is a valid JSON number but too
    // large for a float. An align of 1.5 is a number but not a whole one, and an intensity of null
    // is an error, not the same as leaving it out.
    const Case cases[] = {
        {R"({"objects": [{"name": 5}]})", "/object", "\"name\" must be a text"},
        {R"({"objects": [{"name": "a", "tag": 3}]})", "/a", "\"tag\" must be a text"},
        {R"({"objects": [{"name": "a", "active": "yes"}]})", "/a", "\"active\" must be true or false"},
        {R"({"objects": [{"name": "a", "scale": "big"}]})", "/a", "scale must be"},
        {R"({"objects": [{"name": "a", "position": [1, 2, 1e300]}]})", "/a", "position must be"},
        {R"({"objects": [{"name": "a", "mesh": {"kind": 4}}]})", "/a", "mesh.\"kind\" must be a text"},
        {R"({"objects": [{"name": "a", "mesh": {"material": ["red"]}}]})", "/a",
         "mesh.\"material\" must be a text"},
        {R"({"objects": [{"name": "a", "mesh": "box"}]})", "/a", "\"mesh\" must be an object"},
        {R"({"objects": [{"name": "a", "mesh": {"look": 3}}]})", "/a", "mesh.\"look\" must be a text"},
        {R"({"objects": [{"name": "a", "rigidbody": {"isKinematic": "yes"}}]})", "/a",
         "rigidbody.\"isKinematic\" must be true or false"},
        {R"({"objects": [{"name": "a", "rigidbody": {"mass": "heavy"}}]})", "/a",
         "rigidbody.\"mass\" must be a number"},
        {R"({"objects": [{"name": "a", "collider": {"shape": true}}]})", "/a",
         "collider.\"shape\" must be a text"},
        {R"({"objects": [{"name": "a", "collider": {"size": 3}}]})", "/a", "collider.size must be [x, y, z]"},
        {R"({"objects": [{"name": "a", "ui": {"stretch": 1}}]})", "/a",
         "ui.\"stretch\" must be true or false"},
        {R"({"objects": [{"name": "a", "ui": {"text": {"size": "huge"}}}]})", "/a",
         "ui.text.\"size\" must be a number"},
        {R"({"objects": [{"name": "a", "ui": {"text": {"align": 1.5}}}]})", "/a",
         "ui.text.\"align\" must be a whole number"},
        {R"({"objects": [{"name": "a", "ui": {"image": []}}]})", "/a", "ui.\"image\" must be an object"},
        {R"({"objects": [{"name": "a", "ui": {"onClick": {"target": ".", "method": 7}}}]})", "/a",
         "ui.onClick.\"method\" must be a text"},
        {R"({"objects": [{"name": "a", "animator": {"bools": [true]}}]})", "/a",
         "animator.\"bools\" must be an object"},
        {R"({"objects": [{"name": "a", "animator": {"floats": {"speed": "fast"}}}]})", "/a",
         "animator.floats.\"speed\" must be a number"},
        {R"({"objects": [{"name": "a", "animator": {"clips": [{"length": "long"}]}}]})", "/a",
         "animator.clips[].\"length\" must be a number"},
        {R"({"objects": [{"name": "a", "animator": {"motion": ["spin"]}}]})", "/a",
         "animator.\"motion\" must be an object"},
        {R"({"objects": [{"name": "a", "animator": {"motion": {"toss": 3}}}]})", "/a",
         "animator.motion.\"toss\" must be a text"},
        {R"({"objects": [{"name": "a", "animator": {"motion": {"legs": "leg"}}}]})", "/a",
         "animator.motion.\"legs\" must be an array"},
        {R"({"objects": [{"name": "a", "animator": {"motion": {"tossParts": ["hand", 2]}}}]})", "/a",
         "animator.motion.\"tossParts\" holds texts"},
        {R"({"objects": [{"name": "a", "animator": {"motion": {"swing": "run"}}}]})", "/a",
         "unknown member \"swing\" of animator.motion"},
        {R"({"objects": [{"name": "a", "audio": {"loop": "no"}}]})", "/a",
         "audio.\"loop\" must be true or false"},
        {R"({"objects": [{"name": "a", "light": {"intensity": null}}]})", "/a",
         "light.\"intensity\" must be a number"},
        {R"({"objects": [{"name": "a", "children": {"b": {}}}]})", "/a", "\"children\" must be an array"},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"speed": "fast"}}}]})", "/a",
         "TestLeader.speed: must be a number"},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"members": "@a"}}}]})", "/a",
         "TestLeader.members: must be an array"},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"splash": 3}}}]})", "/a",
         "TestLeader.splash: a reference is a text or null"},
        {R"({"objects": [{"name": "a", "behaviours": {"TestLeader": {"ease": 2}}}]})", "/a",
         "TestLeader.ease: must be a text"},
        {R"({"materials": ["red"]})", "", "\"materials\" must be an object"},
        {R"({"materials": {"red": 5}})", "material red", "a material is an object"},
        {R"({"materials": {"red": {"shader": 1}}})", "material red", "\"shader\" must be a text"},
        {R"({"materials": {"red": {"colors": [1, 2, 3]}}})", "material red", "\"colors\" must be an object"},
        {R"({"templates": {"a": {}}})", "", "\"templates\" must be an array"},
        {R"({"objects": "a"})", "", "\"objects\" must be an array"},
        {R"({"sky": 1})", "sky", "\"sky\" must be a text"},
        // Found by fuzzing: a template holding a copy of itself recursed until the stack ran out.
        {R"({"templates": [{"name": "t", "children": [{"instance": "template:t"}]}]})", "/t/t",
         "the template \"t\" nests itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Scene s;
        ContentLoader l(s);
        l.AddDocument(c.json, "typed.json");
        // Starts as true so that an exception, which would skip the assignment, also fails the
        // check after it.
        bool ok = true;
        EXPECT_NO_THROW(ok = l.Finish());
        EXPECT_FALSE(ok);
        // Builds the start that the message must have: a case for "/a" wants "typed.json: /a: ".
        // Faults of the document itself have an empty object, which leaves "typed.json: : ".
        const std::string want = std::string("typed.json: ") + c.object + ": ";
        const std::string text = l.ErrorText();
        EXPECT_NE(text.find(want), std::string::npos) << text;
        EXPECT_NE(text.find(c.expect), std::string::npos) << text;
        // A general message for an internal error must not stand beside or in place of the one
        // that names the member.
        EXPECT_EQ(text.find(ContentLoader::kInternalError), std::string::npos) << text;
    }
}

// A content file whose members are read through checked access loads exactly as before: the
// right types still set every value.
TEST_F(ContentLoaderTest, RightTypedMembersStillSetTheirValues) {
    ContentLoader l(scene);
    l.AddDocument(R"({"objects": [{"name": "a", "tag": "Enemy", "active": false, "scale": 2,
        "mesh": {"kind": "sphere"}, "ui": {"stretch": true, "text": {"text": "hi", "size": 12, "align": 2}}}]})",
                  "fine.json");
    ASSERT_TRUE(l.Finish()) << l.ErrorText();
    GameObject* a = nullptr;
    // The object is inactive by its own content, so it is picked by name from the list of all
    // objects.
    for (GameObject* o : scene.AllObjects())
        if (o->name() == "a") a = o;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag(), "Enemy");
    EXPECT_FALSE(a->activeSelf());
    // A single number for "scale" applies to all three axes.
    EXPECT_EQ(a->localScale(), Vec3(2));
    EXPECT_EQ(a->Get<MeshRenderer>()->mesh, MeshKind::Sphere);
    auto* e = a->Get<UIElement>();
    // Setting "stretch" is seen here through the upper anchor, which reaches (1, 1).
    EXPECT_EQ(e->anchorMax, Vec2(1));
    EXPECT_EQ(e->text.text, "hi");
    EXPECT_EQ(e->text.fontSize, 12);
    EXPECT_EQ(e->text.align, 2);
}

// The motion an animator draws comes with it into every copy; the part names match in any case.
TEST_F(ContentLoaderTest, AnAnimatorsMotionIsReadAndCopiedWithItsObject) {
    // The scene object gives no motion of its own, so what it has can only have come from the
    // template.
    ContentLoader l(scene);
    l.AddDocument(R"({"templates": [{"name": "walker", "animator": {"bools": {"go": false},
        "motion": {"stride": "go", "spin": "party", "slump": "sad", "tuck": "hop", "flinch": "ouch",
                   "toss": "swing", "tossParts": ["Hand", "egg"], "legs": ["LEG"]}}}],
        "objects": [{"instance": "template:walker"}]})",
                  "motion.json");
    ASSERT_TRUE(l.Finish()) << l.ErrorText();
    GameObject* copy = nullptr;
    // The instance has no name in the content and is found by that of its template.
    for (GameObject* o : scene.AllObjects())
        if (o->name() == "walker") copy = o;
    ASSERT_NE(copy, nullptr);
    // Template and copy go through the same checks, so a field that is read but not copied fails
    // on the second turn.
    for (GameObject* o : {scene.FindTemplate("walker"), copy}) {
        ASSERT_NE(o, nullptr);
        auto* a = o->Get<Animator>();
        ASSERT_NE(a, nullptr);
        const AnimMotion& m = a->motion;
        EXPECT_EQ(m.stride, "go");
        EXPECT_EQ(m.spin, "party");
        EXPECT_EQ(m.slump, "sad");
        EXPECT_EQ(m.tuck, "hop");
        EXPECT_EQ(m.flinch, "ouch");
        EXPECT_EQ(m.toss, "swing");
        // "Hand" and "LEG" are stored in lower case when read, which is what lets part names match
        // in any case. The order of the list is kept.
        EXPECT_EQ(m.tossParts, (std::vector<std::string>{"hand", "egg"}));
        EXPECT_EQ(m.legs, (std::vector<std::string>{"leg"}));
    }
}

// What a load made, as text: the errors in order, then each named template with its mesh's
// material and its children, then the scene's objects.
std::string Describe(Scene& s, const ContentLoader& l, const std::vector<std::string>& templates) {
    // Errors, templates and objects go into one text so that two loads can be compared with a
    // single equality, which also covers the order of the errors and of the objects. The "--" line
    // separates the errors from the rest.
    std::string out = l.ErrorText() + "--\n";
    for (const std::string& name : templates) {
        GameObject* t = s.FindTemplate(name);
        out += name + ":";
        // A template that was not built is written as "none" instead of being left out, so its
        // absence shows in the comparison.
        if (!t) {
            out += " none\n";
            continue;
        }
        // A renderer without a material is written as "none" too, so a material that was not found
        // is told apart from a missing renderer.
        if (auto* m = t->Get<MeshRenderer>()) out += " material " + (m->material ? m->material->name() : "none");
        // The number after each child is its own count of children, so a nested copy that lost its
        // contents shows: "early(1)" is a copy of early that still has its kid.
        for (GameObject* c : t->children()) out += " " + c->name() + "(" + std::to_string(c->childCount()) + ")";
        out += "\n";
    }
    for (GameObject* o : s.AllObjects()) out += o->name() + " ";
    return out;
}

// Several files with errors of every stage: a template that names a material of a later file, a
// file that is not JSON, one that is not an object, bad members in a template and an object.
std::vector<std::string> BrokenFiles(std::size_t padding) {
    // Makes a file larger without changing what it builds: the loader accepts a "comment" member
    // and reports nothing about it.
    const std::string pad = "\"comment\": \"" + std::string(padding, 'x') + "\", ";
    // The position in this list becomes the file's number. f0 uses the material that f4 defines,
    // f3 copies the template of f0, and f5 refers to the template of f3, so building depends on
    // what other files hold. f1 and f2 fail as whole files, while the faults in f3, f4 and f5
    // concern single objects.
    return {
        "{" + pad + R"("templates": [{"name": "early", "mesh": {"kind": "box", "material": "late"},
            "children": [{"name": "kid"}]}]})",
        R"({"objects": [ {"name": "a",, ]})" + std::string(padding, ' '), // the parser's column stays
        "[\"" + std::string(padding, 'x') + "\", 1]",
        "{" + pad + R"("templates": [{"name": "user", "children": [{"instance": "template:early"},
            {"name": "bad", "tag": "Nope"}]}]})",
        "{" + pad + R"("materials": {"late": {"colors": {"_Color": [1, 2, 3]}}},
            "templates": [{"name": "mid", "position": [1, 2]}]})",
        "{" + pad + R"("objects": [{"name": "o", "behaviours": {"TestLeader": {"splash": "template:user"}}},
            {"name": "p", "tag": "Nope"}]})",
    };
}

// Large files are parsed on helper threads while the objects of the first ones are built; small
// ones in turn on the calling thread. Both give the same objects, and the same errors in the same
// order (the parser's first, then the build's, each in file order).
TEST_F(ContentLoaderTest, FilesBuiltWhileOthersParseGiveWhatFilesBuiltInTurnGive) {
    // One template from each of the files that define any, in file order.
    const std::vector<std::string> names{"early", "user", "mid"};
    std::string described[2];
    for (int large = 0; large < 2; ++large) {
        Scene s;
        ContentLoader l(s);
        // The two paddings put the same content on either side of the size at which parsing moves
        // to helper threads: 10 characters stay small, 20000 make each of the six files large.
        const std::vector<std::string> files = BrokenFiles(large ? 20000 : 10);
        for (std::size_t i = 0; i < files.size(); ++i) l.AddDocument(files[i], "f" + std::to_string(i) + ".json");
        // Both loads must fail, since the same faults are in both sets of files.
        EXPECT_FALSE(l.Finish());
        described[large] = Describe(s, l, names);
    }
    // The whole texts are compared, so a difference in the order of errors, in a material or in an
    // object is enough to fail.
    EXPECT_EQ(described[1], described[0]);
    // Since both texts are equal, it is enough to look for the expected pieces in one of them.
    const std::string& d = described[0];
    // Equality alone would also hold for two loads that are wrong in the same way, so the results
    // are named here. A fault does not stop the rest: "bad" and "p" are built despite their
    // unknown tags, and early gets the material "late" from a file that comes after its own.
    for (const char* want : {"f1.json: : not valid JSON", "f2.json: : a content file is a JSON object",
                             "f3.json: /user/bad: unknown tag \"Nope\"", "f4.json: /mid: position must be",
                             "f5.json: /p: unknown tag \"Nope\"", "early: material late kid(0)",
                             "user: early(1) bad(0)", "o p"})
        EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
    // Both faults concern whole files, and f1 must be reported ahead of f2.
    EXPECT_LT(d.find("not valid JSON"), d.find("a content file is a JSON object")) << d;
}

// A later scene is built once at the start as a trial: its faults are found as its real load
// would find them, and nothing of it stays. The scene's objects, templates, materials, sky and ids
// are as they were, and its behaviours were never awoken.
TEST_F(ContentLoaderTest, ATrialOfASceneFindsItsFaultsAndLeavesNothingBehind) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const fs::path dir = fs::temp_directory_path() / ("fx_trial_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, so that no stale file is
    // loaded.
    fs::remove_all(dir);
    fs::create_directories(dir / "templates");
    // The loader takes a scene's files from the directory with its number; "templates" beside it
    // is shared by all scenes.
    fs::create_directories(dir / "scene" / "0");
    fs::create_directories(dir / "scene" / "1");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the loader reads it.
    std::ofstream(dir / "templates" / "t.json")
        << R"({"materials": {"paint": {"colors": {"_Color": [10, 20, 30]}}}, "templates": [{"name": "crate", "tag": "Enemy"}]})";
    std::ofstream(dir / "scene" / "0" / "a.json") << R"({"objects": [{"name": "boot", "behaviours": {"TestLeader": {}}}]})";
    // Each piece would leave its own trace if the trial were not undone: a changed paint, a new
    // material, another sky, a template, tagged objects, a physics body and a behaviour. The
    // checks after the trial look for them one by one.
    const std::string good = R"({"materials": {"paint": {"colors": {"_Color": [200, 0, 0]}}, "fresh": {}}, "sky": "fresh",
        "templates": [{"name": "sceneOnly"}],
        "objects": [{"name": "lead", "tag": "Enemy", "collider": {"shape": "box"}, "rigidbody": {"mass": 1},
                     "behaviours": {"TestLeader": {"speed": 9, "buddy": "@lead"}},
                     "children": [{"instance": "template:crate"}]}]})";
    std::ofstream(dir / "scene" / "1" / "b.json") << good;
    // With a physics world: the trial's body must never reach it (a step after would touch it).
    scene.SetPhysics(std::make_unique<PhysicsWorld>(scene));
    ContentLoader boot(scene);
    // Loads the templates and scene 0, which is the state the trial must give back.
    ASSERT_TRUE(boot.LoadDirectory(dir.string(), 0)) << boot.ErrorText();
    Material* paint = Materials(scene).FindMaterial("paint");
    ASSERT_TRUE(paint);
    // The baseline is taken after the boot load, so the comparisons below measure the trial alone.
    const std::size_t objects = scene.objectCount(), materials = Materials(scene).materials().size();
    Material* const sky = scene.sky;

    // The trial itself must succeed: scene 1 has no fault yet, and its crate and "@lead"
    // references can be resolved.
    EXPECT_TRUE(boot.TryScene(dir.string(), 1)) << boot.ErrorText();
    EXPECT_EQ(scene.objectCount(), objects);
    // Both lead and its copy of crate carry this tag in the trial. The crate template has it as
    // well but is not part of the scene, so null means that both objects are gone.
    EXPECT_EQ(scene.FindWithTag("Enemy"), nullptr);
    EXPECT_EQ(scene.FindTemplate("sceneOnly"), nullptr);
    EXPECT_TRUE(scene.FindTemplate("crate"));
    EXPECT_EQ(Materials(scene).materials().size(), materials);
    // Scene 1 defines paint again as (200, 0, 0), so the boot value must be put back in the same
    // material that paint points to.
    EXPECT_EQ(paint->GetColor(), (Color{10, 20, 30, 255})) << "the material keeps its value";
    EXPECT_EQ(scene.sky, sky);
    EXPECT_EQ(scene.FindObjectsOfType<Leader>().size(), 1u) << "only the boot scene's";
    // A step of the world comes before the count, so a body that was still waiting to be added
    // would show as well.
    scene.Frame(1.0 / 60);
    EXPECT_EQ(static_cast<PhysicsWorld*>(scene.physics())->bodyCount(), 0);
    // Ids go on from where they were: the next object is the one it would have been.
    Scene other;
    // This scene loads the same boot content but runs no trial, and so gives the id to compare
    // with.
    ContentLoader otherBoot(other);
    ASSERT_TRUE(otherBoot.LoadDirectory(dir.string(), 0));
    // The ids match only if the trial used up none of them in the first scene.
    EXPECT_EQ(scene.CreateObject("next")->id(), other.CreateObject("next")->id());

    // The same scene with a fault its real load would only have warned about.
    std::string broken = good;
    // The 10 characters replaced are exactly "speed": 9 with its quotes, so the document stays
    // valid JSON and the only fault is a text where a number belongs.
    broken.replace(broken.find("\"speed\": 9"), 10, "\"speed\": \"x\"");
    // Overwrites the file of scene 1, so the second trial reads the faulty version from the same
    // place.
    std::ofstream(dir / "scene" / "1" / "b.json", std::ios::trunc) << broken;
    // A new loader starts with no errors, so the text checked below belongs to this trial alone.
    ContentLoader again(scene);
    EXPECT_FALSE(again.TryScene(dir.string(), 1));
    EXPECT_NE(again.ErrorText().find("b.json: /lead: TestLeader.speed: must be a number"), std::string::npos)
        << again.ErrorText();
    // A trial that fails must clean up as fully as one that succeeds.
    EXPECT_EQ(scene.objectCount(), objects + 1); // the boot scene's and "next"
    fs::remove_all(dir);
}

} // namespace
