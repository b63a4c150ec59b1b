#include "game/combat/Bullet.h"

#include "game/SceneRefs.h"
#include "game/obstacles/DondurmaController.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr float kKickUp = 125.0f;
constexpr float kForwardForce = 80.0f; // per frame, not per physics step
constexpr float kLifeSeconds = 5.0f;
constexpr float kExplosionSeconds = 3.0f;

// True when the object's ice cream has already been hit (an ice cream without its behaviour
// counts as not hit).
bool IceCreamAlreadyHit(const fx::GameObject& o) {
    const DondurmaController* d = o.GetBehaviour<DondurmaController>();
    return d && d->hurt.donce;
}

} // namespace

void Bullet::Start() {
    rb = go().Get<fx::Rigidbody>();
    if (rb)
        rb->AddForce(fx::kUp * kKickUp);
    else
        game::WarnMissing("Bullet", "Rigidbody");
    Destroy(&go(), kLifeSeconds);
}

void Bullet::Update() {
    if (rb) rb->AddForce(fx::kForward * kForwardForce);
}

void Bullet::OnTriggerEnter(fx::GameObject& other) {
    const bool hit = other.CompareTag("Enemy") || other.CompareTag("Map") || other.CompareTag("gunExplode") ||
                     (other.CompareTag("gunExplodeDondurma") && !IceCreamAlreadyHit(other));
    if (!hit) return;
    if (explode) {
        fx::GameObject* e = Instantiate(explode.get(), go().position());
        Destroy(e, kExplosionSeconds);
    } else {
        game::WarnMissing("Bullet", "explode");
    }
    Destroy(&go());
}
