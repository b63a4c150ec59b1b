// Stand-ins for the character's operations that the contact and finish work builds: just enough
// for the calls of the run to be made. This whole file is replaced when they land.
#include "game/character/MyCharacterController.h"

#include "game/flow/GameSetup.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

// Trigger contacts (pickups, beams, jumps, kill zones, the run-up) come with the contacts work.
void MyCharacterController::OnTriggerEnter(fx::GameObject& /*other*/) {}

// The fall's finish comes with the finish sequences; meanwhile the run ends as a death 2 s later.
fx::Co MyCharacterController::EndGameDrop() {
    if (!gs || gs->gameDied) co_return;
    co_await fx::WaitSeconds(2.0);
    if (!gs) co_return;
    gs->gameDied = true;
    gs->EndGame(false);
}

// Death by running out of eggs: the character vanishes and the run ends as a death 1 s later. The
// sounds, effect and haptic come from Count before this starts.
fx::Co MyCharacterController::EndGameDie() {
    if (!gs || gs->gameDied) co_return;
    if (mainMusicLoop) mainMusicLoop->SetActive(false);
    gs->gameDied = true;
    if (mesh) mesh->SetActive(false);
    if (rig) rig->SetActive(false);
    for (const fx::Obj* e : {&eglet1, &eglet2})
        if (fx::GameObject* g = e->get()) {
            g->setLocalScale(fx::Vec3(0));
            g->SetActive(false);
        }
    if (egletSpawn) egletSpawn->SetActive(false);
    if (auto* rb = go().Get<fx::Rigidbody>()) {
        rb->setVelocity(fx::Vec3(0));
        rb->setAngularVelocity(fx::Vec3(0));
        rb->setKinematic(true);
    }
    co_await fx::WaitSeconds(1.0);
    if (gs) gs->EndGame(false);
}

// The finish sequences after the castle blast (bonus result, girl saved or not) come later;
// meanwhile the level ends 3 s after the blast.
fx::Co MyCharacterController::EndGame() {
    co_await fx::WaitSeconds(3.0);
    if (gs) gs->EndGame(false);
}
