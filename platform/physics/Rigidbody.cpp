/*
 * Keeps a body's settings, velocities and queued forces, and passes changes on to its Bullet body.
 * Velocity setters write the component's own copy first, then Bullet's; the getters read Bullet's
 * value while the body is dynamic and the copy otherwise. Forces are not applied here but summed
 * by mode in pending_ for the physics world's next step.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace fx {

namespace {

// Asks the body record rather than isKinematic, which can already differ from the body that still
// exists.
bool DynamicBody(const PhysicsBody* b) {
    return b && b->kind == BodyKind::Dynamic;
}

} // namespace

Rigidbody::Rigidbody(const Rigidbody& o)
    : ComponentT(o), mass(o.mass), drag(o.drag), angularDrag(o.angularDrag), useGravity(o.useGravity),
      isKinematic(o.isKinematic), freezeRotation(o.freezeRotation) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::NotifyWorld() {
    GameObject* o = owner();
    if (o && o->inScene() && o->scene() && o->scene()->physics()) o->scene()->physics()->OnObjectChanged(*o);
}

// Has no null check of its own: both setters call it only after DynamicBody(body_) has passed.
void Rigidbody::NoteZeroVelocity() {
    body_->world->NoteZeroVelocity(*body_);
}

void Rigidbody::NoteAwake() {
    if (DynamicBody(body_)) body_->world->NoteAwake(*body_);
}

Vec3 Rigidbody::velocity() const {
    return DynamicBody(body_) ? FromBt(body_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (!DynamicBody(body_)) return;
    body_->body->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so a non-zero velocity must also wake it.
    if (v != Vec3(0)) {
        body_->body->activate(true);
        NoteAwake();
    } else
        NoteZeroVelocity();
}

Vec3 Rigidbody::angularVelocity() const {
    return DynamicBody(body_) ? FromBt(body_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (!DynamicBody(body_)) return;
    body_->body->setAngularVelocity(ToBt(w));
    if (w != Vec3(0)) {
        body_->body->activate(true);
        NoteAwake();
    } else
        NoteZeroVelocity();
}

void Rigidbody::setKinematic(bool k) {
    // velocity_ may hold an older value than the one Bullet's steps have reached, so both copies
    // are refreshed before NotifyWorld.
    if (DynamicBody(body_)) {
        // The rebuilt body starts from the velocity it had.
        velocity_ = velocity();
        angularVelocity_ = angularVelocity();
    }
    isKinematic = k;
    NotifyWorld();
}

void Rigidbody::setUseGravity(bool g) {
    useGravity = g;
    NotifyWorld();
}

void Rigidbody::AddForce(Vec3 f, ForceMode m) {
    // Calls add up: two forces of (0, 10, 0) before a step leave 20 in y.
    switch (m) {
    case ForceMode::Force:
        pending_.force += f;
        break;
    case ForceMode::Impulse:
        pending_.impulse += f;
        break;
    case ForceMode::Acceleration:
        pending_.accel += f;
        break;
    case ForceMode::VelocityChange:
        pending_.velChange += f;
        break;
    }
    pending_.any = true;
    NoteAwake();
}

void Rigidbody::AddTorque(Vec3 t, ForceMode m) {
    switch (m) {
    case ForceMode::Force:
        pending_.torque += t;
        break;
    case ForceMode::Impulse:
        pending_.angImpulse += t;
        break;
    case ForceMode::Acceleration:
        pending_.angAccel += t;
        break;
    case ForceMode::VelocityChange:
        pending_.angVelChange += t;
        break;
    }
    pending_.any = true;
    NoteAwake();
}

void Rigidbody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                  ForceMode m) {
    // The centre of mass is the collider's centre (where the body sits in Bullet). The object's
    // transform is the truth here: code may have moved it since the last step.
    Vec3 com{0};
    // Without an owner the centre of mass stays at the world origin.
    if (GameObject* o = owner()) {
        Vec3 local = o->Get<Collider>() ? o->Get<Collider>()->center : Vec3(0);
        com = Vec3(o->localToWorld() * Vec4(local, 1));
    }
    float dist = Distance(com, center);
    float falloff = 1;
    // With radius 10 and distance 4 the falloff is 0.6, so a force of 500 becomes 300. A radius of
    // 0 or less skips the division.
    if (radius > 0) {
        if (dist > radius) return;
        falloff = 1 - dist / radius;
    }
    // The modifier bends the direction only; dist was measured from the unshifted centre. With com
    // (3, 0, 0), center at the origin and a modifier of 4, dir is (3, 4, 0), which normalises to
    // (0.6, 0.8, 0).
    Vec3 dir = com - (center - Vec3(0, upwardsModifier, 0));
    float len = glm::length(dir);
    dir = len > 1e-6f ? dir / len : kUp;
    AddForce(dir * (force * falloff), m);
}

} // namespace fx
