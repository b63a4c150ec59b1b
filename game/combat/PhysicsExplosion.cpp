/*
 * Start launches one coroutine that waits, then pushes the overlapping rigid bodies from where the
 * object stands at that moment, skipping "Player" objects.
 */
#include "game/combat/PhysicsExplosion.h"

#include "platform/physics/Physics.h"

void PhysicsExplosion::Start() {
    StartCoroutine(Bomb());
}

fx::Co PhysicsExplosion::Bomb() {
    co_await fx::WaitSeconds(3.0);
    const fx::Vec3 c = go().position();
    for (fx::GameObject* o : fx::OverlapSphere(scene(), c, radius)) {
        if (o->CompareTag("Player")) continue;
        if (auto* rb = o->Get<fx::Rigidbody>()) rb->AddExplosionForce(power, c, radius, 3.0f);
    }
}
