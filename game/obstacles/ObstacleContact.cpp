/*
 * Carries out the contact between an obstacle and the character: TakeEgg filters the contact and
 * charges the egg, Flinch raises "shot", and the ShotOff coroutine lowers it again. The once-only
 * state lives in the caller's OnceHurt, so two obstacles can both take an egg.
 */
#include "game/obstacles/ObstacleContact.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"

namespace game {

namespace {
constexpr float kShotSeconds = 0.2f; // how long the character flinches
} // namespace

fx::Ref<MyCharacterController> FindCharacter(fx::Scene& scene, const char* who) {
    MyCharacterController* c = FindBehaviour<MyCharacterController>(scene, "Character");
    if (!c) WarnMissing(who, "Character");
    return fx::Ref<MyCharacterController>(c);
}

MyCharacterController* TakeEgg(fx::GameObject& other, const fx::Ref<MyCharacterController>& ch,
                               OnceHurt& hurt, bool ball, const char* who) {
    if (!other.CompareTag("Player") || hurt.donce) return nullptr;
    MyCharacterController* touching = other.GetBehaviour<MyCharacterController>();
    // The character found at set-up does the counting, and the touching one stands in when `ch` is
    // empty. If they differ, the flinch still goes to the touching one.
    MyCharacterController* counter = ch.get() ? ch.get() : touching;
    if (!counter) {
        WarnMissing(who, "ch");
        return nullptr;
    }
    // Set after the counter is found, so a contact that finds no character leaves the obstacle
    // able to hurt later.
    hurt.donce = true;
    counter->Count(-1, true, ball);
    return touching ? touching : counter;
}

void SetShot(MyCharacterController& c, bool on) {
    if (fx::Animator* a = AnimOf(c.anim)) a->SetBool("shot", on);
}

void Flinch(fx::Behaviour& self, MyCharacterController& c, OnceHurt& hurt) {
    SetShot(c, true);
    hurt.mycc = fx::Ref<MyCharacterController>(&c);
    // ShotOff takes the reference by value, so the coroutine holds its own copy across the wait.
    self.StartCoroutine(ShotOff(hurt.mycc, kShotSeconds));
}

bool HurtOnContact(fx::Behaviour& self, fx::GameObject& other, const fx::Ref<MyCharacterController>& ch,
                   OnceHurt& hurt, bool ball, bool flinchInForce, const char* who) {
    MyCharacterController* c = TakeEgg(other, ch, hurt, ball, who);
    if (!c) return false;
    // A skipped flinch does not change the result: the egg is gone, so the caller still gets true.
    if (flinchInForce || !c->force) Flinch(self, *c, hurt);
    return true;
}

fx::Co ShotOff(fx::Ref<MyCharacterController> mycc, float seconds) {
    co_await fx::WaitSeconds(seconds);
    if (MyCharacterController* c = mycc.get()) SetShot(*c, false);
}

} // namespace game
