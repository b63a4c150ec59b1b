// The finish geometry of the real content: every end piece's run-up and jump against the castles
// placed behind it, and the cage with the girl in the ordinary castle.
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

/// The first direct child with that tag.
fx::GameObject* ChildTagged(fx::GameObject& o, const std::string& tag) {
    for (fx::GameObject* c : o.children())
        if (c->CompareTag(tag)) return c;
    return nullptr;
}

TEST(FinishContent, EveryEndPieceFliesTheCharacterOntoItsCastle) {
    fxtest::GameHarness h;
    fx::Scene& s = h.scene();
    // The end piece stands at E, its castle at E + 45 (the level build's rule).
    const float e = 1000.0f;
    for (const char* end : {"level00End", "level0End", "level1End", "level2End", "level3End", "level4End",
                            "level5End", "level6End", "bonusFinish"}) {
        const std::string castleName = std::string(end) == "bonusFinish" ? "bonusCastle" : "castleBase";
        fx::GameObject* endT = s.FindTemplate(end);
        fx::GameObject* castleT = s.FindTemplate(castleName);
        ASSERT_NE(endT, nullptr) << end;
        ASSERT_NE(castleT, nullptr) << castleName;
        fx::GameObject* piece = s.Instantiate(endT, fx::Vec3(0, -0.02f, e));
        fx::GameObject* castle = s.Instantiate(castleT, fx::Vec3(0, 0, e + 45));
        fx::GameObject* up = ChildTagged(*piece, "speedUp");
        fx::GameObject* down = ChildTagged(*piece, "speedDown");
        ASSERT_TRUE(up && down) << end;
        const float upZ = up->position().z, downZ = down->position().z;
        EXPECT_LT(upZ, downZ) << end << ": the run-up comes first";

        // The flight: from the jump to 4 below and 5 beyond the castle's aim point.
        const fx::Vec3 aim = castle->child(0)->position();
        const fx::Vec3 blastPoint = castle->child(1)->position();
        const fx::Vec3 land(0, aim.y - 4, aim.z + 5);
        fx::GameObject* ground = castle->FindChild("ground");
        ASSERT_NE(ground, nullptr) << castleName;
        const fx::Vec3 g = ground->position(), gs = ground->lossyScale();
        EXPECT_NEAR(land.y, g.y + gs.y / 2, 0.05f) << end << ": lands on the castle's ground";
        EXPECT_LE(std::abs(land.z - g.z), gs.z / 2) << end;
        // The blast fires 6 before the blast point: inside the flight.
        const float blastZ = blastPoint.z - 6;
        EXPECT_GT(blastZ, downZ) << end;
        EXPECT_LT(blastZ, land.z) << end;
        // The power phase starts 30.5 from the blast point, in the flight: after the jump, when the
        // egg count is frozen (a death in the slowed-down phase would leave the time scale at 0.25).
        const float powerZ = blastPoint.z - 30.5f;
        EXPECT_GT(powerZ, downZ) << end;
        EXPECT_LT(powerZ, blastZ) << end;
        s.Destroy(piece);
        s.Destroy(castle);
        h.Frames(1);
    }
}

TEST(FinishContent, OrdinaryCastleHoldsTheCageWithTheGirlAsChildThree) {
    fxtest::GameHarness h;
    fx::GameObject* castle = h.scene().Instantiate(h.scene().FindTemplate("castleBase"), fx::Vec3(0, 0, 500));
    fx::GameObject* cage = castle->child(3);
    ASSERT_NE(cage, nullptr);
    fx::GameObject* girl = ChildTagged(*cage, "Princess");
    ASSERT_NE(girl, nullptr) << "the girl is in the cage";
    auto* anim = girl->Get<fx::Animator>();
    ASSERT_NE(anim, nullptr);
    bool dance = false, fail = false;
    for (const fx::AnimClip& c : anim->clips) {
        dance = dance || c.playWhile == "dance";
        fail = fail || c.playWhile == "fail";
    }
    EXPECT_TRUE(dance && fail) << "clips for \"dance\" and \"fail\"";
    fx::GameObject* opened = cage->child(1);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, girl) << "the part removed on rescue is not the girl";
    EXPECT_GT(opened->childCount(), 0);
}

} // namespace
