/*
 * Tells from the group's second child which kind of group the plate belongs to, disarms the
 * matching obstacles, then ticks and moves the plate.
 */
#include "game/obstacles/GateReceiverController.h"

#include "game/SceneRefs.h"
#include "game/obstacles/BallScalerController.h"
#include "game/obstacles/GateController.h"

namespace {

constexpr const char* kWho = "GateReceiverController";
const fx::Vec3 kPressed{0, -0.75f, -1.67f}; // the plate's place in its group once stepped on

// A null parent, child or behaviour comes back as null, so callers need only one test.
template <class T> T* BehaviourOfChild(fx::GameObject* parent, int index) {
    fx::GameObject* c = parent ? parent->child(index) : nullptr;
    return c ? c->GetBehaviour<T>() : nullptr;
}

} // namespace

void GateReceiverController::OnTriggerEnter(fx::GameObject& other) {
    if (!other.CompareTag("Player")) return;
    fx::GameObject* group = go().parent();
    fx::GameObject* second = group ? group->child(1) : nullptr;
    // In a gate group the plate is child 1; in a ball pair child 1 is a ball, so the lookup fails
    // and this branch runs. A plate without a parent lands here too and only warns.
    if (!second || !second->GetBehaviour<GateReceiverController>()) {
        // A ball pair: the plate is a later child, both balls come first.
        for (int i = 0; i < 2; ++i) {
            if (auto* ball = BehaviourOfChild<BallScalerController>(group, i))
                ball->Broke();
            else
                game::WarnMissing(kWho, "BallScalerController");
        }
    } else if (auto* gate = BehaviourOfChild<GateController>(group, 0)) {
        gate->Broke();
    } else {
        game::WarnMissing(kWho, "GateController");
    }
    game::PlaySound(Tick, kWho, "Tick");
    // A fixed place rather than an offset, so stepping on the plate again does not sink it
    // further.
    go().setLocalPosition(kPressed);
}
