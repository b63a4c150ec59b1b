/*
 * Charges the egg, then pushes the character sideways from Update while the `delay` coroutine
 * times the end. OnTriggerEnter raises `forceing` and `pushing`, and `delay` clears both after
 * 0.25 s.
 */
#include "game/obstacles/SpringController.h"

#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

namespace {
constexpr const char* kWho = "SpringController";
constexpr float kPush = 420.0f; // added once per frame, not per physics step
} // namespace

void SpringController::Start() {
    ch = game::FindCharacter(scene(), kWho);
}

void SpringController::Update() {
    // `otherGO` is not cleared after the push, so `forceing` is what ends the force.
    if (!otherGO || !forceing) return;
    if (fx::Rigidbody* rb = otherGO->Get<fx::Rigidbody>())
        rb->AddForce(fx::Vec3(left ? -kPush : kPush, 0, 0));
}

void SpringController::OnTriggerEnter(fx::GameObject& other) {
    MyCharacterController* c = game::TakeEgg(other, ch, hurt, false, kWho);
    if (!c) return;
    forceing = true;
    otherGO = other.handle();
    game::SetShot(*c, true);
    // Stored before the coroutine starts, because `delay` reads the character from `hurt.mycc`.
    hurt.mycc = c;
    StartCoroutine(delay());
    c->pushing = true;
}

fx::Co SpringController::delay() {
    co_await fx::WaitSeconds(0.2);
    if (MyCharacterController* c = hurt.mycc.get()) game::SetShot(*c, false);
    co_await fx::WaitSeconds(0.05);
    forceing = false;
    // Looked up again after the second wait, since the first result may no longer hold.
    if (MyCharacterController* c = hurt.mycc.get()) c->pushing = false;
}
