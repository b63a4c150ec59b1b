#include "game/combat/BombCollect.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/FollowingHeal.h"
#include "platform/core/Scene.h"

namespace {

constexpr const char* kWho = "BombCollect";
constexpr float kPulseSeconds = 0.3f;
constexpr float kPulseLow = 1.3f;
constexpr float kPulseHigh = 1.5f;
constexpr float kSpinDegreesPerFrame = 1.0f; // a fixed step per frame, not per second
constexpr int kHealCap = 2;                  // a new heal effect while at most 2 are alive
constexpr float kHealSeconds = 1.0f;

} // namespace

void BombCollect::Trigger() {
    ScaleUp();
}

void BombCollect::ScaleUp() {
    fx::GameObject* model = go().child(0);
    if (!model) {
        game::WarnMissing(kWho, "model (first child)");
        return;
    }
    // The pulse's completion runs only while its target, the model, lives: the model goes with
    // this object (its parent), so `this` is alive then too. (A pointer keeps the completion
    // inside std::function's own storage: the pulse never allocates.)
    fx::tween::Scale(model, fx::Vec3(kPulseLow), kPulseSeconds, fx::Ease::Linear, [this] { ScaleDown(); });
}

void BombCollect::ScaleDown() {
    fx::GameObject* model = go().child(0);
    if (!model) return;
    fx::tween::Scale(model, fx::Vec3(kPulseHigh), kPulseSeconds, fx::Ease::Linear, [this] { ScaleUp(); });
}

void BombCollect::Update() {
    if (!triggered) return;
    if (fx::GameObject* model = go().child(0)) model->Rotate(fx::Vec3(0, kSpinDegreesPerFrame, 0));
}

void BombCollect::OnTriggerEnter(fx::GameObject& other) {
    if (donce || !other.CompareTag("Player")) return;
    character = other.handle();
    donce = true;
    Destroy(&go());
    if (auto* c = other.GetBehaviour<MyCharacterController>())
        c->Count(1, false, false);
    else
        game::WarnMissing(kWho, "MyCharacterController on the \"Player\"");
}

void BombCollect::OnDestroy() {
    fx::GameObject* c = character.get();
    MyCharacterController* mc = c ? c->GetBehaviour<MyCharacterController>() : nullptr;
    if (!mc || mc->healCount > kHealCap) return;
    if (!heal) {
        game::WarnMissing(kWho, "heal");
        return;
    }
    mc->healCount += 1;
    fx::GameObject* h = Instantiate(heal.get(), go().position(), fx::Euler(-90, 0, 0));
    h->setLocalScale(c->localScale());
    if (auto* f = h->GetBehaviour<FollowingHeal>())
        f->target = c->handle();
    else
        game::WarnMissing(kWho, "FollowingHeal on heal");
    Destroy(h, kHealSeconds);
}
