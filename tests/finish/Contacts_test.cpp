// The character's trigger contacts on a hand-built scene: falls from the beam and kill zones, the
// beam itself, double speed, diamonds, power-up pickups, the castle blocks and the jump to the castle.
#include "game/combat/CannonController.h"
#include "tests/finish/FinishFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using fxtest::FinishFixture;

// One trigger contact: the volume's tag, the character's state before it, and what must follow.
// When falls is false, toLeft is not an expected result; it then only decides the starting value
// of dropToLeft.
struct FallCase {
    const char* tag;
    bool onBeam;
    bool alreadyFalling;
    bool falls;  // a new fall begins (speed 0, the fall sound)
    bool toLeft; // when it does
};

class FallContacts : public ::testing::TestWithParam<FallCase> {};

// The contact is called directly and no frame runs after it, so every check sees what
// OnTriggerEnter itself did, before any timed part of the fall.
TEST_P(FallContacts, StepOffBeamOnlyCountsOnTheBeamWhileKillZonesAlwaysDo) {
    const FallCase c = GetParam();
    FinishFixture f;
    f.StartRun();
    f.ch->denge = c.onBeam;
    f.ch->droppingDown = c.alreadyFalling;
    f.ch->dropToLeft = !c.toLeft; // so the test sees the contact set it
    // A non-zero speed tells the two outcomes apart: a new fall sets it to 0, an ignored contact
    // leaves 7.
    f.ch->speed = 7;

    f.ch->OnTriggerEnter(*f.Volume(c.tag));

    EXPECT_EQ(f.Sounds("gameEndSound3"), c.falls ? 1 : 0);
    EXPECT_FLOAT_EQ(f.ch->speed, c.falls ? 0.0f : 7.0f);
    if (c.falls) {
        EXPECT_TRUE(f.ch->droppingDown);
        EXPECT_EQ(f.ch->dropToLeft, c.toLeft);
        EXPECT_FALSE(f.ch->denge);
        EXPECT_EQ(f.CountNamed("destroyParticle"), 1);
    } else {
        // An ignored contact must leave both flags as the row set them, so a fall already under
        // way goes on and a character on the beam stays on it.
        EXPECT_EQ(f.ch->droppingDown, c.alreadyFalling);
        EXPECT_EQ(f.ch->denge, c.onBeam);
    }
}

// The two fallDie tags need the beam and no fall in progress: off the beam, or with alreadyFalling
// set, they change nothing. The last two rows show that die needs neither: it starts a fall off
// the beam, and starts one again during a fall.
INSTANTIATE_TEST_SUITE_P(Finish, FallContacts,
                         ::testing::Values(FallCase{"fallDie", false, false, false, false},
                                           FallCase{"fallDieRight", false, false, false, false},
                                           FallCase{"fallDie", true, true, false, false},
                                           FallCase{"fallDieRight", true, true, false, false},
                                           FallCase{"fallDie", true, false, true, true},
                                           FallCase{"fallDieRight", true, false, true, false},
                                           FallCase{"die", false, false, true, true},
                                           FallCase{"die", false, true, true, true}));

TEST(FinishDrop, BeamFallEndsTheRunTwoSecondsLater) {
    FinishFixture f;
    f.StartRun();
    // The beam has to be entered first, because fallDie is ignored while denge is false.
    f.ch->OnTriggerEnter(*f.Volume("denge"));
    f.Frames(3);
    f.ch->OnTriggerEnter(*f.Volume("fallDie"));

    f.Seconds(1.9);
    EXPECT_FALSE(f.gs->gameDied) << "the fall plays for 2 s first";
    EXPECT_FALSE(f.gs->failScreen->activeSelf());
    EXPECT_TRUE(f.ch->mesh->activeSelf());

    // The two waits bracket the delay: 1.9 s is still short of 2 s, and 1.9 + 0.2 = 2.1 s is past
    // it.
    f.Seconds(0.2);
    EXPECT_TRUE(f.gs->gameDied);
    EXPECT_TRUE(f.gs->failScreen->activeSelf());
    EXPECT_FALSE(f.gs->gameFinishObj->activeSelf());
    EXPECT_FALSE(f.ch->mesh->activeSelf());
    EXPECT_FALSE(f.ch->rig->activeSelf());
    EXPECT_FALSE(f.ch->egletSpawn->activeSelf());
    EXPECT_TRUE(f.character->Get<fx::Rigidbody>()->isKinematic);
    EXPECT_EQ(f.Sounds("gameEndSound2"), 1);
    EXPECT_EQ(f.scene.counters().haptics["GeneralInGame.GameOver"], 2) << "the fall and its end";
    EXPECT_EQ(f.gs->baseLevel, 1);
}

TEST(FinishDrop, DoesNothingOnceTheRunIsAlreadyLost) {
    FinishFixture f;
    f.StartRun();
    f.gs->gameDied = true;
    f.ch->OnTriggerEnter(*f.Volume("die"));
    // Longer than the 2 s a fall takes, so an end that had been scheduled by mistake would have
    // shown the fail screen and hidden the mesh by now.
    f.Seconds(2.5);
    EXPECT_EQ(f.Sounds("gameEndSound2"), 0);
    EXPECT_FALSE(f.gs->failScreen->activeSelf()) << "no second end screen";
    EXPECT_TRUE(f.ch->mesh->activeSelf());
}

TEST(FinishContacts, BeamFollowsItsCentreLineAndEndsTheCannon) {
    FinishFixture f;
    f.StartRun();
    f.ch->powerUp_cannon = true;
    f.ch->cannon->SetActive(true);
    f.ch->egletSpawn->SetActive(false);
    f.ch->bombCount = 2;
    fx::GameObject* beam = f.scene.CreateObject("beam");
    // The order of creation matters: centreLine must be the beam's first child, and the trigger
    // comes after it. Their x values differ, 1.2 against -2, so a midDenge taken from the trigger
    // itself would fail the check.
    f.scene.CreateObject("centreLine", beam)->setPosition(fx::Vec3(1.2f, 0, 0));
    fx::GameObject* start = f.Volume("denge", beam);
    start->setPosition(fx::Vec3(-2, 0, 0));

    f.ch->OnTriggerEnter(*start);
    EXPECT_TRUE(f.ch->denge);
    EXPECT_FLOAT_EQ(f.ch->midDenge, 1.2f) << "the first child of the trigger's parent, not the trigger";
    EXPECT_TRUE(f.Anim().GetBool("carefull"));
    EXPECT_FLOAT_EQ(f.Anim().GetLayerWeight(1), 0.0f);
    EXPECT_FALSE(f.ch->powerUp_cannon);
    EXPECT_FALSE(f.ch->cannon->activeSelf());
    EXPECT_TRUE(f.ch->egletSpawn->activeSelf());

    f.Frames(10);
    f.ch->OnTriggerEnter(*f.Volume("dengeFinish"));
    EXPECT_FALSE(f.ch->denge);
    EXPECT_FALSE(f.Anim().GetBool("carefull"));
    EXPECT_FLOAT_EQ(f.Anim().GetLayerWeight(1), 1.0f);
    // This is the z component of a quaternion, not an angle in degrees; a sideways lean left over
    // from the beam would make it non-zero.
    EXPECT_NEAR(f.character->rotation().z, 0.0f, 1e-6f) << "upright again";
}

TEST(FinishContacts, SecondDoubleSpeedPickupEndsWithTheFirst) {
    FinishFixture f;
    f.StartRun();
    fx::GameObject* a = f.Volume("speedUpTemp");
    fx::GameObject* b = f.Volume("speedUpTemp");
    // The pickup is destroyed at the end of a frame, after which the raw pointer must not be used.
    // The handle can still be tested, and is then empty.
    const fx::Obj first = a->handle();
    f.ch->OnTriggerEnter(*a);
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.character->Get<fx::Rigidbody>()->velocity().z, 14.0f);
    EXPECT_FALSE(first) << "a pickup is used once";
    f.Seconds(0.3);
    f.ch->OnTriggerEnter(*b);
    f.Seconds(0.15);
    EXPECT_TRUE(f.ch->speedUpTemp);
    f.Seconds(0.1); // 0.55 s after the first pickup, 0.25 s after the second
    EXPECT_FALSE(f.ch->speedUpTemp) << "the first sequence to end clears the double speed";
    // Now about 0.95 s after the first pickup and 0.65 s after the second, so the second sequence
    // has run out too. Its end must leave the flag cleared.
    f.Seconds(0.4);
    EXPECT_FALSE(f.ch->speedUpTemp);
    EXPECT_EQ(f.Sounds("powerUp"), 2);
}

TEST(FinishContacts, DiamondPaysTwentyFivePerLevel) {
    // Each level gets its own fixture, so sound and object counts start afresh. Starting from 100
    // coins shows that the reward is added: level 4 pays 4 * 25 = 100 and leaves 200.
    for (auto [level, coins] : {std::pair{1, 25}, std::pair{4, 100}, std::pair{10, 250}}) {
        FinishFixture f;
        f.gs->level = level;
        f.gs->myCoin = 100;
        fx::GameObject* diamond = f.Volume("Diamond");
        const fx::Obj picked = diamond->handle();
        f.ch->OnTriggerEnter(*diamond);
        EXPECT_EQ(f.gs->myCoin, 100 + coins) << "level " << level;
        EXPECT_EQ(f.Text(f.gs->myCoinText), std::to_string(100 + coins));
        EXPECT_EQ(f.Sounds("collectCoin"), 1);
        // Destruction waits for the end of a frame, so the handle tests empty only after one has
        // run.
        f.Frames(1);
        EXPECT_FALSE(picked);
        EXPECT_EQ(f.CountNamed("diamondGet"), 1);
        f.Seconds(2.1);
        EXPECT_EQ(f.CountNamed("diamondGet"), 0) << "the sparkle goes after 2 s";
    }
}

TEST(FinishContacts, PowerUpPickupEffectFollowsTheCharacterForFourSeconds) {
    for (const char* tag : {"cannon", "powerupTwo"}) {
        FinishFixture f;
        f.StartRun();
        f.Place(fx::Vec3(1, 0.2f, 30));
        f.character->setLocalScale(fx::Vec3(0.8f, 0.9f, 0.9f));
        f.ch->cannonTimer = 0;
        const fx::Obj pickup = f.Volume(tag)->handle();
        f.ch->OnTriggerEnter(*pickup);

        fx::GameObject* effect = nullptr;
        // The inScene() test passes over objects kept outside the scene, such as a template of the
        // same name, so that only the placed copy is examined.
        for (fx::GameObject* o : f.scene.AllObjects())
            if (o->name() == "getPowerUp" && o->inScene()) effect = o;
        ASSERT_NE(effect, nullptr) << tag;
        // One unit above the character, which stands at y 0.2.
        EXPECT_NEAR(effect->position().y, 1.2f, 1e-4f);
        EXPECT_NEAR(effect->localScale().x, 0.8f, 1e-5f) << "the character's size";
        // A quaternion and its negative describe the same rotation, so the dot product may be 1 or
        // -1; its absolute value is compared.
        EXPECT_NEAR(std::abs(glm::dot(effect->rotation(), fx::Euler(-90, 0, 0))), 1.0f, 1e-5f)
            << "lying back";
        EXPECT_EQ(effect->GetBehaviour<FollowingBomb>()->target.get(), f.character);
        const fx::Obj placed = effect->handle();
        f.Frames(1);
        EXPECT_FALSE(pickup);
        // With the single frame before it this stays under 4 s, and the next 0.3 s goes past it.
        f.Seconds(3.8);
        EXPECT_TRUE(placed) << tag;
        f.Seconds(0.3);
        EXPECT_FALSE(placed) << tag;
    }
}

TEST(FinishContacts, CannonAndTwoBombPickupsStartTheirPowerUps) {
    FinishFixture f;
    f.StartRun();
    f.ch->cannonTimer = 0;
    f.ch->cannonTimerFinish = 3;
    f.ch->OnTriggerEnter(*f.Volume("cannon"));
    EXPECT_TRUE(f.ch->powerUp_cannon);
    EXPECT_FLOAT_EQ(f.ch->cannonTimer, 0.4f) << "the first shot comes on the next frame";
    EXPECT_FLOAT_EQ(f.ch->cannonTimerFinish, 0.0f);
    EXPECT_TRUE(f.ch->cannon->activeSelf());
    EXPECT_FALSE(f.ch->egletSpawn->activeSelf());
    EXPECT_TRUE(f.Anim().GetBool("cannon"));

    // A non-zero start shows that the pickup resets the timer, as the 3 in cannonTimerFinish does
    // for the cannon.
    f.ch->powerUpTwoTimer = 7;
    f.ch->OnTriggerEnter(*f.Volume("powerupTwo"));
    EXPECT_TRUE(f.ch->powerUp_twoBomb);
    EXPECT_FLOAT_EQ(f.ch->powerUpTwoTimer, 0.0f);
    const fx::Color c = f.ch->eggMaterial->GetColor("_Color");
    // The extra parentheses are needed: without them the macro would split the braced colour at
    // its commas.
    EXPECT_EQ(c, (fx::Color{255, 232, 0, 255}));
}

TEST(FinishContacts, CastleBlocksBlastOnlyBeforeTheBlast) {
    for (bool alreadyBlasted : {false, true}) {
        FinishFixture f;
        f.StartRun();
        f.ch->donce = alreadyBlasted;
        f.ch->OnTriggerEnter(*f.Volume("castleBlocks"));
        // True in both rounds, so this alone proves little; bombed, the explosion and the ad
        // request tell a new blast from a repeated contact.
        EXPECT_TRUE(f.ch->donce);
        EXPECT_EQ(f.ch->bombed, !alreadyBlasted);
        EXPECT_EQ(f.CountNamed("castleExplode"), alreadyBlasted ? 0 : 1);
        EXPECT_EQ(f.Ads("RequestRewardedUpgrade"), alreadyBlasted ? 0 : 1);
    }
}

TEST(FinishContacts, RunUpStartsCannonsAndShowsTheHeldEggWithNoEggsLeft) {
    FinishFixture f;
    f.StartRun();
    // The character is given no pointer to this cannon, so the contact has to reach it through the
    // scene. No frame runs before the checks, so canAttack is set by the contact itself.
    fx::GameObject* cannonObj = f.scene.CreateObject("bigCannon");
    cannonObj->setTag("bigCannon");
    auto& cc = cannonObj->AddBehaviour<CannonController>();
    f.ch->bombCount = 0;
    f.ch->egletSpawn->SetActive(false);
    f.ch->powerUp_cannon = true;

    f.ch->OnTriggerEnter(*f.Volume("speedUp"));
    EXPECT_TRUE(cc.canAttack);
    EXPECT_TRUE(f.ch->force);
    EXPECT_FLOAT_EQ(f.ch->speed, 14.0f);
    EXPECT_FALSE(f.ch->powerUp_cannon);
    EXPECT_TRUE(f.ch->egletSpawn->activeSelf());
    EXPECT_FALSE(f.gs->inGameProgress->activeSelf());
    EXPECT_TRUE(f.cam->speedUp);
    EXPECT_TRUE(f.Anim().GetBool("force"));
}

TEST(FinishContacts, JumpTowardsTheCastleAimsAtItsFootAndPulsesTheTapHint) {
    FinishFixture f;
    f.StartRun();
    // force and the camera's speedUp are set by hand to the state the run-up contact leaves, since
    // this test does not go through that contact.
    f.ch->force = true;
    f.ch->bombCount = 1;
    f.Place(fx::Vec3(1, 0.2f, 150));
    f.cam->speedUp = true;

    f.ch->OnTriggerEnter(*f.Volume("speedDown"));
    EXPECT_TRUE(f.ch->jump);
    EXPECT_FLOAT_EQ(f.ch->speed, 0.0f);
    EXPECT_TRUE(f.ch->soundDecrease);
    const fx::Vec3 land(1, 0, 200); // 4 below and 5 beyond the castle's aim point, at the character's x
    EXPECT_NEAR(glm::length(f.ch->point[0] - fx::Vec3(1, 0.2f, 150)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(f.ch->point[2] - land), 0.0f, 1e-4f);
    // The middle point lies half way along the path and 5 above it: z is (150 + 200) / 2 = 175 and
    // y is (0.2 + 0) / 2 + 5 = 5.1.
    EXPECT_NEAR(glm::length(f.ch->point[1] - fx::Vec3(1, 5.1f, 175)), 0.0f, 1e-4f);
    EXPECT_FALSE(f.cam->speedUp);
    EXPECT_TRUE(f.cam->force);
    EXPECT_EQ(f.cam->closest.get(), f.castle);
    EXPECT_NEAR(glm::length(f.cam->offset - fx::Vec3(1.5f, 7, -5.5f)), 0.0f, 1e-5f);
    EXPECT_FALSE(f.ch->eglet1->activeSelf()) << "one egg: only the held one";
    // Taking 2 from a count of 1 would change it at once if the flight did not block the loss.
    f.ch->Count(-2, true, false);
    EXPECT_EQ(f.ch->bombCount, 1) << "hits in the flight cost nothing";
    EXPECT_FLOAT_EQ(f.Anim().GetLayerWeight(1), 0.0f);

    // The hint pulses without end until the blast cancels it.
    float biggest = 0;
    // The scale goes up and down, so the largest of twelve frames is kept; a single sample could
    // fall on a low point.
    for (int i = 0; i < 12; ++i) {
        f.Frames(1);
        biggest = std::max(biggest, f.gs->tapTap->localScale().x);
    }
    EXPECT_GT(biggest, 1.2f);
    EXPECT_GT(f.scene.liveTweens(), 0u);

    f.ch->mainMusicLoop->SetActive(true);
    f.Seconds(2.1);
    EXPECT_FALSE(f.ch->mainMusicLoop->activeSelf()) << "the music stops 2 s after the jump";
}

TEST(FinishContacts, ShortJumpRisesFourOverEightUnits) {
    FinishFixture f;
    f.StartRun();
    f.Place(fx::Vec3(0.5f, 0.2f, 40));
    f.ch->OnTriggerEnter(*f.Volume("shortJump"));
    EXPECT_TRUE(f.ch->shortJump);
    EXPECT_TRUE(f.Anim().GetBool("shortJump"));
    EXPECT_NEAR(f.ch->jumpEndPos.z, 48.0f, 1e-4f);
    // The peak is half way, at z 40 + 8 / 2 = 44, and 4 above the starting height: 0.2 + 4 = 4.2.
    EXPECT_NEAR(f.ch->shortJumpPoint[1].y, 4.2f, 1e-4f);
    EXPECT_NEAR(f.ch->shortJumpPoint[1].z, 44.0f, 1e-4f);
    f.Seconds(0.15);
    EXPECT_FALSE(f.Anim().GetBool("shortJump")) << "lowered 0.1 s later";
}

} // namespace
