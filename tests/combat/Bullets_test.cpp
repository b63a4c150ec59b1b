// The cannon power-up's bullets against the shipped templates, with the real character, physics and
// contacts: a one-hit-point enemy dies to the first bullets whatever the character's size, a
// bullet's explosion disarms an ice cream without costing an egg, and only eggs' explosions are heard.
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "game/obstacles/DondurmaController.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

struct Range {
    fxtest::GameHarness h;
    GameSetup* gs = nullptr;
    MyCharacterController* ch = nullptr;
    fx::GameObject* body = nullptr;

    Range() {
        gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        body = h.Find("Character");
        ch = body->GetBehaviour<MyCharacterController>();
        h.Frames(70); // past the start-up's input block
    }
    /// A copy of a content template on the start track, ahead of the character.
    fx::GameObject* Put(const std::string& templ, fx::Vec3 at) {
        fx::GameObject* t = h.scene().FindTemplate(templ);
        EXPECT_NE(t, nullptr) << templ;
        return t ? h.scene().Instantiate(t, at) : nullptr;
    }
    /// Grows the character to `eggs` the way pickups do, then starts the run over a cannon pickup.
    void StartWithCannon(int eggs) {
        while (ch->bombCount < eggs)
            ch->Count(1, false, false);
        Put("powerUpCannon", fx::Vec3(0, 0, 0.3f));
        const fx::Vec2 s = h.scene().screenSize;
        h.Tap(s.x * 0.5f, s.y * 0.62f);
        ASSERT_TRUE(gs->gameStarted);
        ASSERT_TRUE(ch->powerUp_cannon) << "the pickup under the start line gives the cannon";
    }
    int Explosions(bool gun) {
        int n = 0;
        for (fx::GameObject* o : h.scene().AllObjects())
            if (o->name() == (gun ? "gunExplosion" : "particleExplode") && !o->destroyed()) ++n;
        return n;
    }
};

TEST(Bullets, KillOneHitPointEnemiesWhateverTheCharactersSize) {
    // The character grows 0.04 a side per egg up to 24 eggs; the bullets leave its gun.
    for (int eggs : {3, 10, 15, 24}) {
        for (float ahead : {6.0f, 13.0f}) {
            Range r;
            r.StartWithCannon(eggs);
            fx::GameObject* group = r.Put("enemyGroup1", fx::Vec3(0, 0, r.body->position().z + ahead));
            ASSERT_NE(group, nullptr);
            const fx::Obj enemy = group->child(0)->child(0)->handle();
            ASSERT_TRUE(enemy && enemy->CompareTag("Enemy"));
            int frame = 0;
            bool bulletBlast = false;
            for (; frame < 120 && enemy; ++frame) {
                r.h.Frames(1);
                bulletBlast = bulletBlast || r.Explosions(true) > 0;
            }
            const std::string what =
                std::to_string(eggs) + " eggs, enemy " + std::to_string(ahead) + " ahead";
            EXPECT_FALSE(enemy) << what << ": still alive after 2 s of shooting";
            EXPECT_TRUE(bulletBlast) << what;
            EXPECT_EQ(r.Explosions(false), 0) << what << ": no egg was thrown";
            EXPECT_EQ(r.ch->bombCount, eggs) << what << ": it never reached the character";
            EXPECT_LT(frame, 60) << what << ": one of the first bullets kills it";
            EXPECT_EQ(r.h.scene().counters().sounds["explosion"], 0)
                << what << ": a bullet's blast is silent";
        }
    }
}

TEST(Bullets, ExplosionDisarmsAnIceCreamAndCostsNothing) {
    Range r;
    r.StartWithCannon(3);
    fx::GameObject* iceCream = r.Put("iceCream", fx::Vec3(0, 0, r.body->position().z + 9));
    ASSERT_NE(iceCream, nullptr);
    fx::GameObject* cone = iceCream->child(0);
    auto* d = cone->GetBehaviour<DondurmaController>();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(cone->CompareTag("gunExplodeDondurma"));
    ASSERT_GT(std::abs(cone->rotation().z), 0.1f) << "it starts leaning over the track";
    for (int i = 0; i < 60 && !d->hurt.donce; ++i)
        r.h.Frames(1);
    ASSERT_TRUE(d->hurt.donce) << "a bullet's explosion hit it";
    r.h.Frames(10); // the 0.1 s turn
    EXPECT_NEAR(cone->rotation().z, 0.0f, 1e-3f) << "stood upright";
    EXPECT_GT(cone->position().z - r.body->position().z, 2.0f) << "the character is still far from it";
    EXPECT_EQ(r.ch->bombCount, 3) << "no egg lost to a bullet's hit";
    // Harmless from then on: the character walks through it (before the first chunk's pickups)
    // with the gun still firing.
    const int shots = r.h.scene().counters().haptics["GeneralInGame.Collect"];
    for (int i = 0; i < 120 && r.body->position().z < cone->position().z + 1; ++i)
        r.h.Frames(1);
    EXPECT_GT(r.body->position().z, cone->position().z + 1) << "walked past it";
    EXPECT_GT(r.h.scene().counters().haptics["GeneralInGame.Collect"], shots) << "still shooting";
    EXPECT_EQ(r.ch->bombCount, 3);
    EXPECT_FALSE(r.gs->gameDied);
}

// The shipped pools, as the level build lays them out: the cannon chunk of level 4's pool holds an
// ice cream in the pickup's lane, within the gun's reach. A run down that lane takes the cannon,
// and one of its bullets' explosions stands the ice cream up before the character gets to it.
TEST(Bullets, InTheShippedCannonChunkABulletDisarmsTheIceCream) {
    int played = 0;
    for (std::uint64_t seed = 1; seed <= 12 && played < 2; ++seed) {
        fxtest::GameHarness h("", seed);
        h.Frames(1);
        auto* gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        auto* ch = h.Find("Character")->GetBehaviour<MyCharacterController>();
        // Level 4 from its first castle, built afresh (the first track was level 1's).
        gs->skipped = true;
        gs->level = 4;
        gs->baseLevel = 13;
        gs->castleLevel = 0;
        ch->gameWon = true;
        gs->GenerateWorld();
        h.Frames(70);
        fx::GameObject* chunk = nullptr;
        for (fx::GameObject* o : h.scene().AllObjects())
            if (o->name() == "l2_long2_stripes" && o->activeInHierarchy()) chunk = o;
        if (!chunk) continue; // not drawn for this seed's track
        fx::GameObject* pickup = nullptr;
        fx::GameObject* cone = nullptr;
        for (fx::GameObject* o : h.scene().AllObjects()) {
            bool inChunk = false;
            for (fx::GameObject* p = o; p; p = p->parent())
                inChunk = inChunk || p == chunk;
            if (!inChunk) continue;
            if (o->CompareTag("cannon")) pickup = o;
            if (o->CompareTag("gunExplodeDondurma")) cone = o;
        }
        ASSERT_TRUE(pickup && cone) << "seed " << seed
                                    << ": the cannon chunk holds the pickup and an ice cream";
        auto* ice = cone->GetBehaviour<DondurmaController>();
        ASSERT_NE(ice, nullptr);
        ++played;
        const std::string what = "seed " + std::to_string(seed);

        // The run starts, the character a little short of the pickup in its lane and running on
        // straight; enough eggs to live through the chunk's enemies.
        const fx::Vec2 s = h.scene().screenSize;
        h.Tap(s.x * 0.5f, s.y * 0.62f);
        ASSERT_TRUE(gs->gameStarted) << what;
        fx::GameObject& body = ch->go();
        ch->bombCount = 10;
        body.setPosition(fx::Vec3(pickup->position().x, 0.2f, pickup->position().z - 2));
        bool gun = false, disarmedAhead = false, blastNear = false;
        int eggsThen = 0;
        for (int i = 0; i < 600 && body.position().z < cone->position().z + 1 && !gs->gameDied; ++i) {
            h.Frames(1);
            gun = gun || ch->powerUp_cannon;
            for (fx::GameObject* o : h.scene().AllObjects())
                if (o->name() == "gunExplosion" && !o->destroyed() &&
                    glm::distance(o->position(), cone->position()) < 2.5f)
                    blastNear = true;
            if (ice->hurt.donce && !disarmedAhead && eggsThen == 0) {
                disarmedAhead = cone->position().z - body.position().z > 1.0f;
                eggsThen = ch->bombCount;
                std::printf("%s: disarmed with the character %.1f short of it, %d eggs, blast near %d\n",
                            what.c_str(), cone->position().z - body.position().z, ch->bombCount,
                            int(blastNear));
            }
        }
        EXPECT_TRUE(gun) << what << ": the pickup gave the cannon";
        EXPECT_TRUE(ice->hurt.donce) << what << ": the ice cream was hit";
        EXPECT_TRUE(disarmedAhead) << what << ": before the character reached it";
        EXPECT_TRUE(blastNear) << what << ": by a bullet's explosion";
        EXPECT_GT(body.position().z, cone->position().z) << what << ": the character ran past it";
        EXPECT_EQ(ch->bombCount, eggsThen) << what << ": passing it cost no egg";
        EXPECT_FALSE(gs->gameDied) << what;
    }
    EXPECT_EQ(played, 2) << "the cannon chunk turns up in level 4's tracks";
}

TEST(Bullets, OnlyEggExplosionsAreHeard) {
    Range r;
    r.Put("enemyGroup1", fx::Vec3(0, 0, 6));
    r.Put("enemyGroup3", fx::Vec3(0, 0, 12));
    const fx::Vec2 s = r.h.scene().screenSize;
    r.h.Tap(s.x * 0.5f, s.y * 0.62f);
    std::set<const fx::GameObject*> seen;
    for (int i = 0; i < 150; ++i) {
        r.h.Frames(1);
        for (fx::GameObject* o : r.h.scene().AllObjects())
            if (o->name() == "particleExplode" && !o->destroyed()) seen.insert(o);
    }
    ASSERT_GE(seen.size(), 2u) << "eggs thrown at the two groups";
    EXPECT_EQ(r.h.scene().counters().sounds["explosion"], static_cast<int>(seen.size()))
        << "one sound per egg's blast";
}

} // namespace
