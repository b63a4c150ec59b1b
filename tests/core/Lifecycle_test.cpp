#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fx;

std::vector<std::string>* gCalls = nullptr;

// Records every call it gets, tagged with its object's name.
class Probe : public BehaviourT<Probe> {
  public:
    FX_BEHAVIOUR(Probe);
    template <class V> void Reflect(V& v) { v("value", value); }
    int value = 0;
    std::function<void(Probe&)> onUpdate;

    void Rec(const char* what) {
        if (gCalls) gCalls->push_back(go().name() + "." + what);
    }
    void Awake() override { Rec("Awake"); }
    void Start() override { Rec("Start"); }
    void Update() override {
        Rec("Update");
        if (onUpdate) {
            auto f = onUpdate;
            onUpdate = nullptr;
            f(*this);
        }
    }
    void LateUpdate() override { Rec("LateUpdate"); }
    void FixedUpdate() override { Rec("FixedUpdate"); }
    void OnDestroy() override { Rec("OnDestroy"); }
    Co Seq() {
        Rec("SeqBegin");
        co_await NextFrame();
        Rec("SeqResume");
    }
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { gCalls = &calls; }
    void TearDown() override { gCalls = nullptr; }
    std::vector<std::string> calls;
    Scene scene;
};

TEST_F(LifecycleTest, FramePhasesRunInOrder) {
    GameObject* a = scene.CreateObject("a");
    Probe& p = a->AddBehaviour<Probe>();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake"}));
    calls.clear();
    p.onUpdate = [](Probe& self) {
        self.StartCoroutine(self.Seq());
        self.scene().StartTween(TweenSpec{self.gameObject()->handle(), TweenProperty::LocalScale, 0, Vec3(2), 0.01f,
                                          Ease::Linear, false, [&self] { self.Rec("TweenDone"); }});
    };
    // Frame 1 at 1/60 s: no fixed step has accumulated yet (0.0167 < 0.02).
    scene.Frame(1.0 / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.Update", "a.SeqBegin", "a.LateUpdate"}));
    calls.clear();
    // Frame 2: one fixed step, then Update, the sequence, the tween's completion, LateUpdate.
    scene.Frame(1.0 / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.SeqResume", "a.TweenDone", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    GameObject* a = scene.CreateObject("a");
    Probe& p = a->AddBehaviour<Probe>();
    p.onUpdate = [](Probe& self) { self.scene().CreateObject("b")->AddBehaviour<Probe>(); };
    scene.Frame(1.0 / 60);
    scene.Frame(1.0 / 60);
    std::vector<std::string> b;
    for (auto& c : calls)
        if (c.rfind("b.", 0) == 0) b.push_back(c);
    // Awake at once; no LateUpdate in the frame it was made (not started); Start before Update.
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b[0], "b.Awake");
    EXPECT_EQ(b[1], "b.Start");
    EXPECT_EQ(b[2], "b.FixedUpdate");
    EXPECT_EQ(b[3], "b.Update");
}

TEST_F(LifecycleTest, InactiveObjectsGetNoCallsUntilActivated) {
    GameObject* a = scene.CreateObject("a");
    a->SetActive(false);
    a->AddBehaviour<Probe>();
    scene.Frame(1.0 / 60);
    EXPECT_TRUE(calls.empty());
    a->SetActive(true);
    scene.Frame(1.0 / 60);
    // Frame 2 has the first fixed step (2/60 s >= 0.02 s).
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameWithChildren) {
    GameObject* root = scene.CreateObject("root");
    GameObject* kid = scene.CreateObject("kid", root);
    root->AddBehaviour<Probe>();
    kid->AddBehaviour<Probe>();
    Obj hRoot = root->handle(), hKid = kid->handle();
    scene.Frame(1.0 / 60);
    calls.clear();
    scene.Destroy(root);
    EXPECT_TRUE(hRoot);
    EXPECT_TRUE(hKid);
    scene.Frame(1.0 / 60);
    // Still updated in the frame of the call; gone after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"root.FixedUpdate", "kid.FixedUpdate", "root.Update", "kid.Update",
                                               "root.LateUpdate", "kid.LateUpdate", "root.OnDestroy", "kid.OnDestroy"}));
    EXPECT_FALSE(hRoot);
    EXPECT_FALSE(hKid);
    EXPECT_EQ(scene.Find("kid"), nullptr);
}

// A child destroyed in the same frame as its parent, queued after it (two delayed removals that fall
// due together, as the castle blast schedules for a castle enemy and its body), goes once, with it.
TEST_F(LifecycleTest, ParentAndChildDestroyedInTheSameFrameGoOnce) {
    GameObject* root = scene.CreateObject("root");
    GameObject* mid = scene.CreateObject("mid", root);
    GameObject* kid = scene.CreateObject("kid", mid);
    for (GameObject* o : {root, mid, kid}) o->AddBehaviour<Probe>();
    // No handle is kept here: a kept one would keep the object's memory alive and hide a use after free.
    scene.Frame(1.0 / 60);
    calls.clear();
    scene.Destroy(root, 0.1f);
    scene.Destroy(kid, 0.1f);
    for (int i = 0; i < 8; ++i) scene.Frame(1.0 / 60);
    std::vector<std::string> gone;
    for (const std::string& c : calls)
        if (c.find("OnDestroy") != std::string::npos) gone.push_back(c);
    EXPECT_EQ(gone, (std::vector<std::string>{"root.OnDestroy", "mid.OnDestroy", "kid.OnDestroy"}));
    EXPECT_EQ(scene.Find("kid"), nullptr);
}

TEST_F(LifecycleTest, NeverActivatedObjectGetsNoOnDestroy) {
    GameObject* a = scene.CreateObject("a");
    a->SetActive(false);
    a->AddBehaviour<Probe>();
    scene.Destroy(a);
    scene.Frame(1.0 / 60);
    EXPECT_TRUE(calls.empty());
}

struct DelayCase {
    float timeScale;
    float delay;
    int framesUntilGone; // -1: never within 600 frames
};

class DelayedDestroyTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayedDestroyTest, CountsScaledTime) {
    const DelayCase c = GetParam();
    Scene scene;
    scene.timeScale = c.timeScale;
    Obj h = scene.CreateObject("x")->handle();
    scene.Destroy(h.get(), c.delay);
    int gone = -1;
    for (int f = 1; f <= 600 && gone < 0; ++f) {
        scene.Frame(1.0 / 60);
        if (!h) gone = f;
    }
    EXPECT_EQ(gone, c.framesUntilGone);
}

INSTANTIATE_TEST_SUITE_P(Scales, DelayedDestroyTest,
                         ::testing::Values(DelayCase{1.0f, 1.0f, 60}, DelayCase{0.25f, 1.0f, 240},
                                           DelayCase{0.0f, 1.0f, -1}, DelayCase{1.0f, 0.0f, 1}));

class Holder : public BehaviourT<Holder> {
  public:
    FX_BEHAVIOUR(Holder);
    template <class V> void Reflect(V& v) {
        v("inner", inner);
        v("outer", outer);
        v("speed", speed);
        v("list", list);
    }
    Obj inner, outer;
    float speed = 1;
    std::vector<Obj> list;
};

TEST(Instantiate, CopiesFieldsAndRemapsInnerHandles) {
    Scene scene;
    // A template whose behaviour points at its own child and at an outside object.
    GameObject* outside = scene.CreateObject("outside");
    GameObject* t = scene.CreateTemplate("enemy");
    GameObject* tChild = scene.CreateTemplate("holder", t);
    Holder& h = t->AddBehaviour<Holder>();
    h.inner = tChild->handle();
    h.outer = outside->handle();
    h.speed = 4.5f;
    h.list = {tChild->handle(), outside->handle()};
    t->setTag("Enemy");

    EXPECT_TRUE(scene.FindGameObjectsWithTag("Enemy").empty()); // templates are outside the scene
    GameObject* c1 = scene.Instantiate(t, Vec3(1, 2, 3));
    GameObject* c2 = scene.Instantiate(t, Vec3(4, 5, 6));
    auto* h1 = c1->GetBehaviour<Holder>();
    ASSERT_NE(h1, nullptr);
    EXPECT_FLOAT_EQ(h1->speed, 4.5f);
    EXPECT_EQ(h1->inner.get(), c1->child(0));
    EXPECT_EQ(h1->outer.get(), outside);
    EXPECT_EQ(h1->list[0].get(), c1->child(0));
    EXPECT_EQ(h1->list[1].get(), outside);
    EXPECT_EQ(c2->GetBehaviour<Holder>()->inner.get(), c2->child(0));
    EXPECT_EQ(c1->position(), Vec3(1, 2, 3));
    auto tagged = scene.FindGameObjectsWithTag("Enemy");
    ASSERT_EQ(tagged.size(), 2u);
    EXPECT_EQ(tagged[0], c1); // creation order
    EXPECT_EQ(tagged[1], c2);
    // Changing the template changes later copies only.
    t->setLocalScale(Vec3(2));
    EXPECT_EQ(c1->localScale(), Vec3(1));
    EXPECT_EQ(scene.Instantiate(t, Vec3(0))->localScale(), Vec3(2));
}

TEST(Find, SeesActiveObjectsOnly) {
    Scene scene;
    GameObject* a = scene.CreateObject("thing");
    a->setTag("Bomb");
    GameObject* b = scene.CreateObject("thing");
    b->setTag("Bomb");
    a->SetActive(false);
    EXPECT_EQ(scene.Find("thing"), b);
    EXPECT_EQ(scene.FindGameObjectsWithTag("Bomb"), std::vector<GameObject*>{b});
    // A re-tagged object keeps its place in creation order.
    a->SetActive(true);
    b->setTag("Other");
    b->setTag("Bomb");
    EXPECT_EQ(scene.FindGameObjectsWithTag("Bomb"), (std::vector<GameObject*>{a, b}));
}

// Switches its object's play-on-awake sound off when it wakes, as a silent explosion does.
class Muffler : public BehaviourT<Muffler> {
  public:
    FX_BEHAVIOUR(Muffler);
    template <class V> void Reflect(V&) {}
    void Awake() override {
        if (auto* a = go().Get<AudioSource>()) a->playOnAwake = false;
    }
};

TEST(PlayOnAwake, SoundsStartEachTimeTheirObjectBecomesActiveAfterItsAwake) {
    Scene scene;
    auto plays = [&](const char* clip) { return scene.counters().sounds[clip]; };
    auto sound = [](GameObject* o, const char* clip, bool onAwake) {
        auto& a = o->Add<AudioSource>();
        a.clip = clip;
        a.playOnAwake = onAwake;
    };

    // Loading: the active object plays once loading ends, the inactive one and a plain source do not.
    scene.BeginLoading();
    GameObject* music = scene.CreateObject("music");
    sound(music, "music", true);
    GameObject* hidden = scene.CreateObject("hidden");
    sound(hidden, "hidden", true);
    hidden->SetActive(false);
    sound(scene.CreateObject("plain"), "plain", false);
    EXPECT_EQ(plays("music"), 0) << "not while the content loads";
    scene.EndLoading();
    EXPECT_EQ(plays("music"), 1);
    EXPECT_EQ(plays("hidden"), 0);
    EXPECT_EQ(plays("plain"), 0);

    // Activation plays it, every time; staying active does not.
    hidden->SetActive(true);
    hidden->SetActive(true);
    EXPECT_EQ(plays("hidden"), 1);
    hidden->SetActive(false);
    hidden->SetActive(true);
    EXPECT_EQ(plays("hidden"), 2);
    // Under an inactive parent it waits for the parent.
    GameObject* parent = scene.CreateObject("parent");
    parent->SetActive(false);
    GameObject* child = scene.CreateObject("child", parent);
    sound(child, "child", true);
    child->SetActive(false);
    child->SetActive(true);
    EXPECT_EQ(plays("child"), 0);
    parent->SetActive(true);
    EXPECT_EQ(plays("child"), 1);

    // A copy plays once it is placed and awake; one whose Awake switches the sound off stays silent.
    GameObject* boom = scene.CreateTemplate("boom");
    sound(boom, "boom", true);
    GameObject* quiet = scene.CreateTemplate("quiet");
    sound(quiet, "quiet", true);
    quiet->AddBehaviour<Muffler>();
    scene.Instantiate(boom, Vec3(1, 0, 0));
    scene.Instantiate(boom, Vec3(2, 0, 0));
    scene.Instantiate(quiet, Vec3(3, 0, 0));
    EXPECT_EQ(plays("boom"), 2);
    EXPECT_EQ(plays("quiet"), 0);
    EXPECT_TRUE(quiet->Get<AudioSource>()->playOnAwake) << "the template keeps its setting";
}

} // namespace
