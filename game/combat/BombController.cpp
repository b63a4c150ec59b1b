#include "game/combat/BombController.h"

#include "game/SceneRefs.h"
#include "game/combat/EnemyController.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"

namespace {

constexpr const char* kWho = "BombController";
constexpr float kTumbleDegrees = 300.0f;       // per second about each axis
constexpr float kArcHeight = 4.0f;             // the apex control point sits 4 above the midpoint
constexpr fx::Vec3 kEndPastTarget{0, 0, 0.5f}; // the arc ends 0.5 beyond the aim point
constexpr float kArrivalDistance = 1.0f;
constexpr float kFlightRate = 2.0f; // progress per second: a 0.5 s flight
constexpr float kExplosionSeconds = 3.0f;
constexpr float kWallLift = 3.0f;
constexpr float kWallShrinkSeconds = 0.5f;

} // namespace

void BombController::Start() {
    if (point.size() < 3) point.resize(3, fx::Vec3(0));
    point[0] = go().position();
    point[2] = target + kEndPastTarget;
    point[1] = point[0] + (point[2] - point[0]) * 0.5f + fx::Vec3(0, kArcHeight, 0);
}

void BombController::Update() {
    fx::GameObject& self = go();
    const float dt = deltaTime();
    self.Rotate(fx::Vec3(kTumbleDegrees * dt, kTumbleDegrees * dt, -kTumbleDegrees * dt));
    if (toWall) return;

    if (fx::Distance(self.position(), target + kEndPastTarget) <= kArrivalDistance && !donce) {
        donce = true;
        fx::GameObject* e = explode ? Instantiate(explode.get(), target) : nullptr;
        if (!e) game::WarnMissing(kWho, "explode");
        if (fx::GameObject* t = targetGO.get())
            if (auto* ec = t->GetBehaviour<EnemyController>()) ec->MakeGetting(false);
        if (e) Destroy(e, kExplosionSeconds);
        Destroy(&self); // at the end of the frame; the flight step below still runs
    }

    if (count < 1 && point.size() >= 3) {
        count += kFlightRate * dt;
        const float t = fx::Clamp01(count);
        self.setPosition(fx::Lerp(fx::Lerp(point[0], point[1], t), fx::Lerp(point[1], point[2], t), t));
    }
}

void BombController::OnTriggerEnter(fx::GameObject& other) {
    if (other.CompareTag("wall")) Bomb();
}

void BombController::OnCollisionEnter(fx::GameObject& other) {
    if (other.CompareTag("wall")) Bomb();
}

void BombController::Bomb() {
    const fx::Vec3 c = go().position();
    for (fx::GameObject* o : fx::OverlapSphere(scene(), c, radius)) {
        auto* rb = o->Get<fx::Rigidbody>();
        if (!rb || !o->CompareTag("wall")) continue;
        rb->AddExplosionForce(power, c, radius, kWallLift, fx::ForceMode::Force);
        rb->setUseGravity(true);
        if (auto* col = o->Get<fx::Collider>()) col->setTrigger(false);
        StartCoroutine(destroyWalls(o->handle()));
    }
    Destroy(&go());
}

fx::Co BombController::destroyWalls(fx::Obj wall) {
    // The egg goes at the end of this frame, so only the tween outlives it: the wall stays, shrunk.
    if (fx::GameObject* w = wall.get()) fx::tween::Scale(w, fx::Vec3(0), kWallShrinkSeconds);
    co_await fx::WaitSeconds(1.0);
}
