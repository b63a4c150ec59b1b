#pragma once
// Shared set-up of the physics tests: a scene with a Bullet world, helpers that build bodies, and a
// probe behaviour that records the contacts its object gets.
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace fx::physics_test {

/// Records trigger-enter and collision-enter calls: the other object's name and the frame.
class Probe : public BehaviourT<Probe> {
  public:
    FX_BEHAVIOUR(Probe);
    template <class V> void Reflect(V&) {}
    struct Hit {
        std::string other;
        std::uint64_t frame;
    };
    std::vector<Hit> triggers, collisions;
    void OnTriggerEnter(GameObject& o) override { triggers.push_back({o.name(), scene().frameCount()}); }
    void OnCollisionEnter(GameObject& o) override { collisions.push_back({o.name(), scene().frameCount()}); }
};

enum class Body { Static, Kinematic, Dynamic };

/// A scene with a physics world. Dynamic bodies made here start without gravity so that they stay
/// where the test puts them.
struct TestWorld {
    TestWorld() {
        auto w = std::make_unique<PhysicsWorld>(scene);
        world = w.get();
        scene.SetPhysics(std::move(w));
    }

    /// An object with a probe, a collider and (unless static) a rigid body.
    GameObject* Make(const std::string& name, Vec3 pos, ColliderShape shape, Vec3 sizeOrRadius, bool trigger,
                     Body body, GameObject* parent = nullptr) {
        GameObject* o = scene.CreateObject(name, parent);
        o->setLocalPosition(pos);
        o->AddBehaviour<Probe>();
        auto& c = o->Add<Collider>();
        c.shape = shape;
        c.size = sizeOrRadius;
        c.radius = sizeOrRadius.x;
        c.isTrigger = trigger;
        if (body != Body::Static) {
            auto& rb = o->Add<Rigidbody>();
            rb.isKinematic = body == Body::Kinematic;
            rb.useGravity = false;
        }
        return o;
    }
    GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger, Body body) {
        return Make(name, pos, ColliderShape::Box, size, trigger, body);
    }
    GameObject* Sphere(const std::string& name, Vec3 pos, float radius, bool trigger, Body body) {
        return Make(name, pos, ColliderShape::Sphere, Vec3(radius), trigger, body);
    }

    /// Runs frames of exactly one 0.02 s fixed step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            scene.Frame(Scene::kFixedStep);
    }

    Scene scene;
    PhysicsWorld* world = nullptr;
};

inline Probe& P(GameObject* o) {
    return *o->GetBehaviour<Probe>();
}

inline std::vector<std::string> Names(const std::vector<Probe::Hit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits)
        out.push_back(h.other);
    return out;
}

inline std::vector<std::string> Names(const std::vector<GameObject*>& objs) {
    std::vector<std::string> out;
    for (auto* o : objs)
        out.push_back(o->name());
    return out;
}

} // namespace fx::physics_test
