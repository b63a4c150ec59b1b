#pragma once
// Rigid bodies: the mass, damping and gravity settings of a moving scene object, its velocities,
// and the forces that game code adds during a frame. Bullet stays behind PhysicsWorld: this header
// only holds the data and a pointer to the world's private body record.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fx {

class PhysicsWorld;
struct PhysicsBody;

/// How a force or torque is applied: over the next 0.02 s physics step (Force, Acceleration) or at
/// once (Impulse, VelocityChange); Acceleration and VelocityChange ignore the mass.
enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

class Rigidbody : public ComponentT<Rigidbody> {
  public:
    Rigidbody() = default;
    /// Copies the scene-set settings only: the copy is unbound, at rest and has no pending forces.
    Rigidbody(const Rigidbody& o);
    Rigidbody& operator=(const Rigidbody&) = delete;
    ~Rigidbody() override;

    // Scene-set settings. Changing them directly takes effect at the object's next physics update
    // (activation, a move by code); the setters below apply at once.
    float mass = 1;            // kilograms, used while dynamic
    float drag = 0;            // linear drag per second: each 0.02 s step keeps 1 / (1 + drag * 0.02)
    float angularDrag = 0.05f; // the same for the angular velocity
    bool useGravity = true;
    bool isKinematic = false; // moved by its object's transform only, pushes dynamic bodies
    bool freezeRotation = false;

    /// Linear velocity in metres per second.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// Angular velocity in radians per second about the world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    /// Switches between kinematic and dynamic; the body is rebuilt before the next step.
    void setKinematic(bool k);
    void setUseGravity(bool g);

    /// Adds a force for the next physics step (newtons for Force, see ForceMode for the others).
    void AddForce(Vec3 f, ForceMode m = ForceMode::Force);
    /// Adds a torque about the world axes for the next physics step.
    void AddTorque(Vec3 t, ForceMode m = ForceMode::Force);
    /// Pushes the body away from `center`: the push points from center - (0, upwardsModifier, 0) to
    /// the body's centre of mass (straight up when they coincide), its size is force × (1 - d / radius)
    /// with d the distance from `center` itself to the centre of mass, and nothing beyond the radius.
    /// A radius of 0 or less pushes with the full force at any distance.
    void AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0,
                           ForceMode m = ForceMode::Force);

    /// True once the physics world has a body for this component.
    bool bound() const { return body_ != nullptr; }

  private:
    friend class PhysicsWorld;
    /// Pushes the scene-set settings to the body through the object's scene, if it has a world.
    void NotifyWorld();
    /// Tells the world that a velocity of the bound dynamic body was set to zero (it stays asleep).
    void NoteZeroVelocity();
    /// Tells the world that the bound dynamic body woke or has forces pending.
    void NoteAwake();
    /// Sums that the next step turns into velocity changes (see PhysicsWorld::ApplyPendingForces).
    struct Pending {
        Vec3 force{0}, impulse{0}, accel{0}, velChange{0};
        Vec3 torque{0}, angImpulse{0}, angAccel{0}, angVelChange{0};
        bool any = false;
    };
    Pending pending_;
    // While unbound, or while kinematic, the velocities live here; a dynamic body owns its own.
    Vec3 velocity_{0}, angularVelocity_{0};
    PhysicsBody* body_ = nullptr;
};

} // namespace fx
