// The character's creation, first frame, per-frame update and late update, and Upgrade.
// Targeting, throwing, the egg count, the castle blast and the trigger contacts live in their own
// files.
#include "game/character/MyCharacterController.h"

#include "game/SceneRefs.h"
#include "game/character/CameraFollow.h"
#include "game/flow/Economy.h"
#include "game/flow/GameSetup.h"
#include "game/services/VibratorManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/UIElement.h"

#include <cmath>
#include <string>

namespace {

constexpr const char* kWho = "MyCharacterController";

// Cannon power-up: a shot every kCannonInterval, for a time the gun upgrade lengthens; the
// two-bomb power-up's time, likewise with the egg upgrade. The shop sells those upgrades by their
// times, so they are the economy's (Economy.h).
using game::economy::kCannonSeconds;
using game::economy::kCannonSecondsUpgraded;
using game::economy::kTwoBombSeconds;
using game::economy::kTwoBombSecondsUpgraded;
constexpr float kBulletSideOffset = 0.3f;
constexpr fx::Color kEggColour{69, 124, 255, 255};
// A short jump's progress grows 1.5 per second: 2/3 s in the air.
constexpr float kShortJumpRate = 1.5f;
constexpr float kGroundY = 0.2f;
constexpr float kMusicFadeRate = 8.0f;
// Drag steering.
constexpr float kDeadZonePixels = 50.0f;
constexpr float kUnitsPerPixel = 0.015f;
constexpr float kBeamDegreesPerPixel = -0.17f;
constexpr float kTrackHalfWidth = 2.6f;
// Balance beam: the lean grows by itself, and past q = 0.35 (about 41 degrees) the character falls.
constexpr float kBeamPull = 2.0f;
constexpr float kLeanBase = 20.0f;
constexpr float kLeanFall = 0.35f;
constexpr float kFallForce = 200.0f;
constexpr float kFallSpinDegrees = 300.0f;
// The castle: the blast fires 6 units before toExplodePos; the power phase starts 30.5 units away.
constexpr float kBlastDistance = 6.0f;
constexpr float kPowerPhaseDistance = 30.5f;
constexpr float kPowerPhaseTimeScale = 0.25f;
constexpr float kPowerPerTap = 0.1f;
// The tap's click plays at this pitch on an empty bar and this much higher on a full one: the
// taps climb as the charge builds.
constexpr float kTapPitchEmpty = 1.0f;
constexpr float kTapPitchRise = 0.85f;

fx::Vec3 Bezier(const fx::Vec3List& p, float t) {
    return fx::Lerp(fx::Lerp(p[0], p[1], t), fx::Lerp(p[1], p[2], t), t);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A missing cloth the content promised is reported once and the step skipped.

static void RestartCloth(const fx::Obj& cloth) {
    fx::Cloth* c = cloth ? cloth->Get<fx::Cloth>() : nullptr;
    if (!c) {
        game::WarnMissing(kWho, "cloth");
        return;
    }
    c->SetEnabled(false);
    c->SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------

void MyCharacterController::Awake() {
    gs = game::FindBehaviour<GameSetup>(scene(), "GameSetup");
    if (!gs) game::WarnMissing(kWho, "GameSetup");
}

void MyCharacterController::Start() {
    // Switching the cloth off and on re-seats it on the pose of the first frame.
    RestartCloth(cloth);
}

void MyCharacterController::Update() {
    const float dt = deltaTime();
    fx::GameObject& self = go();

    // 1. Cannon power-up: a shot whenever 0.4 s have gone by; the timer restarts at 0, so each
    //    interval is 0.4 s plus the part of a frame by which it overshot.
    if (powerUp_cannon) {
        cannonTimer += dt;
        cannonTimerFinish += dt;
        if (cannonTimer >= kCannonInterval) {
            cannonTimer = 0;
            fx::GameObject* socket = bulletSocket.get();
            if (!bullet || !socket) {
                game::WarnMissing(kWho, "bullet or bulletSocket");
            } else if (!gunUpgrade) {
                Instantiate(bullet.get(), socket->position());
                VibratorManager::GeneralInGame::Collect(gs.get());
            } else {
                const fx::Vec3 s = socket->position();
                Instantiate(bullet.get(), s + fx::Vec3(kBulletSideOffset, 0, 0));
                Instantiate(bullet.get(), s - fx::Vec3(kBulletSideOffset, 0, 0));
            }
        }
        if (cannonTimerFinish >= (gunUpgrade ? kCannonSecondsUpgraded : kCannonSeconds) && powerUp_cannon) {
            cannonTimerFinish = 0;
            powerUp_cannon = false;
            if (fx::Animator* a = game::AnimOf(anim, kWho, "anim")) a->SetBool("cannon", false);
            game::SetActive(cannon, false, kWho, "cannon");
            if (bombCount > 0 && egletSpawn) {
                egletSpawn->SetActive(true);
                fx::tween::Scale(egletSpawn.get(), fx::Vec3(kHeldEggScale), kHeldEggSeconds);
            }
        }
    }

    // 2. Power phase: the bar drains by one per scaled second and each press adds 0.1; the pelvis
    //    swells with the charge.
    if (powerTap) {
        if (fx::UIElement* bar = game::UiOf(powerFill, kWho, "powerFill")) {
            float f = fx::Clamp01(bar->image.fillAmount - dt);
            bar->image.fillAmount = f;
            if (rigPelvis) rigPelvis->setLocalScale(fx::Vec3(1 + f / 1.3f, 1 + f / 1.2f, 1 + f / 1.2f));
            if (input().GetMouseButtonDown(0)) {
                bar->image.fillAmount = fx::Clamp01(f + kPowerPerTap);
                VibratorManager::GeneralInGame::LastSecondsVibration(gs.get());
                // The bar's click, climbing with the charge (up to almost an octave at full).
                if (fx::GameObject* g = powerGO.get())
                    if (auto* click = g->Get<fx::AudioSource>()) {
                        click->pitch = kTapPitchEmpty + kTapPitchRise * bar->image.fillAmount;
                        click->Play();
                    }
            }
        }
    }

    // 3. Short jump: height and depth follow the jump curve; x stays the steering's.
    if (shortJump && shortJumpCount < 1 && shortJumpPoint.size() >= 3) {
        const fx::Vec3 p = Bezier(shortJumpPoint, fx::Clamp01(shortJumpCount));
        self.setPosition(fx::Vec3(self.position().x, p.y, p.z));
        shortJumpCount += kShortJumpRate * dt;
    }

    // 4. Ground hold: once past the latest landing point (always, before the first jump of a
    //    level) the character runs at height 0.2.
    if (jumpEndPos.z - self.position().z <= 0 && !droppingDown && !saveTheGirl && !jump) {
        shortJump = false;
        const fx::Vec3 p = self.position();
        self.setPosition(fx::Vec3(p.x, kGroundY, p.z));
    }

    // 5. Two-bomb power-up: the timer restarts only with the next pickup.
    if (powerUp_twoBomb) powerUpTwoTimer += dt;
    if (powerUpTwoTimer >= (eggUpgrade ? kTwoBombSecondsUpgraded : kTwoBombSeconds) && powerUp_twoBomb) {
        powerUp_twoBomb = false;
        if (eggMaterial)
            eggMaterial->SetColor("_Color", kEggColour);
        else
            game::WarnMissing(kWho, "eggMaterial");
    }

    // 6. Targeting while the run is on; the "started" parameter is raised once per level.
    if (gs && gs->gameStarted) {
        GetClosestEnemy();
        if (!started) {
            started = true;
            if (fx::Animator* a = game::AnimOf(anim, kWho, "anim")) a->SetBool("started", true);
        }
    }

    // 7. Music fade towards silence before the castle.
    if (soundDecrease && mainMusicLoop) {
        if (auto* music = mainMusicLoop->Get<fx::AudioSource>())
            music->volume = fx::Lerp(music->volume, 0.0f, kMusicFadeRate * dt);
    }
}

void MyCharacterController::LateUpdate() {
    const float dt = deltaTime();
    fx::GameObject& self = go();

    // 1. The water plane travels with the character.
    if (fx::GameObject* w = water.get()) {
        const fx::Vec3 p = w->position();
        w->setPosition(fx::Vec3(p.x, p.y, self.position().z));
    }

    // 2. Nothing moves before the run or after a death.
    if (!gs || !gs->gameStarted || gs->gameDied) return;

    // 3. Forward motion; sideways and vertical velocity are dropped every frame. A beam is slowest
    //    and beats the double speed.
    auto* rb = self.Get<fx::Rigidbody>();
    if (rb) {
        const float v = denge ? speed / 3 : (speedUpTemp ? 2 * speed : speed);
        rb->setVelocity(fx::Vec3(0, 0, v));
    } else {
        game::WarnMissing(kWho, "Rigidbody");
    }

    // 4. Drag dead zone: steering goes live once the pointer has been more than 50 pixels away
    //    from where it went down, and stays live until release.
    fx::Input& in = input();
    if (in.GetMouseButton(0) && !clicked) {
        clicked = true;
        mousePosx = in.mousePosition().x;
        // The latest x while held is the press point itself, so the distance starts at 0.
        mousePosxMoved = mousePosx;
        canMove = false;
    } else if (in.GetMouseButtonUp(0)) {
        mousePosx = 0;
        mousePosxMoved = 0;
        canMove = false;
        clicked = false;
    } else if (clicked) {
        mousePosxMoved = in.mousePosition().x;
    }
    if (std::fabs(mousePosxMoved - mousePosx) > kDeadZonePixels) canMove = true;

    // 5. Balance beam: drawn towards the beam's centre line while the lean feeds itself.
    if (denge && !droppingDown) {
        const fx::Vec3 p = self.position();
        self.setPosition(fx::Vec3(fx::Lerp(p.x, midDenge, kBeamPull * dt), p.y, p.z));
        float q = self.rotation().z;
        if (q > 0) self.Rotate(fx::Vec3(0, 0, (std::fabs(kLeanBase * q) + kLeanBase) * dt));
        q = self.rotation().z;
        if (q <= 0) self.Rotate(fx::Vec3(0, 0, (-kLeanBase - std::fabs(kLeanBase * q)) * dt));
        if (self.rotation().z > kLeanFall && !droppingDown) StartFall(true);
        if (self.rotation().z < -kLeanFall && !droppingDown) StartFall(false);
    }

    // 6. Falling: pulled down and off to the side, spinning; forces apply at the next physics step.
    if (droppingDown && rb) {
        rb->AddForce(kFallForce * fx::Vec3(0, -1, 0));
        rb->AddForce(kFallForce * (dropToLeft ? fx::Vec3(-1, 0, 0) : fx::Vec3(1, 0, 0)));
        self.Rotate(fx::Vec3(0, 0, (dropToLeft ? kFallSpinDegrees : -kFallSpinDegrees) * dt));
    }

    // 7. Steering from the first touch's movement of this frame.
    if (in.touchCount() > 0) {
        const float dx = in.GetTouch(0).deltaPosition.x;
        if (!jump && !pushing && !droppingDown && canMove) {
            if (denge) {
                self.Rotate(fx::Vec3(0, 0, dx * kBeamDegreesPerPixel));
            } else {
                const fx::Vec3 p = self.position();
                self.setPosition(fx::Vec3(p.x + dx * kUnitsPerPixel, p.y, p.z));
            }
        }
    }

    // 8. Sideways limit (the girl finish walks beside the track).
    if (!saveTheGirl) {
        const fx::Vec3 p = self.position();
        if (p.x <= -kTrackHalfWidth)
            self.setPosition(fx::Vec3(-kTrackHalfWidth, p.y, p.z));
        else if (p.x >= kTrackHalfWidth)
            self.setPosition(fx::Vec3(kTrackHalfWidth, p.y, p.z));
    }

    // 9. Final flight along its curve: 1 s of scaled time.
    if (force && jump && !donce && count < 1 && point.size() >= 3) {
        count += dt;
        self.setPosition(Bezier(point, fx::Clamp01(count)));
    }

    fx::GameObject* blastPoint = toExplodePos.get();
    if (!blastPoint) {
        game::WarnMissing(kWho, "toExplodePos");
        return;
    }
    // 10. Castle blast, once per level.
    if (blastPoint->position().z - self.position().z <= kBlastDistance && !donce) {
        donce = true;
        Bomb();
        if (castleExplode && rig)
            Instantiate(castleExplode.get(), rig->position());
        else
            game::WarnMissing(kWho, "castleExplode or rig");
    }
    // 11. Power phase, once per level: time slows to a quarter and taps charge the bar.
    if (fx::Distance(self.position(), blastPoint->position()) <= kPowerPhaseDistance && !scale) {
        scale = true;
        scene().timeScale = kPowerPhaseTimeScale;
        game::SetActive(powerGO, true, kWho, "powerGO");
        if (fx::UIElement* bar = game::UiOf(powerFill, kWho, "powerFill")) bar->image.fillAmount = 0;
        powerTap = true;
    }
}

void MyCharacterController::StartFall(bool toLeft) {
    droppingDown = true;
    dropToLeft = toLeft;
    speed = 0;
    denge = false;
    powerUp_cannon = false;
    game::PlaySound(gameEndSound3, kWho, "gameEndSound3");
    if (destroyParticle)
        Instantiate(destroyParticle.get(), go().position());
    else
        game::WarnMissing(kWho, "destroyParticle");
    StartCoroutine(EndGameDrop());
    VibratorManager::GeneralInGame::GameOver(gs.get());
}

void MyCharacterController::Upgrade() {
    const float a = areaOfEffect;
    // Templates: every later explosion, area and target marker copy takes the new size.
    if (fx::GameObject* pe = particleExplode.get()) {
        pe->setLocalScale(fx::Vec3(0.8f + 0.02f * a));
        if (fx::GameObject* c = pe->child(0)) c->setLocalScale(fx::Vec3(0.8f - 0.01f * a));
    } else {
        game::WarnMissing(kWho, "particleExplode");
    }
    if (fx::GameObject* ar = area.get())
        ar->setLocalScale(fx::Vec3(0.8f + 0.02f * a));
    else
        game::WarnMissing(kWho, "area");
    if (fx::GameObject* ts = targetShow.get())
        ts->setLocalScale(fx::Vec3(0.5f + 0.02f * a));
    else
        game::WarnMissing(kWho, "targetShow");

    // The throw clip's speed: 1.5 at level 0, 3.0 at level 75.
    if (fx::Animator* an = game::AnimOf(anim, kWho, "anim"))
        an->SetFloat("attackSpeed", 1.5f + 0.02f * attackSpeed);

    bombCount = startBombCount;
    if (fx::UIElement* t = game::UiOf(bombCountText, kWho, "bombCountText"))
        t->SetText(std::to_string(bombCount));

    const float c = 0.575f + 0.05f * static_cast<float>(bombCount);
    go().setLocalScale(fx::Vec3(c, c + 0.1f, c + 0.1f));
}
