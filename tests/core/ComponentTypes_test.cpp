// A component kind that a module outside the engine registers (here the test's own "tally") must
// work everywhere an engine kind does, without a line of the core knowing it: content makes it and
// reports its faults, Instantiate copies it and points its references into the copy, the state dump
// writes it, the scene wakes it when its object becomes active and lists the objects that carry it
// for a frame hook.
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/host/StateDump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using namespace fx;

constexpr double kFrame = 1.0 / 60.0;

// A component that belongs to the test alone. Its count, partner and wakeOn come from content;
// woken, ownerAwakeAtWake and ticks are written by the hooks below, so a test can read afterwards
// which hook ran and how often.
class Tally : public ComponentT<Tally> {
  public:
    int count = 0;
    // A reference by handle, which a copy takes over as it stands; RemapHandles then turns it
    // towards the copy's own objects.
    Obj partner;
    bool wakeOn = true;
    int woken = 0;
    // What the object's behaviour had seen when the tally was woken (it must have woken first).
    bool ownerAwakeAtWake = false;
    int ticks = 0;
    // The map answers with an object's counterpart in the copy. An empty partner is skipped, and
    // when the map gives null the partner stays as it was, so a reference to something outside the
    // copied tree survives.
    void RemapHandles(const std::function<GameObject*(GameObject*)>& map) override {
        if (GameObject* p = partner.get())
            if (GameObject* n = map(p)) partner = n->handle();
    }
};

// Sits on the same object as a tally and notes that its Awake has run, which lets the tally's wake
// hook record the order of the two.
class Watcher : public BehaviourT<Watcher> {
  public:
    FX_BEHAVIOUR(TallyWatcher);
    template <class V> void Reflect(V&) {}
    bool awake = false;
    void Awake() override { awake = true; }
};

// The frame hook of the test's module: every listed tally that is active ticks once a frame.
void TickTallies(Scene& scene) {
    // The hook tests for activity itself, so a listed tally on an inactive object gains no tick.
    for (GameObject* o : scene.ObjectsCarrying(Tally::Kind()))
        if (o->activeInHierarchy()) ++o->Get<Tally>()->ticks;
}

// Describes the kind through callbacks and registers it together with its frame hook. Neither call
// names a scene, so one run serves the scenes that the tests create later.
void RegisterTallyModule() {
    ComponentType t;
    t.name = "tally";
    // The member names content may use. "comment" is accepted although neither read nor link looks
    // at it, while a name outside the list, such as "cont", is reported as unknown.
    t.members = {"count", "partner", "wake", "comment"};
    // Adds the component first and then fills it in place. A member that content leaves out keeps
    // its default, so an empty "tally" object still has wakeOn true and is woken.
    t.read = [](ContentReader& in, const ContentJson& j, GameObject& o) {
        auto& tally = o.Add<Tally>();
        in.Read(j, "count", tally.count, "tally.");
        in.Read(j, "wake", tally.wakeOn, "tally.");
    };
    // References are resolved apart from read, because the object they name may be built later
    // than the one that holds them: "./friend" is a child of the tally's own object. Without a
    // readable partner the handle stays empty.
    t.link = [](ContentReader& in, const ContentJson& j, GameObject& o) {
        std::string ref;
        if (!in.Read(j, "partner", ref, "tally.")) return;
        std::string why;
        GameObject* p = in.Resolve(ref, o, why);
        // Resolve puts its reason in why, and the kind adds its own prefix: "@nobody" becomes:
        // tally partner: no scene object named "nobody". The partner is then set to an empty
        // handle.
        if (!p) in.Error("tally partner: " + why);
        o.Get<Tally>()->partner = p ? p->handle() : Obj();
    };
    // Writes the partner as its object's name, or as an empty text when there is none, so the dump
    // needs no handle or id to be compared.
    t.dump = [](const Component& c) {
        const auto& tally = static_cast<const Tally&>(c);
        return nlohmann::json{{"count", tally.count},
                              {"partner", tally.partner ? tally.partner->name() : ""}};
    };
    // Asks the scene to keep the list that ObjectsCarrying returns, which TickTallies walks.
    t.listed = true;
    // Asked of each component and not of the kind as a whole: content with "wake" false keeps its
    // tally from being woken.
    t.wakes = [](const Component& c) { return static_cast<const Tally&>(c).wakeOn; };
    // Counts the call, then looks for a Watcher on the same object. With no Watcher there the flag
    // becomes false, so only objects that carry one can say anything about the order.
    t.wake = [](Component& c) {
        auto& tally = static_cast<Tally&>(c);
        ++tally.woken;
        const Watcher* w = tally.owner()->GetBehaviour<Watcher>();
        tally.ownerAwakeAtWake = w && w->awake;
    };
    ComponentTypes::Register<Tally>(std::move(t));
    AddFrameHook(FramePhase::AfterTweens, TickTallies);
}

class ComponentTypesTest : public ::testing::Test {
  protected:
    // Runs once before the suite's first test. The names "tally" and "TallyWatcher" must be known
    // before a document that uses them is loaded.
    static void SetUpTestSuite() {
        RegisterTallyModule();
        Registry::Get().RegisterBehaviour<Watcher>();
    }
    // Loads one document; the errors' text ("" when none).
    std::string Load(const std::string& text) {
        // Finish's result is dropped, since an empty error text tells the caller the same.
        ContentLoader l(scene);
        l.AddDocument(text, "tally.json");
        l.Finish();
        return l.ErrorText();
    }
    Scene scene;
};

TEST_F(ComponentTypesTest, ContentReportsFaultsOfARegisteredKindLikeAnEngineOne) {
    struct Case {
        const char* object;
        const char* error; // a part of the message; "" for none
    };
    // Each object is placed alone in an "objects" array. The first is correct and must give no
    // error at all; the others cover a wrong type for the whole component, a misspelt member, a
    // wrong member type, a reference to nothing and a misspelt component.
    const Case cases[] = {
        {R"({"name": "a", "tally": {"count": 3}})", ""},
        {R"({"name": "a", "tally": 5})", "tally.json: /a: \"tally\" must be an object"},
        {R"({"name": "a", "tally": {"cont": 3}})", "tally.json: /a: unknown member \"cont\" of tally"},
        {R"({"name": "a", "tally": {"count": "three"}})",
         "tally.json: /a: tally.\"count\" must be a whole number"},
        {R"({"name": "a", "tally": {"partner": "@nobody"}})",
         "tally partner: no scene object named \"nobody\""},
        {R"({"name": "a", "tallies": {}})", "tally.json: /a: unknown member \"tallies\""},
    };
    // A new scene and loader for each case keep errors and objects of one case out of the next.
    for (const Case& c : cases) {
        Scene s;
        ContentLoader l(s);
        l.AddDocument(std::string(R"({"objects": [)") + c.object + "]}", "tally.json");
        l.Finish();
        const std::string errors = l.ErrorText();
        if (*c.error == '\0')
            EXPECT_EQ(errors, "") << c.object;
        else
            EXPECT_NE(errors.find(c.error), std::string::npos) << c.object << "\n" << errors;
    }
}

TEST_F(ComponentTypesTest, ReadCopiedWithItsReferencesAndDumped) {
    ASSERT_EQ(Load(R"({
      "templates": [{"name": "counter", "tag": "MainCamera", "tally": {"count": 3, "partner": "./friend"},
                     "children": [{"name": "friend"}]}]
    })"),
              "");
    GameObject* templ = scene.FindTemplate("counter");
    ASSERT_NE(templ, nullptr);
    ASSERT_NE(templ->Get<Tally>(), nullptr);
    // The link step also runs for templates: "./friend" is looked up from the template itself and
    // gives its child.
    EXPECT_EQ(templ->Get<Tally>()->partner.get(), templ->child(0));

    GameObject* copy = scene.Instantiate(templ, Vec3(0));
    ASSERT_NE(copy->Get<Tally>(), nullptr);
    EXPECT_NE(copy->Get<Tally>(), templ->Get<Tally>());
    EXPECT_EQ(copy->Get<Tally>()->count, 3);
    EXPECT_EQ(copy->Get<Tally>()->partner.get(), copy->child(0))
        << "the copy's reference points into the copy";
    // The new value shows that the two tallies share no storage, and it also marks the copy in the
    // dump below: 7 is the copy's count, 3 the template's.
    copy->Get<Tally>()->count = 7;
    EXPECT_EQ(templ->Get<Tally>()->count, 3) << "the copy is its own";

    const nlohmann::json dump = nlohmann::json::parse(DumpState(scene));
    const nlohmann::json* written = nullptr;
    // The copy has kept its template's name, so it is looked up as "counter".
    for (const nlohmann::json& o : dump["objects"])
        if (o["name"] == "counter") written = &o;
    ASSERT_NE(written, nullptr) << dump["objects"].dump();
    EXPECT_EQ((*written)["tally"], (nlohmann::json{{"count", 7}, {"partner", "friend"}}));
}

// Covers three ways to become active: by a load, by Instantiate and by SetActive. The loaded
// object and the copy carry a Watcher too, so the order of Awake and wake is checked for both.
TEST_F(ComponentTypesTest, WokenEachTimeItsObjectBecomesActiveAfterItsAwake) {
    ASSERT_EQ(Load(R"({
      "templates": [{"name": "t", "tally": {}, "behaviours": {"TallyWatcher": {}}}],
      "objects": [{"name": "loaded", "tally": {}, "behaviours": {"TallyWatcher": {}}},
                  {"name": "quiet", "tally": {"wake": false}},
                  {"name": "off", "active": false, "tally": {}}]
    })"),
              "");
    GameObject* loaded = scene.Find("loaded");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Get<Tally>()->woken, 1) << "once the load ends";
    EXPECT_TRUE(loaded->Get<Tally>()->ownerAwakeAtWake);
    EXPECT_EQ(scene.Find("quiet")->Get<Tally>()->woken, 0);

    GameObject* copy = scene.Instantiate(scene.FindTemplate("t"), Vec3(0));
    EXPECT_EQ(copy->Get<Tally>()->woken, 1);
    EXPECT_TRUE(copy->Get<Tally>()->ownerAwakeAtWake);
    EXPECT_EQ(scene.FindTemplate("t")->Get<Tally>()->woken, 0) << "a template is never woken";

    GameObject* off = nullptr;
    // Found by name among all objects, a list that also holds inactive ones.
    for (GameObject* o : scene.AllObjects())
        if (o->name() == "off") off = o;
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->Get<Tally>()->woken, 0);
    // Two of the three calls turn the object on and each of these wakes the tally; turning it off
    // adds nothing, so woken goes from 0 to 2.
    off->SetActive(true);
    off->SetActive(false);
    off->SetActive(true);
    EXPECT_EQ(off->Get<Tally>()->woken, 2);
}

TEST_F(ComponentTypesTest, FrameHookVisitsTheObjectsThatCarryItInCreationOrder) {
    GameObject* older = scene.CreateObject("older");
    GameObject* plain = scene.CreateObject("plain");
    GameObject* newer = scene.CreateObject("newer");
    // Added in the reverse of creation order, so a list kept in order of adding would give newer
    // first and fail the check below.
    newer->Add<Tally>();
    older->Add<Tally>();
    EXPECT_EQ(scene.ObjectsCarrying(Tally::Kind()), (std::vector<GameObject*>{older, newer}));
    for (int i = 0; i < 3; ++i)
        scene.Frame(kFrame);
    EXPECT_EQ(older->Get<Tally>()->ticks, 3);
    EXPECT_EQ(newer->Get<Tally>()->ticks, 3);
    EXPECT_EQ(plain->Get<Tally>(), nullptr);
    // One more frame carries out the removal: after it the list holds newer alone, whose ticks
    // have gone from 3 to 4.
    scene.Destroy(older);
    scene.Frame(kFrame);
    EXPECT_EQ(scene.ObjectsCarrying(Tally::Kind()), (std::vector<GameObject*>{newer}));
    EXPECT_EQ(newer->Get<Tally>()->ticks, 4);
}

} // namespace
