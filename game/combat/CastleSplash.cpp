/*
 * Start finds the character once, and the other methods reach the state of the run through it.
 * Update copies the exploded flag to "dance" on objects tagged "castleEnemy". OnDestroy raises the
 * kill counts, works out whether the castle is won, and may place a splash.
 */
#include "game/combat/CastleSplash.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"

namespace {

constexpr float kSplashSeconds = 3.0f;

// The castle enemy's animator: on its own object or the first one below it.
fx::Animator* AnimatorIn(fx::GameObject* o) {
    if (!o) return nullptr;
    if (auto* a = o->Get<fx::Animator>()) return a;
    // Depth first: a child's whole subtree is searched before its next sibling.
    for (fx::GameObject* c : o->children())
        if (auto* a = AnimatorIn(c)) return a;
    return nullptr;
}

} // namespace

void CastleSplash::Start() {
    mchc = game::FindBehaviour<MyCharacterController>(scene(), "Character");
    if (!mchc) game::WarnMissing("CastleSplash", "Character");
}

void CastleSplash::Update() {
    MyCharacterController* mc = mchc.get();
    if (!mc || !go().CompareTag("castleEnemy")) return;
    if (fx::Animator* a = AnimatorIn(&go())) a->SetBool("dance", mc->exploded);
}

void CastleSplash::OnDestroy() {
    MyCharacterController* mc = mchc.get();
    if (!mc) return;
    GameSetup* gs = mc->gs.get();
    if (!gs || gs->skipped) return;
    mc->castlePlayerEnemyKill += 1;
    mc->killedCountDeleted += 1;
    // Worked out again on each counted removal: with 5 enemies, the fourth leaves it false and the
    // fifth sets it.
    mc->gameWon = mc->castlePlayerEnemyKill >= gs->castleEnemyCount;
    if (!flag && mc->bombed) {
        if (splash) {
            fx::GameObject* s = Instantiate(splash.get(), go().position());
            Destroy(s, kSplashSeconds);
        } else {
            game::WarnMissing("CastleSplash", "splash");
        }
    }
}
