// The start trigger travels with the character and wakes what it reaches, and nothing else.
#include "game/character/StartTrigger.h"
#include "game/combat/BombCollect.h"
#include "game/combat/EnemyController.h"
#include "tests/character/RunFixture.h"

#include <gtest/gtest.h>

namespace {

fx::GameObject* Thing(fxtest::RunFixture& f, const char* name, const char* tag, float z) {
    fx::GameObject* o = f.scene.CreateObject(name);
    o->setTag(tag);
    o->setPosition(fx::Vec3(0, 0.5f, z));
    o->Add<fx::Collider>().size = fx::Vec3(1);
    f.scene.CreateObject("model", o); // a pickup pulses its first child
    return o;
}

TEST(StartTrigger, WakesEnemiesAndPickupsAsItReachesThem) {
    fxtest::RunFixture f(/*withPhysics=*/true);
    fx::GameObject* volume = f.scene.CreateObject("StartTrigger");
    auto& rb = volume->Add<fx::Rigidbody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    auto& box = volume->Add<fx::Collider>();
    box.isTrigger = true;
    box.center = fx::Vec3(0, 1, 10);
    box.size = fx::Vec3(8, 4, 20); // reaches 20 units ahead
    volume->AddBehaviour<StartTrigger>().character = f.character->handle();

    auto* nearEnemy = &Thing(f, "nearEnemy", "Enemy", 15)->AddBehaviour<EnemyController>();
    auto* farEnemy = &Thing(f, "farEnemy", "Enemy", 60)->AddBehaviour<EnemyController>();
    auto* pickup = &Thing(f, "pickup", "Bomb", 30)->AddBehaviour<BombCollect>();
    auto* untagged = &Thing(f, "decoy", "Untagged", 5)->AddBehaviour<EnemyController>();

    f.Frames(3);
    EXPECT_EQ(volume->position(), f.Pos()); // it sits on the character
    EXPECT_TRUE(nearEnemy->triggered);
    EXPECT_FALSE(pickup->triggered);
    EXPECT_FALSE(farEnemy->triggered);
    EXPECT_FALSE(untagged->triggered); // only the tag counts

    f.Place(fx::Vec3(0, 0.2f, 12)); // the pickup at 30 is now within reach
    f.Frames(3);
    EXPECT_EQ(volume->position(), f.Pos());
    EXPECT_TRUE(pickup->triggered);
    EXPECT_GT(f.scene.liveTweens(), 0u); // its pulse has begun
    EXPECT_FALSE(farEnemy->triggered);
}

} // namespace
