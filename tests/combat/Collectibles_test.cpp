// Egg pickups with their heal effects, the power-up look, and the following marker.
#include "tests/combat/CombatFixture.h"

#include "game/combat/BombCollect.h"
#include "game/combat/FollowingBomb.h"
#include "game/combat/FollowingHeal.h"
#include "game/combat/PowerUp.h"

#include <gtest/gtest.h>

namespace {

using fxtest::CombatFixture;

// Checks what touching a pickup does by calling its trigger handler by hand instead of steering
// the character into it. The fixture adds a heal template and an egg pickup template to the combat
// scene and starts the character at three eggs. A test places copies, runs a frame, makes the
// contact, then runs another frame before counting, because placed and removed objects are judged
// on the frame after. The power-up and marker tests reuse the same character with objects of their
// own.
struct Pickups : CombatFixture {
    Pickups() {
        fx::GameObject* heal = scene.CreateTemplate("heal");
        heal->AddBehaviour<FollowingHeal>();
        pickup = scene.CreateTemplate("pickup");
        pickup->setTag("Bomb");
        pickup->Add<fx::Collider>().isTrigger = true;
        // The model has to be the first child, since the spin test looks at the pickup's movement
        // through child(0).
        scene.CreateTemplate("model", pickup);
        pickup->AddBehaviour<BombCollect>().heal = heal->handle();
        ch->bombCount = 3;
    }
    BombCollect* PlacePickup(float z) {
        return scene.Instantiate(pickup, fx::Vec3(0, 0.2f, z))->GetBehaviour<BombCollect>();
    }
    fx::GameObject* pickup = nullptr;
};

TEST(EggPickup, GivesExactlyOneEggOnceAndNoDamage) {
    Pickups f;
    BombCollect* p = f.PlacePickup(2);
    f.Frame();
    p->OnTriggerEnter(*f.character);
    p->OnTriggerEnter(*f.character); // a second contact in the same frame
    // 3 + 1 = 4; a result of 5 would mean that the second contact also paid out.
    EXPECT_EQ(f.ch->bombCount, 4);
    EXPECT_EQ(f.Sounds("hitSound"), 0);
    EXPECT_EQ(f.Sounds("bombCollectSound"), 1);
    f.Frame();
    EXPECT_EQ(f.Live("pickup"), 0);
}

TEST(EggPickup, AtMostThreeHealEffectsAlive) {
    Pickups f;
    // x differs from y and z, so an effect that took a uniform or default scale would fail the
    // comparison below.
    f.character->setLocalScale(fx::Vec3(0.9f, 1.0f, 1.0f));
    std::vector<BombCollect*> ps;
    for (int i = 0; i < 4; ++i)
        ps.push_back(f.PlacePickup(2.0f + static_cast<float>(i)));
    f.Frame();
    for (BombCollect* p : ps)
        p->OnTriggerEnter(*f.character);
    f.Frame();
    // 3 + 4 = 7: the fourth pickup still gives its egg although the cap leaves it without a heal
    // effect.
    EXPECT_EQ(f.ch->bombCount, 7);
    EXPECT_EQ(f.Live("heal"), 3);
    EXPECT_EQ(f.ch->healCount, 3);
    // The effects keep the scale the character had when they were placed (after its four gains)
    // and follow it.
    const fx::Vec3 placed = f.character->localScale();
    // Four gains of 0.04 bring x from 0.9 to 1.06.
    EXPECT_NEAR(placed.x, 0.9f + 4 * 0.04f, 1e-5f);
    // Changing the scale after placement tells a scale kept from that moment apart from one read
    // every frame.
    f.character->setLocalScale(fx::Vec3(2));
    f.Place(fx::Vec3(1, 0.2f, 4));
    f.Frame();
    for (FollowingHeal* h : f.scene.FindObjectsOfType<FollowingHeal>()) {
        EXPECT_EQ(h->go().localScale(), placed);
        EXPECT_EQ(h->go().position(), fx::Vec3(1, 0.2f, 4));
    }
    // After 1 s they are gone, and the next pickup shows one again.
    f.Frames(60);
    // The count must fall back to 0 as effects end, or the cap of three would block later pickups
    // for good.
    EXPECT_EQ(f.ch->healCount, 0);
    BombCollect* next = f.PlacePickup(9);
    f.Frame();
    next->OnTriggerEnter(*f.character);
    f.Frame();
    EXPECT_EQ(f.Live("heal"), 1);
}

TEST(EggPickup, UncollectedRemovalPlacesNothingAndOnlyTriggeredPickupsSpin) {
    Pickups f;
    BombCollect* woken = f.PlacePickup(5);
    BombCollect* asleep = f.PlacePickup(6);
    // Only this copy is set going; the other one is the control that must keep its pose.
    woken->triggered = true;
    woken->Trigger();
    f.Frames(10);
    EXPECT_NE(woken->go().child(0)->localRotation(), fx::Identity());
    EXPECT_GT(woken->go().child(0)->localScale().x, 1.0f);
    EXPECT_EQ(asleep->go().child(0)->localRotation(), fx::Identity());
    EXPECT_EQ(asleep->go().child(0)->localScale(), fx::Vec3(1));
    f.scene.Destroy(&asleep->go());
    f.Frame();
    EXPECT_EQ(f.Live("heal"), 0);
}

TEST(PowerUpLook, OnlyThePlayerTakesIt) {
    Pickups f;
    fx::GameObject* effect = f.scene.CreateTemplate("pickupEffect");
    fx::GameObject* p = f.scene.CreateObject("powerUp");
    p->setPosition(fx::Vec3(0, 1, 7));
    p->AddBehaviour<PowerUp>().pickupEffect = effect->handle();
    fx::GameObject* other = f.scene.CreateObject("stranger");
    f.Frame();
    p->GetBehaviour<PowerUp>()->OnTriggerEnter(*other);
    f.Frame();
    EXPECT_FALSE(p->destroyed());
    p->GetBehaviour<PowerUp>()->OnTriggerEnter(*f.character);
    f.Frame();
    // Counted by name, because the object behind p has been removed by now.
    EXPECT_EQ(f.Live("powerUp"), 0);
    EXPECT_EQ(f.Live("pickupEffect"), 1);
}

TEST(FollowingMarker, StaysHalfAUnitBelow) {
    Pickups f;
    fx::GameObject* m = f.scene.CreateObject("marker");
    m->AddBehaviour<FollowingBomb>().target = f.character->handle();
    f.Place(fx::Vec3(2, 1, 3));
    f.Frame();
    EXPECT_EQ(m->position(), fx::Vec3(2, 0.5f, 3));
}

} // namespace
