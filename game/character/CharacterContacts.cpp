// The character's trigger contacts: power-ups, diamonds, the balance beam, short jumps, kill zones,
// the castle run-up and the jump towards the castle, and the three short sequences they start.
#include "game/SceneRefs.h"
#include "game/character/CameraFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/CannonController.h"
#include "game/combat/FollowingBomb.h"
#include "game/flow/Economy.h"
#include "game/flow/GameSetup.h"
#include "game/services/VibratorManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Saturate.h"
#include "platform/core/Scene.h"
#include "platform/render/model/Material.h"
#include "platform/ui/UIElement.h"

#include <string>

namespace {

constexpr const char* kWho = "MyCharacterController";
constexpr float kFlightEggSeconds = 0.05f;
// The pickup effect hovers a unit above the character, lying on its back, for 4 s.
constexpr float kPowerUpEffectRise = 1.0f;
constexpr float kPowerUpEffectTilt = -90.0f;
constexpr float kPowerUpEffectSeconds = 4.0f;
constexpr float kDiamondEffectSeconds = 2.0f;
// A short jump covers 8 units forward and peaks 4 units above the midpoint of the two ends.
constexpr float kShortJumpLength = 8.0f;
constexpr float kShortJumpPeak = 4.0f;
constexpr float kRunUpSpeed = 14.0f;
// The jump towards the castle lands 4 below and 5 beyond its aim point, peaking 5 above the middle.
constexpr float kLandBelowCastle = 4.0f;
constexpr float kLandBeyondCastle = 5.0f;
constexpr float kFlightPeak = 5.0f;
constexpr fx::Vec3 kFlightCameraOffset{1.5f, 7.0f, -5.5f};
// The tap hint pulses between scale 1 and 1.5 every 0.03 s until the blast.
constexpr float kTapHintScale = 1.5f;
constexpr float kTapHintSeconds = 0.03f;
constexpr fx::Color kTwoBombEggColour{255, 232, 0, 255};

/// Shows an egg object and grows it to the held size.
void ShowEgg(const fx::Obj& egg, float seconds, const char* field) {
    if (!egg) {
        game::WarnMissing(kWho, field);
        return;
    }
    egg->SetActive(true);
    fx::tween::Scale(egg.get(), fx::Vec3(MyCharacterController::kHeldEggScale), seconds);
}

} // namespace

void MyCharacterController::OnTriggerEnter(fx::GameObject& other) {
    const fx::Vec3 p = go().position();

    // Every comparison is made in this order; an object has one tag, so one row applies.
    if (other.CompareTag("cannon")) {
        game::PlaySound(cannonGetSound, kWho, "cannonGetSound");
        powerUp_cannon = true;
        game::SetActive(cannon, true, kWho, "cannon");
        game::SetActive(egletSpawn, false, kWho, "egletSpawn");
        game::SetAnimBool(anim, "cannon", true, kWho, "anim");
        PlacePowerUpEffect();
        Destroy(&other);
        // The shot timer starts full, so the first bullet leaves on the next frame.
        cannonTimer = kCannonInterval;
        cannonTimerFinish = 0;
    }
    if (other.CompareTag("shortJump")) {
        game::PlaySound(takla, kWho, "takla");
        StartCoroutine(jumpFinish());
        game::SetAnimBool(anim, "shortJump", true, kWho, "anim");
        shortJumpCount = 0;
        if (shortJumpPoint.size() < 3) shortJumpPoint.resize(3, fx::Vec3(0));
        shortJumpPoint[0] = p;
        shortJumpPoint[2] = p + fx::Vec3(0, 0, kShortJumpLength);
        jumpEndPos = p + fx::Vec3(0, 0, kShortJumpLength);
        shortJumpPoint[1] = (shortJumpPoint[0] + shortJumpPoint[2]) * 0.5f + fx::Vec3(0, kShortJumpPeak, 0);
        shortJump = true;
    }
    if (other.CompareTag("die")) DropByContact(true);
    // Stepping off a beam only counts while on it and not yet falling.
    if (other.CompareTag("fallDie") && !droppingDown && denge) DropByContact(true);
    if (other.CompareTag("fallDieRight") && !droppingDown && denge) DropByContact(false);
    if (other.CompareTag("Diamond")) {
        VibratorManager::GeneralInGame::Collect(gs.get());
        if (diamondGet) {
            if (fx::GameObject* fxObj = Instantiate(diamondGet.get(), p))
                Destroy(fxObj, kDiamondEffectSeconds);
        } else {
            game::WarnMissing(kWho, "diamondGet");
        }
        if (GameSetup* g = gs.get()) {
            g->myCoin = fx::SatAdd(g->myCoin, fx::SatMul(g->level, game::economy::kCoinsPerDiamondLevel));
            game::SetText(g->myCoinText, std::to_string(g->myCoin), kWho, "GameSetup.myCoinText");
        } else {
            game::WarnMissing(kWho, "gs");
        }
        game::PlaySound(collectCoin, kWho, "collectCoin");
        Destroy(&other);
    }
    if (other.CompareTag("denge")) {
        game::PlaySound(dengeSound, kWho, "dengeSound");
        // The beam's centre line is the first child of the trigger's parent.
        fx::GameObject* line = other.parent() ? other.parent()->child(0) : nullptr;
        if (line)
            midDenge = line->position().x;
        else
            game::WarnMissing(kWho, "beam centre line (first child of the \"denge\" trigger's parent)");
        denge = true;
        game::SetAnimBool(anim, "carefull", true, kWho, "anim");
        game::SetLayerWeight(anim, 1, 0, kWho, "anim");
        // A beam ends the cannon power-up at once.
        cannonTimerFinish = 0;
        powerUp_cannon = false;
        game::SetAnimBool(anim, "cannon", false, kWho, "anim");
        game::SetActive(cannon, false, kWho, "cannon");
        if (bombCount > 0) ShowEgg(egletSpawn, kHeldEggSeconds, "egletSpawn");
    }
    if (other.CompareTag("dengeFinish")) {
        game::SetAnimBool(anim, "carefull", false, kWho, "anim");
        denge = false;
        go().setRotation(fx::Identity());
        game::SetLayerWeight(anim, 1, 1, kWho, "anim");
    }
    if (other.CompareTag("speedUp")) {
        for (fx::GameObject* o : scene().FindGameObjectsWithTag("bigCannon"))
            if (auto* cc = o->GetBehaviour<CannonController>()) cc->canAttack = true;
        if (gs)
            game::SetActive(gs->inGameProgress, false, kWho, "GameSetup.inGameProgress");
        else
            game::WarnMissing(kWho, "gs");
        force = true;
        speed = kRunUpSpeed;
        powerUp_cannon = false;
        game::SetAnimBool(anim, "force", true, kWho, "anim");
        game::PlaySound(powerUp, kWho, "powerUp");
        cannonTimerFinish = 0;
        game::SetAnimBool(anim, "cannon", false, kWho, "anim");
        game::SetActive(cannon, false, kWho, "cannon");
        // The held egg shows at the castle even with no eggs left.
        ShowEgg(egletSpawn, kHeldEggSeconds, "egletSpawn");
        if (CameraFollow* cam = cameraFollow.get())
            cam->speedUp = true;
        else
            game::WarnMissing(kWho, "cameraFollow");
    }
    if (other.CompareTag("speedDown")) JumpToCastle();
    if (other.CompareTag("speedUpTemp")) {
        game::PlaySound(powerUp, kWho, "powerUp");
        speedUpTemp = true;
        Destroy(&other);
        StartCoroutine(speedUpTempFinish());
    }
    if (other.CompareTag("powerupTwo")) {
        powerUp_twoBomb = true;
        PlacePowerUpEffect();
        game::PlaySound(powerUp, kWho, "powerUp");
        Destroy(&other);
        powerUpTwoTimer = 0;
        if (eggMaterial)
            eggMaterial->SetColor("_Color", kTwoBombEggColour);
        else
            game::WarnMissing(kWho, "eggMaterial");
    }
    // Running into the castle itself blasts it, once per level (the late update may have already).
    if (other.CompareTag("castleBlocks") && !donce) {
        donce = true;
        Bomb();
        if (castleExplode && rig)
            Instantiate(castleExplode.get(), rig->position());
        else
            game::WarnMissing(kWho, "castleExplode or rig");
    }
}

void MyCharacterController::DropByContact(bool toLeft) {
    droppingDown = true;
    dropToLeft = toLeft;
    if (auto* s = dengeSound ? dengeSound->Get<fx::AudioSource>() : nullptr)
        s->Stop();
    else
        game::WarnMissing(kWho, "dengeSound");
    speed = 0;
    denge = false;
    powerUp_cannon = false;
    StartCoroutine(EndGameDrop());
    if (destroyParticle)
        Instantiate(destroyParticle.get(), go().position());
    else
        game::WarnMissing(kWho, "destroyParticle");
    game::PlaySound(gameEndSound3, kWho, "gameEndSound3");
    VibratorManager::GeneralInGame::GameOver(gs.get());
}

void MyCharacterController::PlacePowerUpEffect() {
    if (!getPowerUp) {
        game::WarnMissing(kWho, "getPowerUp");
        return;
    }
    fx::GameObject& self = go();
    fx::GameObject* effect =
        Instantiate(getPowerUp.get(), self.position() + fx::Vec3(0, kPowerUpEffectRise, 0),
                    fx::Euler(kPowerUpEffectTilt, 0, 0));
    if (!effect) return;
    effect->setLocalScale(self.localScale());
    if (auto* follow = effect->GetBehaviour<FollowingBomb>())
        follow->target = self.handle();
    else
        game::WarnMissing(kWho, "FollowingBomb on getPowerUp");
    Destroy(effect, kPowerUpEffectSeconds);
}

void MyCharacterController::JumpToCastle() {
    const fx::Vec3 p = go().position();

    // 1. Sounds; the level music fades and stops 2 s later.
    game::PlaySound(jumpSound, kWho, "jumpSound");
    StartCoroutine(musicSetActive());
    soundDecrease = true;
    game::PlaySound(countDown, kWho, "countDown");

    // 2. The run stops; the flight takes over.
    speed = 0;
    game::SetAnimBool(anim, "jump", true, kWho, "anim");
    CameraFollow* cam = cameraFollow.get();
    if (cam) {
        cam->speedUp = false;
        cam->force = true;
    } else {
        game::WarnMissing(kWho, "cameraFollow");
    }

    // 3. Eggs in both hands for the flight: the second only with two or more eggs.
    game::SetActive(eglet1, true, kWho, "eglet1");
    if ((bombCount == 0 || bombCount == 1) && eglet1) eglet1->SetActive(false);
    if (egletSpawn && !egletSpawn->activeSelf()) ShowEgg(eglet2, kFlightEggSeconds, "eglet2");
    if (eglet1) fx::tween::Scale(eglet1.get(), fx::Vec3(kHeldEggScale), kFlightEggSeconds);

    // 4. The flight curve: from here to the foot of the castle, over a peak.
    if (point.size() < 3) point.resize(3, fx::Vec3(0));
    if (fx::GameObject* c = castle.get()) {
        const fx::Vec3 cp = c->position();
        point[0] = p;
        point[2] = fx::Vec3(p.x, cp.y - kLandBelowCastle, cp.z + kLandBeyondCastle);
        point[1] = (point[0] + point[2]) * 0.5f + fx::Vec3(0, kFlightPeak, 0);
    } else {
        // Without a castle the flight stays where it is rather than chase an old curve.
        game::WarnMissing(kWho, "castle");
        point[0] = point[1] = point[2] = p;
    }

    // 5. Off we go.
    jump = true;
    game::SetLayerWeight(anim, 1, 0, kWho, "anim");

    // 6. The camera frames the castle.
    if (cam) {
        cam->offset = kFlightCameraOffset;
        cam->closest = castle;
    }

    // 7. The tap hint pulses until the blast cancels it.
    fx::GameObject* hint = gs ? gs->tapTap.get() : nullptr;
    if (hint) {
        hint->setLocalScale(fx::Vec3(1));
        fx::tween::Scale(hint, fx::Vec3(kTapHintScale), kTapHintSeconds, fx::Ease::Linear, {}, true);
    } else {
        game::WarnMissing(kWho, "GameSetup.tapTap");
    }
}

fx::Co MyCharacterController::jumpFinish() {
    co_await fx::WaitSeconds(0.1);
    game::SetAnimBool(anim, "shortJump", false, kWho, "anim");
}

fx::Co MyCharacterController::musicSetActive() {
    co_await fx::WaitSeconds(2.0);
    game::SetActive(mainMusicLoop, false, kWho, "mainMusicLoop");
}

fx::Co MyCharacterController::speedUpTempFinish() {
    co_await fx::WaitSeconds(0.5);
    // The first of overlapping double speeds to end clears it.
    speedUpTemp = false;
}
