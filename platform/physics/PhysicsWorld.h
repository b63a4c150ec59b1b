#pragma once
// The physics world of a scene, on Bullet (kept behind a pimpl). It mirrors every active scene
// object that carries a Collider or a Rigidbody, steps it in fixed 0.02 s steps and reports the
// trigger and collision contacts that began in each step, sorted by the creation ids of the pair.
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fx {

struct PhysicsBody;

class PhysicsWorld : public PhysicsBackend {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Gravity in metres per second squared; read at every step.
    Vec3 gravity{0, -9.81f, 0};

    /// One physics step: pending forces, Bullet's step, the transforms written back to the moving
    /// objects, then the contacts that began, appended to `began`.
    void Step(float dt, std::vector<ContactEvent>& began) override;
    /// Queues the object: before the next step or query its body is created, rebuilt, moved
    /// (a teleport that keeps the velocity) or removed to match the object.
    void OnObjectChanged(GameObject& o) override;
    void OnObjectDestroyed(GameObject& o) override;
    /// The rigid body and the collider (PhysicsModule.cpp).
    std::vector<ComponentKind> Kinds() const override;

    /// Objects whose collider overlaps the sphere, each once, in creation order; triggers are
    /// included unless `includeTriggers` is false.
    std::vector<GameObject*> OverlapSphere(Vec3 center, float radius, bool includeTriggers = true) const;
    /// Height of the first solid (not trigger) collider straight below `from`, within `maxDrop`,
    /// skipping the colliders of `ignore` and its ancestors; none when nothing is there (over a gap, in
    /// flight).
    std::optional<float> GroundBelow(Vec3 from, float maxDrop, const GameObject* ignore = nullptr) const;
    /// Number of bodies in the world (objects with a Collider or a Rigidbody that are active).
    int bodyCount() const;
    /// Calls `fn` for every collider in creation order with its world transform (rotation and
    /// position, no scale) and its half extents (box) or radius in x (sphere), for the debug overlay.
    void DebugShapes(const std::function<void(const GameObject&, ColliderShape, Mat4 world,
                                              Vec3 halfExtentsOrRadius, bool trigger)>& fn) const;

    struct Impl;

  private:
    friend class Rigidbody;
    /// Code set a velocity of the body to zero without waking it.
    void NoteZeroVelocity(PhysicsBody& b);
    /// Code woke the body or gave it forces for the next step.
    void NoteAwake(PhysicsBody& b);
    std::unique_ptr<Impl> impl_;
};

/// The scene's physics world, or nullptr when it has none (or another backend).
PhysicsWorld* PhysicsOf(Scene& scene);

} // namespace fx
