// The character's timed power-ups, the power phase before the castle, the blast trigger and the
// shop upgrades applied by Upgrade.
#include "platform/audio/AudioSource.h"
#include "tests/character/RunFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fxtest::RunFixture;

// 0.125 s is exact in binary, so timer sums land exactly on 0.4 / 5 / 8 / 10 / 15 s boundaries.
constexpr double kDt = 0.125;

std::vector<fx::GameObject*> Named(RunFixture& f, const std::string& name) {
    std::vector<fx::GameObject*> out;
    for (fx::GameObject* o : f.scene.AllObjects())
        if (o->name() == name && !o->destroyed()) out.push_back(o);
    return out;
}

TEST(CharacterCannon, ShotsEveryIntervalPlusOvershootFirstOnTheNextFrame) {
    struct Case {
        bool gunUpgrade;
        int lastFrame;      // the frame whose update ends the power-up (5 s or 8 s)
        int bulletsPerShot; // two side by side with the gun upgrade
    };
    for (const Case& c : {Case{false, 40, 1}, Case{true, 64, 2}}) {
        SCOPED_TRACE(c.gunUpgrade ? "gun upgrade" : "plain");
        RunFixture f; // not started: no targeting turns the character (and its socket)
        f.Place(fx::Vec3(0, 0.2f, 0));
        f.ch->gunUpgrade = c.gunUpgrade;
        f.ch->bombCount = 3;
        // As the "cannon" contact leaves it.
        f.ch->powerUp_cannon = true;
        f.ch->cannonTimer = 0.4f;
        f.ch->cannonTimerFinish = 0;
        f.ch->cannon->SetActive(true);
        f.ch->egletSpawn->SetActive(false);
        f.Anim().SetBool("cannon", true);

        std::vector<int> shotFrames;
        int bullets = 0;
        for (int frame = 1; frame <= c.lastFrame; ++frame) {
            f.Frame(kDt);
            const int now = f.CountNamed("bullet");
            if (now > bullets) shotFrames.push_back(frame);
            if (now > bullets) {
                EXPECT_EQ(now - bullets, c.bulletsPerShot);
            }
            bullets = now;
            if (frame < c.lastFrame) {
                ASSERT_TRUE(f.ch->powerUp_cannon) << frame;
            }
        }
        // The timer restarts at 0, so 0.4 s takes four 0.125 s frames (0.5 s), not three or four
        // in turn as carrying the remainder would: shots on frames 1, 5, 9, ...
        ASSERT_FALSE(shotFrames.empty());
        EXPECT_EQ(shotFrames.front(), 1);
        for (std::size_t i = 1; i < shotFrames.size(); ++i)
            EXPECT_EQ(shotFrames[i] - shotFrames[i - 1], 4);
        EXPECT_EQ(static_cast<int>(shotFrames.size()), (c.lastFrame + 3) / 4);

        // Ended: the gun put away, the held egg back.
        EXPECT_FALSE(f.ch->powerUp_cannon);
        EXPECT_FLOAT_EQ(f.ch->cannonTimerFinish, 0.0f);
        EXPECT_FALSE(f.Anim().GetBool("cannon"));
        EXPECT_FALSE(f.ch->cannon->activeSelf());
        EXPECT_TRUE(f.ch->egletSpawn->activeSelf());
        f.Frames(2, kDt);
        EXPECT_EQ(f.ch->egletSpawn->localScale(), fx::Vec3(0.6f));
        EXPECT_EQ(f.CountNamed("bullet"), bullets); // no shot after the end

        // Bullets leave the socket with no rotation, beside it with the gun upgrade.
        const fx::Vec3 socket = f.ch->bulletSocket->position();
        for (fx::GameObject* b : Named(f, "bullet")) {
            const float dx = b->position().x - f.Pos().x; // the character did not move sideways
            EXPECT_FLOAT_EQ(std::fabs(dx), c.gunUpgrade ? 0.3f : 0.0f);
            EXPECT_EQ(b->rotation(), fx::Identity());
            EXPECT_FLOAT_EQ(b->position().y, socket.y);
        }
        if (!c.gunUpgrade) {
            EXPECT_EQ(f.scene.counters().haptics["GeneralInGame.Collect"], bullets);
        }
    }
}

TEST(CharacterCannon, EndingWithoutEggsKeepsTheHandEmpty) {
    RunFixture f;
    f.StartRun();
    f.ch->bombCount = 0;
    f.ch->powerUp_cannon = true;
    f.ch->cannonTimerFinish = 4.9f;
    f.ch->egletSpawn->SetActive(false);
    f.Frame(kDt);
    EXPECT_FALSE(f.ch->powerUp_cannon);
    EXPECT_FALSE(f.ch->egletSpawn->activeSelf());
}

TEST(CharacterTwoBomb, SecondPickupRestartsTheCount) {
    const fx::Color blue{69, 124, 255, 255}, yellow{255, 232, 0, 255};
    struct Case {
        bool eggUpgrade;
        int framesOfPowerUp; // 10 s or 15 s
    };
    for (const Case& c : {Case{false, 80}, Case{true, 120}}) {
        SCOPED_TRACE(c.eggUpgrade ? "egg upgrade" : "plain");
        RunFixture f;
        f.ch->eggUpgrade = c.eggUpgrade;
        auto pickup = [&] { // what the "powerupTwo" contact sets
            f.ch->powerUp_twoBomb = true;
            f.ch->powerUpTwoTimer = 0;
            f.ch->eggMaterial->SetColor("_Color", yellow);
        };
        pickup();
        f.Frames(48, kDt); // 6 s in
        ASSERT_TRUE(f.ch->powerUp_twoBomb);
        pickup();
        f.Frames(c.framesOfPowerUp - 1, kDt); // past where the first would have ended
        EXPECT_TRUE(f.ch->powerUp_twoBomb);
        EXPECT_EQ(f.ch->eggMaterial->GetColor("_Color"), yellow);
        f.Frame(kDt);
        EXPECT_FALSE(f.ch->powerUp_twoBomb);
        EXPECT_EQ(f.ch->eggMaterial->GetColor("_Color"), blue);
    }
}

TEST(CharacterPowerPhase, BarDrainsGainsPerPressAndStaysInRange) {
    struct Case {
        const char* name;
        float timeScale;
        float fill;
        bool press;
        float expect;
    };
    const Case cases[] = {
        {"drains one per scaled second", 1, 0.5f, false, 0.375f},
        {"a press adds 0.1 after the drain", 1, 0.5f, true, 0.475f},
        {"never below empty", 1, 0.05f, false, 0},
        {"a press from empty", 1, 0.05f, true, 0.1f},
        {"a quarter as fast at time scale 0.25", 0.25f, 0.5f, false, 0.46875f},
        {"never above full", 0.25f, 0.95f, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture f;
        f.ch->powerTap = true;
        f.SetFill(c.fill);
        f.scene.timeScale = c.timeScale;
        f.Frame(kDt, [&](fx::Input& in) {
            if (c.press) in.PointerDown(fx::Vec2(270, 500));
        });
        EXPECT_FLOAT_EQ(f.Fill(), c.expect);
        // The pelvis swells with the charge after the drain.
        const float d = std::max(0.0f, c.fill - static_cast<float>(kDt) * c.timeScale);
        EXPECT_EQ(f.ch->rigPelvis->localScale(), fx::Vec3(1 + d / 1.3f, 1 + d / 1.2f, 1 + d / 1.2f));
        EXPECT_EQ(f.scene.counters().haptics["GeneralInGame.LastSecondsVibration"], c.press ? 1 : 0);
    }
}

TEST(CharacterPowerPhase, EveryPressClicksHigherAsTheBarFills) {
    RunFixture f;
    f.ch->powerTap = true;
    f.ch->powerGO->SetActive(true);
    auto& click = f.ch->powerGO->Add<fx::AudioSource>();
    click.clip = "powerTap";
    f.SetFill(0);
    f.scene.timeScale = 0.25f;
    std::vector<float> pitches;
    for (int i = 0; i < 14; ++i) {
        const bool press = i % 2 == 0; // a press every other frame, as fast as the bot taps
        f.Frame(1.0 / 60, [&](fx::Input& in) {
            if (press) in.PointerDown(fx::Vec2(270, 500));
            else in.PointerUp(fx::Vec2(270, 500));
        });
        if (press) pitches.push_back(click.pitch);
    }
    EXPECT_EQ(f.scene.counters().sounds["powerTap"], 7) << "one click per press, none between";
    for (std::size_t i = 1; i < pitches.size(); ++i)
        EXPECT_GT(pitches[i], pitches[i - 1]) << "press " << i << " climbs over the one before";
    EXPECT_GT(pitches.front(), 1.0f);
    EXPECT_LT(pitches.back(), 2.0f) << "within an octave";
}

TEST(CharacterPowerPhase, StartsOnceAt30AndAHalfUnitsAndTheBlastOnceAtSix) {
    RunFixture f;
    f.StartRun();
    f.blastPoint->setPosition(fx::Vec3(0, 0.2f, 100)); // at the character's running height
    f.SetFill(0.7f);

    f.Place(fx::Vec3(0, 0.2f, 100 - 30.6f));
    f.Frame();
    EXPECT_FALSE(f.ch->scale);
    EXPECT_FLOAT_EQ(f.scene.timeScale, 1.0f);

    f.Place(fx::Vec3(0, 0.2f, 100 - 30.5f));
    f.Frame();
    EXPECT_TRUE(f.ch->scale);
    EXPECT_TRUE(f.ch->powerTap);
    EXPECT_FLOAT_EQ(f.scene.timeScale, 0.25f);
    EXPECT_TRUE(f.ch->powerGO->activeSelf());
    EXPECT_FLOAT_EQ(f.Fill(), 0.0f);

    // Once per level: with time restored (as the blast does), coming closer changes nothing.
    f.scene.timeScale = 1;
    f.SetFill(0.4f);
    f.Place(fx::Vec3(0, 0.2f, 100 - 10));
    f.Frames(3);
    EXPECT_FLOAT_EQ(f.scene.timeScale, 1.0f);
    EXPECT_GT(f.Fill(), 0.3f);
    EXPECT_FALSE(f.ch->donce);

    f.Place(fx::Vec3(0, 0.2f, 100 - 6.01f));
    f.Frame();
    EXPECT_FALSE(f.ch->donce);
    f.Place(fx::Vec3(0, 0.2f, 100 - 6));
    f.Frame();
    EXPECT_TRUE(f.ch->donce);
    ASSERT_EQ(f.CountNamed("castleExplode"), 1);
    EXPECT_EQ(Named(f, "castleExplode")[0]->position(), f.ch->rig->position());
    f.Place(fx::Vec3(0, 0.2f, 100 + 3));
    f.Frames(5);
    EXPECT_EQ(f.CountNamed("castleExplode"), 1);

    // The next level clears both flags; then each happens again, once.
    f.ch->donce = false;
    f.ch->scale = false;
    f.Frame();
    EXPECT_EQ(f.CountNamed("castleExplode"), 2);
    EXPECT_TRUE(f.ch->scale);
    EXPECT_FLOAT_EQ(f.scene.timeScale, 0.25f); // the blast restores it a moment later
}

TEST(CharacterUpgrade, ShopLevelsSetTemplatesClipSpeedEggsAndSize) {
    struct Case {
        float area, attackSpeed;
        int startBombCount;
        float explode, explodeChild, marker, clipSpeed, size;
    };
    const Case cases[] = {
        {0, 0, 3, 0.8f, 0.8f, 0.5f, 1.5f, 0.575f + 0.15f},
        {10, 75, 3, 1.0f, 0.7f, 0.7f, 3.0f, 0.575f + 0.15f},
        {5, 10, 10, 0.9f, 0.75f, 0.6f, 1.7f, 0.575f + 0.5f},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.ch->areaOfEffect = c.area;
        f.ch->attackSpeed = c.attackSpeed;
        f.ch->startBombCount = c.startBombCount;
        f.ch->bombCount = 42;
        f.ch->Upgrade();
        EXPECT_FLOAT_EQ(f.ch->particleExplode->localScale().x, c.explode);
        EXPECT_FLOAT_EQ(f.ch->particleExplode->child(0)->localScale().y, c.explodeChild);
        EXPECT_FLOAT_EQ(f.ch->area->localScale().z, c.explode);
        EXPECT_FLOAT_EQ(f.ch->targetShow->localScale().x, c.marker);
        EXPECT_FLOAT_EQ(f.Anim().GetFloat("attackSpeed"), c.clipSpeed);
        EXPECT_EQ(f.ch->bombCount, c.startBombCount);
        EXPECT_EQ(f.ch->bombCountText->Get<fx::UIElement>()->text.text, std::to_string(c.startBombCount));
        EXPECT_NEAR(f.character->localScale().x, c.size, 1e-6f);
        EXPECT_NEAR(f.character->localScale().y, c.size + 0.1f, 1e-6f);
        EXPECT_NEAR(f.character->localScale().z, c.size + 0.1f, 1e-6f);
        // Later copies of the templates come out at the new size.
        fx::GameObject* copy = f.scene.Instantiate(f.ch->targetShow.get(), fx::Vec3(0));
        EXPECT_FLOAT_EQ(copy->localScale().x, c.marker);
    }
}

TEST(CharacterRun, StartedRaisedOnceAndMusicFades) {
    RunFixture f;
    f.Frame();
    EXPECT_FALSE(f.Anim().GetBool("started"));
    f.StartRun();
    f.Frame();
    EXPECT_TRUE(f.ch->started);
    EXPECT_TRUE(f.Anim().GetBool("started"));
    // Once raised this level, the update leaves the parameter to the finish sequences.
    f.Anim().SetBool("started", false);
    f.Frame();
    EXPECT_FALSE(f.Anim().GetBool("started"));

    auto* music = f.ch->mainMusicLoop->Get<fx::AudioSource>();
    music->volume = 0.65f;
    f.ch->soundDecrease = true;
    f.Frame(kDt * 0.5); // 8 x dt = 0.5 of the way to silence
    EXPECT_FLOAT_EQ(music->volume, 0.325f);
}

TEST(CharacterRun, FirstFrameReseatsTheCloth) {
    RunFixture f;
    f.Frame();
    EXPECT_EQ(f.ch->cloth->Get<fx::Cloth>()->restarts, 1);
    EXPECT_TRUE(f.ch->cloth->Get<fx::Cloth>()->enabled);
    f.Frames(3);
    EXPECT_EQ(f.ch->cloth->Get<fx::Cloth>()->restarts, 1);
}

} // namespace
