/*
 * On a contact with a "Player" object, walks the zone's children, has each ball start its own kick
 * and schedules its removal, then plays one tick for the whole group.
 */
#include "game/obstacles/BallDontTouchController.h"

#include "game/SceneRefs.h"
#include "game/obstacles/BallTouchedController.h"

#include <vector>

namespace {
constexpr const char* kWho = "BallDontTouchController";
constexpr float kRemoveSeconds = 3.0f; // a kicked ball's time before it goes
} // namespace

void BallDontTouchController::OnTriggerEnter(fx::GameObject& other) {
    if (!other.CompareTag("Player")) return;
    const fx::ObjectList balls = go().children(); // removal is deferred; a copy anyway
    for (fx::GameObject* ball : balls) {
        if (auto* b = ball->GetBehaviour<BallTouchedController>())
            b->Broke();
        else
            game::WarnMissing(kWho, "BallTouchedController");
        // Sits after the if-else, so a child without the ball behaviour is warned about and still
        // removed.
        Destroy(ball, kRemoveSeconds);
    }
    game::PlaySound(Tick, kWho, "Tick");
}
