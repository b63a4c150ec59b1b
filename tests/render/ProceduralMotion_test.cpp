// Procedural motion is driven by what the animator's content names: which bool parameter draws
// which motion and which parts swing. A parameter no motion names moves nothing, whatever it is
// called; the parts are found by the names the content gives, in any case.
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/gl/ProceduralMotion.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace fx;

// Whether `o` moves by a motion of its own, apart from what its ancestors' motions carry it by.
bool OwnMotion(const ProceduralMotion& m, const GameObject& o) {
    Mat4 carried(1);
    if (const GameObject* p = o.parent()) carried = m.WorldOf(*p) * glm::inverse(p->localToWorld());
    const Mat4 own = glm::inverse(carried) * m.WorldOf(o) * glm::inverse(o.localToWorld());
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(own[c][r] - (c == r ? 1.0f : 0.0f)) > 1e-4f) return true;
    return false;
}

struct Case {
    const char* what;
    AnimMotion motion;
    std::vector<std::string> set; // bool parameters raised
    std::set<std::string> moving; // the objects with a motion of their own
};

TEST(ProceduralMotion, TheContentsNamesSayWhatMovesAndWhichPartsSwing) {
    const Case cases[] = {
        {"a parameter no motion names moves nothing", {}, {"dance", "run", "attack", "shot", "jump"}, {}},
        {"named but not raised", {.spin = "twirl", .toss = "swing"}, {"dance"}, {}},
        {"spin", {.spin = "twirl"}, {"twirl"}, {"body"}},
        {"tuck", {.tuck = "hop"}, {"hop"}, {"body"}},
        {"slump", {.slump = "sad"}, {"sad"}, {"body"}},
        {"flinch", {.flinch = "ouch"}, {"ouch"}, {"body"}},
        {"the named parts throw, in any case, by a part of their name",
         {.toss = "swing", .tossParts = {"hand"}},
         {"swing"},
         {"RightHAND"}},
        {"no part named: the first child throws", {.toss = "swing"}, {"swing"}, {"crate"}},
        {"the stride bobs the body and swings the legs by the start of their names, deep down",
         {.stride = "go", .legs = {"leg"}},
         {"go"},
         {"body", "legL", "LEGR"}},
        {"a stride without legs named bobs the body alone", {.stride = "go"}, {"go"}, {"body"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        GameObject* body = scene.CreateObject("body");
        body->setPosition(Vec3(1, 0, 2));
        GameObject* crate = scene.CreateObject("crate", body);
        crate->setLocalPosition(Vec3(0, 1, 0));
        GameObject* hand = scene.CreateObject("RightHAND", body);
        hand->setLocalPosition(Vec3(0.4f, 1, 0));
        GameObject* rig = scene.CreateObject("rig", body);
        GameObject* pelvis = scene.CreateObject("pelvis", rig);
        GameObject* legL = scene.CreateObject("legL", pelvis);
        legL->setLocalPosition(Vec3(-0.2f, 0.3f, 0));
        GameObject* legR = scene.CreateObject("LEGR", pelvis);
        legR->setLocalPosition(Vec3(0.2f, 0.3f, 0));
        scene.CreateObject("bootleg", pelvis); // "leg" inside the name, not at its start
        auto& a = body->Add<Animator>();
        a.motion = c.motion;
        a.phase = 0.3f; // a point of the cycles where every motion is away from rest
        for (const std::string& p : c.set) a.SetBool(p, true);

        ProceduralMotion motion;
        motion.Collect(scene.AllObjects());
        std::set<std::string> moving;
        for (GameObject* o : scene.AllObjects())
            if (OwnMotion(motion, *o)) moving.insert(o->name());
        EXPECT_EQ(moving, c.moving);
    }
}

} // namespace
