// Stand-ins for the character's operations that the combat, contact and finish work builds:
// just enough for the calls of the run to be made. This whole file is replaced when they land.
#include "game/character/MyCharacterController.h"

#include "game/character/CameraFollow.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIElement.h"

#include <string>

// The plain count change and its text; the full version (size, crown, death, sounds, floating
// texts, the freeze in the final flight) comes with combat.
void MyCharacterController::Count(int count, bool /*damage*/, bool /*ball*/) {
    bombCount += count;
    if (fx::GameObject* t = bombCountText.get())
        if (auto* ui = t->Get<fx::UIElement>()) ui->SetText(std::to_string(bombCount));
}

// Targeting comes with combat.
void MyCharacterController::GetClosestEnemy() {}

// The throw (eggs, markers, the spent egg) comes with combat.
void MyCharacterController::Throw() {}

// The castle blast (power, radius, pushes, the hand-over to the finish) comes with combat.
void MyCharacterController::Bomb() {}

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
