// The shipped content gives combat what it needs, the combat checks refuse what would break it,
// and a first level has enemies to fight and eggs to collect.
#include "game/GameModule.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/AreaCollider.h"
#include "game/combat/BombCollect.h"
#include "game/combat/CombatValidator.h"
#include "game/combat/EnemyController.h"
#include "game/combat/Splash.h"
#include "game/flow/GameSetup.h"
#include "platform/anim/Animator.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Tests the combat content checks from both sides, then the content in play. ValidateCombatContent
// walks a scene and returns one text per problem, so an empty list is a pass. The first test loads
// the real content, expects no message, then spoils one enemy and expects to hear about it. The
// second builds tiny scenes by hand, one per rule, and looks for the matching message. The last
// runs the whole game through the harness and counts tagged objects.
TEST(CombatContent, ShippedContentPassesTheCombatChecks) {
    game::RegisterGame();
    fx::Scene scene;
    fx::ContentLoader loader(scene);
    ASSERT_TRUE(loader.LoadDirectory(std::string(FENDRIX_SOURCE_DIR) + "/content")) << loader.ErrorText();
    // This clean result is also the baseline: the single message expected further down can then
    // come only from the collider changed in between.
    EXPECT_EQ(ValidateCombatContent(scene), std::vector<std::string>{});
    // Templates are reached through the behaviours' fields (the level build's chunk lists): a
    // solid enemy deep inside a chunk's copies is found.
    fx::GameObject* chunk = scene.FindTemplate("l00_short1_stripes");
    ASSERT_NE(chunk, nullptr);
    fx::GameObject* e = chunk->GetBehaviourInChildren<EnemyController>()->gameObject();
    // This edits the loaded template itself, which stays local because the scene belongs to this
    // test.
    e->Get<fx::Collider>()->isTrigger = false;
    const std::vector<std::string> msgs = ValidateCombatContent(scene);
    // Exactly one message: the spoiled enemy is reported once, and nothing else is blamed for it.
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_NE(msgs[0].find("l00_short1_stripes/content/enemyGroup3/leader/enemy: an enemy needs a trigger"),
              std::string::npos)
        << msgs[0];
}

TEST(CombatContent, RefusesWhatTheBehavioursCannotLiveWith) {
    game::RegisterGame();
    struct Case {
        const char* name;
        std::function<void(fx::Scene&)> build;
        // A piece of the expected message; an empty text means that the scene must give no message
        // at all.
        const char* expect;
    };
    // Builds an enemy that passes when it has a holder, so a case needs to spoil just one thing.
    // The enemy is returned for that purpose, and a null parent leaves it without a holder.
    auto enemy = [](fx::Scene& s, fx::GameObject* parent) {
        fx::GameObject* o = s.CreateObject("enemy", parent);
        o->setTag("Enemy");
        o->Add<fx::Collider>().isTrigger = true;
        o->Add<fx::Rigidbody>().isKinematic = true;
        o->Add<fx::Animator>();
        fx::GameObject* sp = s.CreateTemplate("splash");
        sp->AddBehaviour<Splash>();
        auto& e = o->AddBehaviour<EnemyController>();
        e.splash = sp->handle();
        return o;
    };
    const Case cases[] = {
        {"sound enemy", [&](fx::Scene& s) { enemy(s, s.CreateObject("holder")); }, ""},
        {"solid enemy",
         [&](fx::Scene& s) { enemy(s, s.CreateObject("holder"))->Get<fx::Collider>()->isTrigger = false; },
         "an enemy needs a trigger collider"},
        {"enemy without holder", [&](fx::Scene& s) { enemy(s, nullptr); }, "holder"},
        {"tagged enemy without behaviour", [](fx::Scene& s) { s.CreateObject("e")->setTag("Enemy"); },
         "an \"Enemy\" needs an EnemyController"},
        {"area volume as the root's child 1",
         [&](fx::Scene& s) {
             // Child order is the point here: the holder becomes child 0 and the area volume child
             // 1, the place where a well-formed group has its marker.
             fx::GameObject* root = s.CreateObject("group");
             enemy(s, s.CreateObject("holder", root));
             fx::GameObject* a = s.CreateObject("area", root);
             a->Add<fx::Collider>().isTrigger = true;
             a->AddBehaviour<AreaCollider>();
         },
         "child 1 must be the area marker"},
        {"pickup without model",
         [](fx::Scene& s) {
             fx::GameObject* p = s.CreateObject("pickup");
             p->setTag("Bomb");
             p->Add<fx::Collider>().isTrigger = true;
             p->AddBehaviour<BombCollect>();
         },
         "model as the first child"},
        {"castle enemy without body",
         [](fx::Scene& s) {
             // The castle enemy sits under a "DestroyChild" part and has no children, so the
             // lookup of its body two levels down has nothing to find.
             fx::GameObject* part = s.CreateObject("part");
             part->setTag("DestroyChild");
             part->Add<fx::Collider>();
             s.CreateObject("castleEnemy", part)->setTag("castleEnemy");
         },
         "body at child 0 of child 0"},
        {"blast-reached castle enemy without rigid body",
         [](fx::Scene& s) {
             // Same tag as the case before but without a parent part, which brings a different
             // rule into play: here the rigid body is missing.
             fx::GameObject* o = s.CreateObject("castleEnemy");
             o->setTag("castleEnemy");
             o->Add<fx::Collider>();
         },
         "needs a rigid body"},
        {"wall without body", [](fx::Scene& s) { s.CreateObject("wall")->setTag("wall"); }, "rigid body"},
    };
    for (const Case& c : cases) {
        // A fresh scene per case keeps one case's faulty objects out of the next one's messages.
        fx::Scene s;
        c.build(s);
        std::vector<std::string> msgs = ValidateCombatContent(s);
        if (std::string(c.expect).empty()) {
            EXPECT_EQ(msgs, std::vector<std::string>{}) << c.name;
            // The search below cannot serve this case: an empty text is found in every string, so
            // any message would count as a match.
            continue;
        }
        // One matching message is enough, since a scene built for one rule may break others too.
        bool found = false;
        for (const std::string& m : msgs)
            found = found || m.find(c.expect) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": " << ::testing::PrintToString(msgs);
    }
}

TEST(CombatContent, TheFirstLevelHasEnemiesToFightAndEggsToCollect) {
    fxtest::GameHarness h;
    // Stops here when the harness failed to start, before its scene is used.
    ASSERT_TRUE(h.error.empty()) << h.error;
    h.Frames(90);
    // Lower bounds rather than exact counts, so the level's layout can change without breaking the
    // test.
    EXPECT_GE(h.scene().FindGameObjectsWithTag("Enemy").size(), 3u);
    EXPECT_GE(h.scene().FindGameObjectsWithTag("Bomb").size(), 3u);
}

} // namespace
