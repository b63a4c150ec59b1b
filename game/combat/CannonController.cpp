/*
 * Start picks the firing interval from the level in the game setup, or as for level 1 without one.
 * Update adds up frame time to that interval, places a ball and a muzzle flash at the same spot,
 * and counts again from zero.
 */
#include "game/combat/CannonController.h"

#include "game/SceneRefs.h"
#include "game/combat/CannonBall.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Scene.h"

namespace {

constexpr const char* kWho = "CannonController";
constexpr float kMuzzleSeconds = 2.0f;

} // namespace

void CannonController::Start() {
    gs = game::FindBehaviour<GameSetup>(scene(), "GameSetup");
    if (!gs) game::WarnMissing(kWho, "GameSetup");
    const int level = gs ? gs->level : 1;
    fx::Random& r = scene().random();
    if (level <= 3) {
        // The timer keeps its starting value: the first ball comes about one interval later.
        time = r.Range(1.0f, 1.5f);
    } else if (level <= 5) {
        time = r.Range(0.75f, 1.25f);
        instantiateTimer = time;
    } else {
        time = r.Range(0.6f, 1.0f);
        instantiateTimer = time;
    }
}

void CannonController::Update() {
    // The timer stands still while canAttack is off, so the time already counted is kept.
    if (!canAttack) return;
    instantiateTimer += deltaTime();
    if (time > instantiateTimer) return;
    // The overshoot is dropped: with an interval of 1.0 and a timer at 1.02, counting restarts at
    // 0, not at 0.02.
    instantiateTimer = 0;
    fx::GameObject* at = instantiatePos.get();
    const fx::Vec3 p = at ? at->position() : go().position();
    if (!at) game::WarnMissing(kWho, "instantiatePos");
    if (cannonBall) {
        fx::GameObject* ball = Instantiate(cannonBall.get(), p);
        if (auto* b = ball->GetBehaviour<CannonBall>()) b->fireBall = fireBall;
    } else {
        game::WarnMissing(kWho, "cannonBall");
    }
    if (muzzle)
        Destroy(Instantiate(muzzle.get(), p), kMuzzleSeconds);
    else
        game::WarnMissing(kWho, "muzzle");
}
