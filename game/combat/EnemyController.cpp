/*
 * Runs a track enemy's frame: it looks up the character and GameSetup, then chases, attacks and
 * makes contact while the run is on, or dances when it is not. Update does nothing until triggered
 * is set from outside, and it gives up the frame if a reference has gone. Damage only lowers size
 * and shrinks the holder; Explosion, which calls it, reads size afterwards and removes the dead.
 * The cap on splashes rests on a count kept on the character, raised in PlaceSplash and lowered by
 * Splash.
 */
#include "game/combat/EnemyController.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/Splash.h"
#include "game/flow/GameSetup.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"

namespace {

constexpr const char* kWho = "EnemyController";
constexpr float kChaseRange = 10.0f;
constexpr float kAttackRange = 1.5f;
constexpr float kAttackSpeed = 12.0f;
constexpr float kContactRange = 0.5f;
// More than 3 units behind the character along the track an enemy keeps splashing.
constexpr float kBehindDistance = -3.0f;
// Enemies place no splash while more than 5 are alive.
constexpr int kSplashCap = 5;
constexpr float kSplashSeconds = 1.0f;
constexpr float kShrinkPerHit = 0.5f;
constexpr float kShrinkSeconds = 0.1f;

} // namespace

void EnemyController::Awake() {
    gs = game::FindBehaviour<GameSetup>(scene(), "GameSetup");
    if (!gs) game::WarnMissing(kWho, "GameSetup");
}

void EnemyController::Start() {
    fx::GameObject* c = scene().Find("Character");
    character = c ? c->handle() : fx::Obj();
    ch = c ? c->GetBehaviour<MyCharacterController>() : nullptr;
    if (!ch) game::WarnMissing(kWho, "Character");
}

void EnemyController::Update() {
    if (!triggered) return;
    MyCharacterController* mc = ch.get();
    fx::GameObject* c = character.get();
    if (!mc || !c || !gs) return;
    fx::GameObject& self = go();
    fx::GameObject* animObj = anim ? anim.get() : &self;
    fx::Animator* an = animObj ? animObj->Get<fx::Animator>() : nullptr;

    // The castle run-up sweeps every woken enemy away (the steps below still run this frame).
    if (mc->force) Destroy(&self);

    if (gs->gameStarted && !gs->gameDied) {
        const fx::Vec3 target = c->position();
        // Measured once, before the move, so the three range checks share the gap from the frame's
        // start. A step that ends inside 1.5 starts the attack on the next frame.
        const float d = fx::Distance(self.position(), target);
        if (d <= kChaseRange) {
            self.setPosition(fx::MoveTowards(self.position(), target, speed * deltaTime()));
            self.LookAt(target);
            if (an) an->SetBool("run", true);
        }
        if (d <= kAttackRange) {
            if (an) an->SetBool("attack", true);
            // This frame's move is already made, so the new speed counts from the next one, and
            // nothing here lowers it again if the character gets away.
            speed = kAttackSpeed;
        }
        if (d <= kContactRange) {
            if (mc->splashes <= kSplashCap) PlaceSplash();
            Destroy(&self);
            // The removal waits for the end of the frame: the cost is charged once all the same.
            if (!damageOnce) {
                damageOnce = true;
                // size is what is left, not the starting value: an enemy with 2 hit points passes
                // -2, but after one Damage it passes -1.
                mc->Count(size == 1 ? -1 : -2, true, false);
            }
        }
        // Left behind: a splash every frame while the cap allows.
        if (self.position().z - c->position().z < kBehindDistance && mc->splashes <= kSplashCap)
            PlaceSplash();
    } else if (!donce && mc->bombCount <= 0) {
        donce = true;
        if (an) an->SetBool("dance", true);
    }
}

void EnemyController::PlaceSplash() {
    if (!splash) {
        game::WarnMissing(kWho, "splash");
        return;
    }
    fx::GameObject* s = Instantiate(splash.get(), go().position());
    Destroy(s, kSplashSeconds);
    // Splash lowers the same count through this reference when the copy goes; left unset, the
    // count would stay one too high and use up the cap.
    if (auto* sp = s->GetBehaviour<Splash>()) sp->characterController = ch.get();
    if (MyCharacterController* mc = ch.get()) mc->splashes += 1;
}

void EnemyController::Damage() {
    size -= 1;
    if (fx::GameObject* holder = go().parent()) {
        // Taken from the holder's current scale, so hits add up: 2 goes to 1.5, then to 1.
        const fx::Vec3 to = holder->localScale() - fx::Vec3(kShrinkPerHit);
        fx::tween::Scale(holder, to, kShrinkSeconds, easeType);
    } else {
        game::WarnMissing(kWho, "holder (parent)");
    }
}

void EnemyController::MakeGetting(bool make) {
    // The hit points are checked enemy by enemy, so a tougher leader stays unmarked while its
    // weaker members are marked.
    if (size == 1) getting = make;
    for (auto& member : enemyControllers)
        if (EnemyController* e = member.get())
            if (e->size == 1) e->getting = make;
}
