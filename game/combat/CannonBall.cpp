/*
 * Start looks up the character and the ball's body and launches it with one shove; Update keeps
 * pushing it and removes it once the run is no longer marked as started. The first contact with a
 * "Player" takes eggs through Count, raises "shot" on the animator and starts delay to lower it
 * again. The hit does not destroy the ball, which runs that coroutine.
 */
#include "game/combat/CannonBall.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr const char* kWho = "CannonBall";
constexpr float kLaunch = 1200.0f;
constexpr float kLaunchDown = 400.0f;
constexpr float kDrift = 10.0f; // per frame
constexpr float kLifeSeconds = 10.0f;
constexpr float kFireBallPush = 2500.0f;

} // namespace

void CannonBall::Start() {
    ch = game::FindBehaviour<MyCharacterController>(scene(), "Character");
    if (!ch) game::WarnMissing(kWho, "Character");
    rb = go().Get<fx::Rigidbody>();
    // Drawn once and used by both the launch and the push per frame, so the drift keeps its side:
    // 0.05 gives a sideways launch force of 60 against 1200 down the track.
    range = scene().random().Range(-0.1f, 0.1f);
    if (rb) {
        rb->AddForce(fx::Vec3(range * kLaunch, 0, -kLaunch));
        rb->AddForce(-fx::kUp * kLaunchDown);
    } else {
        game::WarnMissing(kWho, "Rigidbody");
    }
    Destroy(&go(), kLifeSeconds);
}

void CannonBall::Update() {
    if (fireBall)
        if (fx::GameObject* fire = go().child(0); fire && !fire->activeSelf()) fire->SetActive(true);
    if (rb) rb->AddForce(fx::Vec3(range * kDrift, 0, -kDrift));
    MyCharacterController* c = ch.get();
    GameSetup* gs = c ? c->gs.get() : nullptr;
    if (gs && !gs->gameStarted) Destroy(&go());
}

void CannonBall::OnTriggerEnter(fx::GameObject& other) {
    if (donce || !other.CompareTag("Player")) return;
    MyCharacterController* c = other.GetBehaviour<MyCharacterController>();
    if (!c) c = ch.get();
    if (!c) return;
    // Set before the eggs are taken, so a later contact of the same ball costs nothing.
    donce = true;
    if (fireBall) {
        c->Count(-3, true, false);
        if (auto* body = c->go().Get<fx::Rigidbody>()) body->AddForce(-fx::kForward * kFireBallPush);
    } else {
        c->Count(-2, true, false);
    }
    if (fx::Animator* a = game::AnimOf(c->anim)) a->SetBool("shot", true);
    mycc = c;
    StartCoroutine(delay());
}

fx::Co CannonBall::delay() {
    co_await fx::WaitSeconds(0.2);
    if (MyCharacterController* c = mycc.get())
        if (fx::Animator* a = game::AnimOf(c->anim)) a->SetBool("shot", false);
}
