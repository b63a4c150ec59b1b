#pragma once
// Private to platform/physics: the world's record of one scene object's Bullet body. Only the
// physics .cpp files include this header (it pulls in Bullet).
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace fx {

class PhysicsWorld;
class Rigidbody;

/// Static: a collider without a rigid body, moved by code only. Kinematic: follows its object's
/// transform (also used for a collider whose ancestor carries the rigid body). Dynamic: simulated.
enum class BodyKind : std::uint8_t { Static, Kinematic, Dynamic };

// Bits in btCollisionObject::getUserIndex(), read on every pair without touching the record.
inline constexpr int kBodyTrigger = 1;  // the collider is a trigger
inline constexpr int kBodyDynamic = 2;  // simulated body
inline constexpr int kBodyHasRigid = 4; // dynamic or kinematic: a pair needs at least one of these

// Broadphase groups: statics never pair with statics.
inline constexpr int kGroupStatic = 1 << 6;
inline constexpr int kGroupKinematic = 1 << 7;
inline constexpr int kGroupDynamic = 1 << 8;
inline constexpr int kGroupAll = kGroupStatic | kGroupKinematic | kGroupDynamic;

/// The shape of a collider in world units (scaled by the object's lossy scale).
struct BodyShape {
    bool present = false; // false: a rigid body without a collider (moves, touches nothing)
    ColliderShape shape = ColliderShape::Box;
    Vec3 half{0.5f};     // box half extents
    float radius = 0.5f; // sphere radius
    Vec3 offset{0};      // scaled collider centre in the object's rotated frame
    bool SameGeometry(const BodyShape& o) const {
        return present == o.present && shape == o.shape && half == o.half && radius == o.radius;
    }
};

struct PhysicsBody {
    FX_POOLED_NEW
    GameObject* obj = nullptr;
    std::uint64_t id = 0;
    // The components this body was built from; compared with the object's current ones, only
    // dereferenced while they still are the object's components.
    Rigidbody* rb = nullptr;
    Collider* col = nullptr;
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    BodyShape shape;
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btRigidBody> body;
    /// Moved or rebuilt by code since the last step: its trigger pairs need a fresh exact test.
    bool moved = false;
    /// A kinematic body whose bounds code's move refreshed since the last step (see updateAabbs).
    bool boundsFresh = false;
    /// Kinematic: the last velocity save found the body where the save before had left it, with a
    /// step of `savedStep` (its velocities are those of standing still; see saveKinematicState).
    bool savedStill = false;
    float savedStep = 0;
    /// Awake when the current step began (a body may fall asleep at the end of the step it moved in).
    bool awake = false;
    /// Bullet's contact manifolds of this body's pairs (kept by the world's dispatcher).
    std::vector<btPersistentManifold*> manifolds;
    /// Touching solid pairs of this body at the last contact pass.
    int solidPairs = 0;
    /// Every body this one shares a broadphase pair with (kept by the world's pair cache): a body
    /// that goes has its pairs cleaned and removed without a walk over every pair of the world.
    std::vector<PhysicsBody*> pairedWith;
    /// The dynamic bodies this one shares a broadphase pair with, when both merge Bullet's islands
    /// (dynamic, not triggers): the edges of the islands (kept by the world's pair cache).
    std::vector<PhysicsBody*> islandPartners;
    /// The bodies this one shares a broadphase pair with that the narrow phase may run on (no
    /// trigger, one of the two dynamic).
    std::vector<PhysicsBody*> solidPartners;
    // Scratch of the island pass: the step that last visited the body, its index in its island
    // and its island's key (the world index of the island's root in Bullet's union-find).
    std::uint64_t islandVisit = 0;
    int islandLocal = 0;
    int islandKey = 0;
    /// In the list of bodies whose contacts the current step reads (see PhysicsWorld::Impl).
    bool unsettledNow = false;
    /// In the world's list of dynamic bodies that may be awake (the step walks those alone).
    bool listed = false;
    /// The world the body is in.
    PhysicsWorld* world = nullptr;
    // Settings last pushed to Bullet (updated in place when they change).
    float mass = 1, drag = 0, angularDrag = 0, friction = 0.6f;
    bool gravity = true, freezeRotation = false;
};

/// Bullet's damping (a fraction of the velocity removed per second, applied as (1 - f)^dt) that
/// makes each 0.02 s step keep 1 / (1 + drag * 0.02) of the velocity.
float DampingFromDrag(float drag);

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

} // namespace fx
