// Effects with the shipped content: bursts and blasts placed without a scheduled removal end by
// themselves, a bullet falling on the track explodes on the chunk it meets, and a power-up shows
// its pickup burst when the character takes it.
#include "game/character/MyCharacterController.h"
#include "game/combat/TimedRemoval.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr float kChunkY = -0.02f; // where the level build puts every chunk root

std::vector<fx::GameObject*> Named(fxtest::GameHarness& h, const std::string& name) {
    std::vector<fx::GameObject*> out;
    for (fx::GameObject* o : h.scene().AllObjects())
        if (o->name() == name && !o->destroyed()) out.push_back(o);
    return out;
}

int Frames(float seconds) {
    return static_cast<int>(seconds * 60.0f + 0.5f);
}

// The game places these copies and never removes them itself: each must end on its own.
TEST(EffectsEnd, CopiesPlacedWithoutRemovalAreGoneAfterTheirLifetime) {
    struct Case {
        const char* templ;
        float seconds;
    };
    const Case cases[] = {
        {"damagedParticle", 1.0f},
        {"destroyParticle", 1.5f},
        {"castleExplode", 3.0f},
        {"powerUpPickup", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        fxtest::GameHarness h;
        h.Frames(5);
        fx::GameObject* t = h.scene().FindTemplate(c.templ);
        ASSERT_NE(t, nullptr);
        const std::size_t before = h.scene().AllObjects().size();
        constexpr int kHits = 6;
        for (int i = 0; i < kHits; ++i)
            h.scene().Instantiate(t, fx::Vec3(static_cast<float>(i), 0.2f, 2.0f));
        EXPECT_EQ(Named(h, c.templ).size(), static_cast<std::size_t>(kHits));
        h.Frames(Frames(c.seconds) - 6);
        EXPECT_EQ(Named(h, c.templ).size(), static_cast<std::size_t>(kHits)) << "shown for its lifetime";
        h.Frames(12);
        EXPECT_EQ(Named(h, c.templ).size(), 0u);
        EXPECT_EQ(h.scene().AllObjects().size(), before) << "nothing of the effects is left";
    }
}

// Hits on the real character, a quarter second apart: the bursts overlap, then all go.
TEST(EffectsEnd, HitBurstsOfTheCharacterDoNotPileUp) {
    fxtest::GameHarness h;
    h.Frames(5);
    auto* ch = h.Find("Character")->GetBehaviour<MyCharacterController>();
    ASSERT_NE(ch, nullptr);
    ch->bombCount = 20;
    std::size_t most = 0;
    for (int hit = 0; hit < 8; ++hit) {
        ch->Count(-1, true, false);
        most = std::max(most, Named(h, "damagedParticle").size());
        h.Frames(15);
    }
    EXPECT_EQ(ch->bombCount, 12);
    EXPECT_GE(most, 4u) << "a burst lasts about a second";
    h.Frames(Frames(1.0f));
    EXPECT_EQ(Named(h, "damagedParticle").size(), 0u);
}

// Lays copies of a chunk end to end aside from the level's own track, as the level build does,
// with their content (enemies, pickups) removed so that only the track can stop a bullet.
std::vector<fx::GameObject*> LayTrack(fxtest::GameHarness& h, fx::GameObject* chunk, float x, float length) {
    std::vector<fx::GameObject*> copies;
    const float step = 10.0f * chunk->localScale().z;
    for (float z = 0; z < length; z += step) {
        fx::GameObject* c = h.scene().Instantiate(chunk, fx::Vec3(x, kChunkY, z), fx::Identity());
        for (fx::GameObject* k : c->children())
            if (k->name() == "content") h.scene().Destroy(k);
        copies.push_back(c);
    }
    h.Frames(1);
    return copies;
}

TEST(BulletOnTrack, FallingBulletExplodesOnTheChunkItMeets) {
    fxtest::GameHarness h;
    h.Frames(5);
    auto* gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
    ASSERT_NE(gs, nullptr);
    fx::GameObject* bulletT = h.scene().FindTemplate("bullet");
    ASSERT_NE(bulletT, nullptr);
    struct Case {
        const char* pool;
        const std::vector<fx::Obj>& chunks;
    };
    const Case cases[] = {
        {"level0Maps", gs->level0Maps}, {"level6Maps", gs->level6Maps}, {"bonusMaps", gs->bonusMaps}};
    float x = 40.0f;
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < c.chunks.size(); ++i) {
            SCOPED_TRACE(std::string(c.pool) + "[" + std::to_string(i) + "]");
            fx::GameObject* chunk = c.chunks[i].get();
            ASSERT_NE(chunk, nullptr);
            x += 20.0f; // each case on its own track, far from the others
            for (fx::GameObject* e : Named(h, "gunExplosion"))
                h.scene().Destroy(e); // the last case's blast
            const std::vector<fx::GameObject*> track = LayTrack(h, chunk, x, 60.0f);
            // Kicked up from just above the surface at the back of the track, pushed forward.
            fx::Obj bullet = h.scene().Instantiate(bulletT, fx::Vec3(x, 0.4f, -3.0f))->handle();
            int frames = 0;
            while (bullet && frames < Frames(2.0f)) {
                h.Frames(1);
                ++frames;
            }
            EXPECT_FALSE(bullet) << "still flying after 2 s: the track never met it";
            std::vector<fx::GameObject*> blasts = Named(h, "gunExplosion");
            ASSERT_EQ(blasts.size(), 1u);
            const fx::Vec3 at = blasts.back()->position();
            EXPECT_NEAR(at.x, x, 0.1f);
            EXPECT_NEAR(at.y, 0.0f, 0.3f) << "on the surface";
            EXPECT_GT(at.z, -5.0f);
            EXPECT_LT(at.z, 55.0f);
            for (fx::GameObject* t : track)
                h.scene().Destroy(t);
        }
    }
}

// Every chunk of every pool: a box trigger on the root covering the top of its ground, so the
// "Map" tag the bullet looks for is met wherever the track is.
TEST(BulletOnTrack, EveryChunkRootCoversItsGroundWithATrigger) {
    fxtest::GameHarness h;
    auto* gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
    ASSERT_NE(gs, nullptr);
    const std::vector<fx::Obj>* pools[] = {&gs->level00Maps, &gs->level0Maps, &gs->level1Maps,
                                           &gs->level2Maps,  &gs->level3Maps, &gs->level4Maps,
                                           &gs->level5Maps,  &gs->level6Maps, &gs->bonusMaps};
    int checked = 0;
    for (const auto* pool : pools)
        for (const fx::Obj& o : *pool) {
            fx::GameObject* chunk = o.get();
            ASSERT_NE(chunk, nullptr);
            SCOPED_TRACE(chunk->name());
            const fx::Collider* col = chunk->Get<fx::Collider>();
            ASSERT_NE(col, nullptr) << "no collider on the \"Map\" root";
            EXPECT_TRUE(chunk->CompareTag("Map"));
            EXPECT_TRUE(col->isTrigger) << "a solid root would push the character";
            EXPECT_EQ(col->shape, fx::ColliderShape::Box);
            const fx::GameObject* ground = nullptr;
            for (const fx::GameObject* k : chunk->children())
                if (k->name() == "ground") ground = k;
            ASSERT_NE(ground, nullptr);
            // Both in the root's local units: the ground box is a unit box scaled.
            const fx::Vec3 gMin = ground->localPosition() - ground->localScale() * 0.5f;
            const fx::Vec3 gMax = ground->localPosition() + ground->localScale() * 0.5f;
            const fx::Vec3 cMin = col->center - col->size * 0.5f;
            const fx::Vec3 cMax = col->center + col->size * 0.5f;
            EXPECT_LE(cMin.x, gMin.x + 1e-4f);
            EXPECT_GE(cMax.x, gMax.x - 1e-4f);
            EXPECT_LE(cMin.z, gMin.z + 1e-4f);
            EXPECT_GE(cMax.z, gMax.z - 1e-4f);
            EXPECT_NEAR(cMax.y, gMax.y, 1e-4f) << "the trigger's top is the track surface";
            EXPECT_LT(cMin.y, gMax.y);
            ++checked;
        }
    EXPECT_GT(checked, 30);
}

// The pickups on the track: touched by the running character each shows one burst and goes; the
// burst ends by itself.
TEST(PowerUpPickup, TouchShowsABurstThatEndsByItself) {
    for (const char* templ : {"powerUpCannon", "powerUpTwo", "powerUpSpeed"}) {
        SCOPED_TRACE(templ);
        fxtest::GameHarness h;
        auto* gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        fx::GameObject* body = h.Find("Character");
        auto* ch = body->GetBehaviour<MyCharacterController>();
        fx::GameObject* t = h.scene().FindTemplate(templ);
        ASSERT_NE(t, nullptr);
        fx::Obj pickup = h.scene().Instantiate(t, fx::Vec3(0, 0, 3))->handle();
        h.Frames(70);
        const fx::Vec2 s = h.scene().screenSize;
        h.Tap(s.x * 0.5f, s.y * 0.62f);
        ASSERT_TRUE(gs->gameStarted);
        ch->bombCount = 20; // the first chunk's enemies must not end the run
        body->setPosition(fx::Vec3(0, body->position().y, body->position().z));
        int frames = 0;
        while (pickup && frames < 120) {
            h.Frames(1);
            ++frames;
        }
        ASSERT_FALSE(pickup) << "the character never took it";
        std::vector<fx::GameObject*> bursts = Named(h, "powerUpPickup");
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_NEAR(bursts[0]->position().z, 3.0f, 1e-3f) << "where the pickup was";
        ASSERT_NE(bursts[0]->GetBehaviour<TimedRemoval>(), nullptr);
        h.Frames(Frames(1.0f) + 2);
        EXPECT_EQ(Named(h, "powerUpPickup").size(), 0u);
    }
}

} // namespace
