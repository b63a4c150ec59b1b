/*
 * Start opens a short window in which a trigger entry by an "Enemy" appends its controller to the
 * leader's list. StartCor then sets donce, and later entries are ignored.
 */
#include "game/combat/AreaCollider.h"

#include "game/SceneRefs.h"
#include "game/combat/EnemyController.h"
#include "platform/core/Scene.h"

void AreaCollider::Start() {
    StartCoroutine(StartCor());
}

fx::Co AreaCollider::StartCor() {
    co_await fx::WaitSeconds(0.1);
    donce = true;
}

void AreaCollider::OnTriggerEnter(fx::GameObject& other) {
    if (donce || !other.CompareTag("Enemy")) return;
    // The leader is the first child of the group root's first child; no test for duplicates.
    fx::GameObject* root = go().parent();
    // A missing parent or child is passed on as null, so a wrong hierarchy ends in the warning
    // below.
    fx::GameObject* holder = root ? root->child(0) : nullptr;
    fx::GameObject* leaderObj = holder ? holder->child(0) : nullptr;
    EnemyController* leader = leaderObj ? leaderObj->GetBehaviour<EnemyController>() : nullptr;
    EnemyController* member = other.GetBehaviour<EnemyController>();
    if (!leader || !member) {
        game::WarnMissing("AreaCollider", "group leader or member EnemyController");
        return;
    }
    leader->enemyControllers.emplace_back(member);
}
