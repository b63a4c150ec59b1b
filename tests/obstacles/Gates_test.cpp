// Gates and ball pairs with their plate, ball zones, ice creams and lava.
#include "tests/obstacles/ObstacleFixture.h"

#include "game/combat/Bullet.h"
#include "game/obstacles/BallDontTouchController.h"
#include "game/obstacles/BallScalerController.h"
#include "game/obstacles/BallTouchedController.h"
#include "game/obstacles/DondurmaController.h"
#include "game/obstacles/FireLavaController.h"
#include "game/obstacles/GateController.h"
#include "game/obstacles/GateReceiverController.h"

#include <gtest/gtest.h>

namespace {

using fxtest::ObstacleFixture;

// Forty units along z, out of physics reach of the character, so obstacles placed here meet it
// through the direct OnTriggerEnter calls alone.
constexpr fx::Vec3 kAway{0, 0, 40};

// A gate and its plate as siblings under one group. The shared parent is the one tie the fixture
// makes between them; the plate is handed no reference to the gate. Put reads positions as local
// when it gets a parent, so in the world the gate stands at z 40 and the plate at z 37. The tests
// run a frame for set-up before touching either.
struct GateGroup : ObstacleFixture {
    GateGroup() {
        group = scene.CreateObject("gateGroup");
        group->setPosition(kAway);
        gate = &Put<GateController>(fx::Vec3(0, 1, 0), fx::Vec3(1), group, "gate");
        plate = &Put<GateReceiverController>(fx::Vec3(0, 0, -3), fx::Vec3(2, 0.2f, 1), group, "plate");
        plate->Tick = Sound("tick");
    }
    fx::GameObject* group = nullptr;
    GateController* gate = nullptr;
    GateReceiverController* plate = nullptr;
};

TEST(Gate, PulsesUntilItsPlateIsSteppedOnThenStaysAtOne) {
    GateGroup f;
    f.Frame();
    // Run rounds to frames of 1/60 s, so this is 6 frames up to 5.5. The next 15 frames reach the
    // middle of the way back, (5.5 + 1) / 2 = 3.25.
    f.Run(0.1);
    EXPECT_NEAR(f.gate->go().localScale().x, 5.5f, 1e-3f) << "up in 0.1 s";
    f.Run(0.25);
    EXPECT_NEAR(f.gate->go().localScale().x, 3.25f, 0.1f) << "half way down in 0.25 s";
    f.plate->OnTriggerEnter(*f.character);
    EXPECT_TRUE(f.gate->broken);
    // Read with no frame in between, so the plate has to move inside the trigger call itself. The
    // values are local to the group.
    EXPECT_EQ(f.plate->go().localPosition(), fx::Vec3(0, -0.75f, -1.67f));
    EXPECT_EQ(f.Sounds("tick"), 1);
    f.Run(0.05);
    EXPECT_NEAR(f.gate->go().localScale().x, 1.0f, 1e-4f) << "back to 1 within 0.05 s";
    // Ninety frames are 1.5 s, longer than a whole pulse of about 0.6 s (0.1 s up, 0.5 s down), so
    // a pulse still running would show up here.
    for (int i = 0; i < 90; ++i) {
        f.Frame();
        ASSERT_NEAR(f.gate->go().localScale().x, 1.0f, 1e-4f) << "pulse stopped, frame " << i;
    }
    f.plate->OnTriggerEnter(*f.character); // stepped on again
    EXPECT_EQ(f.Sounds("tick"), 2);
    f.plate->OnTriggerEnter(*f.stranger());
    EXPECT_EQ(f.Sounds("tick"), 2) << "only the character presses the plate";
    EXPECT_EQ(f.ch->bombCount, 10) << "the plate costs nothing";
}

TEST(Gate, ADisarmedGateStillCostsOneEgg) {
    GateGroup f;
    f.Frame();
    f.plate->OnTriggerEnter(*f.character);
    f.Frame();
    f.gate->OnTriggerEnter(*f.character);
    f.gate->OnTriggerEnter(*f.character);
    EXPECT_EQ(f.ch->bombCount, 9);
}

TEST(BallPair, ItsPlateDisarmsBothBallsWhichStayAtPointEight) {
    ObstacleFixture f;
    fx::GameObject* group = f.scene.CreateObject("ballPair");
    group->setPosition(kAway);
    auto& a = f.Put<BallScalerController>(fx::Vec3(-1, 1, 0), fx::Vec3(1), group, "ball");
    auto& b = f.Put<BallScalerController>(fx::Vec3(1, 1, 0), fx::Vec3(1), group, "ball");
    // A sibling without a ball behaviour: the plate has to get past it and still reach both balls.
    f.scene.CreateObject("decor", group);
    auto& plate = f.Put<GateReceiverController>(fx::Vec3(0, 0, -3), fx::Vec3(1), group, "plate");
    plate.Tick = f.Sound("tick");
    f.Frame();
    f.Run(0.2);
    EXPECT_NEAR(a.go().localScale().y, 1.8f, 1e-3f);
    plate.OnTriggerEnter(*f.character);
    f.Run(2.0);
    for (BallScalerController* ball : {&a, &b}) {
        EXPECT_TRUE(ball->broken);
        EXPECT_EQ(ball->go().localScale(), fx::Vec3(0.8f));
    }
    EXPECT_EQ(f.Sounds("tick"), 1);
}

TEST(BallZone, KicksItsBallsBackAndUpAndRemovesThemAfterThreeSeconds) {
    ObstacleFixture f;
    fx::GameObject* zone = f.scene.CreateObject("zone");
    zone->setPosition(kAway);
    auto& z = zone->AddBehaviour<BallDontTouchController>();
    z.Tick = f.Sound("tick");
    std::vector<BallTouchedController*> balls;
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        auto& ball = f.Put<BallTouchedController>(fx::Vec3(x, 1, 0), fx::Vec3(0.6f), zone, "ball");
        auto* rb = ball.go().Get<fx::Rigidbody>();
        // Put makes bodies kinematic, and the kick could not push such a body. Gravity stays off
        // from Put, which keeps the ball at its height until then.
        rb->isKinematic = false; // a free ball floating over the track
        balls.push_back(&ball);
    }
    std::vector<fx::Vec3> start;
    f.Frame();
    for (auto* b : balls)
        start.push_back(b->go().position());
    z.OnTriggerEnter(*f.character);
    EXPECT_EQ(f.Sounds("tick"), 1);
    f.Run(0.5);
    for (std::size_t i = 0; i < balls.size(); ++i) {
        EXPECT_TRUE(balls[i]->broken);
        const fx::Vec3 p = balls[i]->go().position();
        EXPECT_LT(p.z, start[i].z - 2) << "kicked backwards";
        EXPECT_GT(p.y, start[i].y) << "and up";
        EXPECT_NEAR(p.x, start[i].x, 1.0f) << "with a small sideways part";
    }
    // A kicked ball meeting the character still costs one egg, once.
    balls[0]->OnTriggerEnter(*f.character);
    balls[0]->OnTriggerEnter(*f.character);
    EXPECT_EQ(f.ch->bombCount, 9);
    // Together with the 0.5 s above this makes 2.9 s since the kick, just short of the three
    // seconds; the next 0.2 s passes them. Live counts by object name, so the pointers in balls
    // are not used once their objects are gone.
    f.Run(2.4);
    EXPECT_EQ(f.Live("ball"), 3);
    f.Run(0.2);
    EXPECT_EQ(f.Live("ball"), 0);
}

TEST(IceCream, TurnsUprightOnceByTheCharacterOrAnExplosionAndIsHarmlessAfter) {
    struct Case {
        const char* firstTag;
        bool force;
        int eggsLost;
        bool flinch;
    };
    // An explosion turns the ice cream for free. The character pays an egg in either mode, so the
    // last two rows differ in the flinch alone.
    const Case cases[] = {
        {"explosionBullet", false, 0, false}, {"Player", false, 1, true}, {"Player", true, 1, false}};
    for (const Case& c : cases) {
        ObstacleFixture f;
        auto& ice = f.Put<DondurmaController>(kAway);
        ice.go().setTag("gunExplodeDondurma");
        ice.go().setRotation(fx::Euler(0, 30, 20));
        f.ch->force = c.force;
        fx::GameObject* blast = f.scene.CreateObject("blast");
        blast->setTag("explosionBullet");
        f.Frame();
        ice.OnTriggerEnter(std::string(c.firstTag) == "Player" ? *f.character : *blast);
        EXPECT_TRUE(ice.hurt.donce) << c.firstTag;
        EXPECT_EQ(f.Shot(), c.flinch) << c.firstTag << c.force;
        f.Run(0.1);
        const fx::Vec3 up = ice.go().rotation() * fx::Vec3(0, 1, 0);
        EXPECT_NEAR(fx::Distance(up, fx::Vec3(0, 1, 0)), 0, 1e-3f) << c.firstTag << " upright in 0.1 s";
        // The up axis does not change under a turn about y, so the check above would pass with the
        // placed 30 degrees still there; the forward axis shows that they are gone too.
        EXPECT_NEAR(fx::Distance(ice.go().rotation() * fx::Vec3(0, 0, 1), fx::Vec3(0, 0, 1)), 0, 1e-3f);
        // Afterwards the character pays nothing and bullets fly through.
        ice.OnTriggerEnter(*f.character);
        ice.OnTriggerEnter(*blast);
        EXPECT_EQ(f.ch->bombCount, 10 - c.eggsLost) << c.firstTag;
        fx::GameObject* bt = f.scene.CreateTemplate("bullet");
        bt->Add<fx::Rigidbody>().useGravity = false;
        bt->AddBehaviour<Bullet>().explode = f.explosion->handle();
        // Held by handle because the bullet may be destroyed before the last check, and a handle
        // to a destroyed object tests false. It starts at z 2, far from the ice cream, so their
        // contact is the direct call below.
        fx::Obj bullet = f.scene.Instantiate(bt, fx::Vec3(0, 1, 2))->handle();
        f.Frame();
        bullet->GetBehaviour<Bullet>()->OnTriggerEnter(ice.go());
        f.Frame();
        EXPECT_TRUE(bullet) << c.firstTag << " the bullet does not explode on a turned ice cream";
    }
}

// The counterpart of the test above: same bullet and same call, but no earlier contact has set
// donce. It keeps the survival check there from passing merely because bullets never explode in
// this scene.
TEST(IceCream, AnUnturnedOneStopsBullets) {
    ObstacleFixture f;
    auto& ice = f.Put<DondurmaController>(kAway);
    ice.go().setTag("gunExplodeDondurma");
    fx::GameObject* bt = f.scene.CreateTemplate("bullet");
    bt->Add<fx::Rigidbody>().useGravity = false;
    bt->AddBehaviour<Bullet>().explode = f.explosion->handle();
    fx::Obj bullet = f.scene.Instantiate(bt, fx::Vec3(0, 1, 2))->handle();
    f.Frame();
    bullet->GetBehaviour<Bullet>()->OnTriggerEnter(ice.go());
    f.Frame();
    EXPECT_FALSE(bullet);
}

TEST(Lava, OneEggAndOneHissHoweverLongTheCharacterStays) {
    ObstacleFixture f;
    auto& lava = f.Put<FireLavaController>(fx::Vec3(0, 0, 3), fx::Vec3(3, 0.5f, 3));
    lava.lavaSound = f.Sound("lava");
    f.ch->force = true; // the lava flinches in force mode too
    f.Frame();
    bool flinched = false;
    // Here the contact comes from physics. The box spans z 1.5 to 4.5, so steps of 0.1 keep the
    // character inside for some 30 frames, about half a second. The flinch is over before the walk
    // ends, so it is collected on the way and must be off afterwards.
    for (float z = 0; z <= 6; z += 0.1f) {
        f.Place(fx::Vec3(0, 0.2f, z));
        f.Frame();
        flinched = flinched || f.Shot();
    }
    EXPECT_TRUE(flinched);
    EXPECT_EQ(f.ch->bombCount, 9);
    EXPECT_EQ(f.Sounds("lava"), 1);
    EXPECT_FALSE(f.Shot());
}

} // namespace
