// Animators advance once a frame on every object in the scene that carries one, however it came to
// carry it, and on nothing else: the scene walks a list of those objects, not every object.
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace fx;

constexpr double kFrame = 1.0 / 60.0;

struct Way {
    const char* name;
    // Makes an object that should carry an animator in the scene; returns it.
    std::function<GameObject*(Scene&)> make;
};

TEST(AnimatedObjects, EveryWayOfGettingAnAnimatorAdvancesIt) {
    const Way ways[] = {
        {"added after entering the scene",
         [](Scene& s) {
             GameObject* o = s.CreateObject("a");
             o->Add<Animator>();
             return o;
         }},
        {"instantiated from a template that has one",
         [](Scene& s) {
             GameObject* t = s.CreateTemplate("t");
             t->Add<Animator>();
             return s.Instantiate(t, Vec3(0));
         }},
        {"a child of an instantiated template",
         [](Scene& s) {
             GameObject* t = s.CreateTemplate("t");
             GameObject* c = s.CreateTemplate("child", t);
             c->Add<Animator>();
             return s.Instantiate(t, Vec3(0))->children().front();
         }},
        {"an older object that gets one after a newer one did",
         [](Scene& s) {
             GameObject* old = s.CreateObject("old");
             s.CreateObject("new")->Add<Animator>();
             s.Frame(kFrame);
             old->Add<Animator>();
             return old;
         }},
        {"an animator replaced by another",
         [](Scene& s) {
             GameObject* o = s.CreateObject("a");
             o->Add<Animator>();
             o->Add<Animator>();
             return o;
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        Scene scene;
        GameObject* o = w.make(scene);
        ASSERT_NE(o, nullptr);
        Animator* a = o->Get<Animator>();
        ASSERT_NE(a, nullptr);
        const float before = a->phase;
        for (int f = 0; f < 3; ++f)
            scene.Frame(kFrame);
        // Once a frame: an object listed twice would advance twice as fast.
        EXPECT_NEAR(a->phase - before, 3 * kFrame, 1e-5);
    }
}

TEST(AnimatedObjects, InactiveTemplatesAndDestroyedObjectsAreLeftAlone) {
    Scene scene;
    GameObject* templ = scene.CreateTemplate("t");
    templ->Add<Animator>();
    GameObject* hidden = scene.CreateObject("hidden");
    hidden->Add<Animator>();
    hidden->SetActive(false);
    GameObject* gone = scene.CreateObject("gone");
    gone->Add<Animator>();
    GameObject* kept = scene.CreateObject("kept");
    kept->Add<Animator>();
    scene.Destroy(gone);
    for (int f = 0; f < 3; ++f)
        scene.Frame(kFrame);
    EXPECT_EQ(templ->Get<Animator>()->phase, 0.0f);
    EXPECT_EQ(hidden->Get<Animator>()->phase, 0.0f);
    // The destroyed object is freed at the end of the first frame: the walks after it must not
    // reach it (the sanitizer builds see any that does).
    EXPECT_NEAR(kept->Get<Animator>()->phase, 3 * kFrame, 1e-5);
    hidden->SetActive(true);
    scene.Frame(kFrame);
    EXPECT_NEAR(hidden->Get<Animator>()->phase, kFrame, 1e-5);
}

} // namespace
