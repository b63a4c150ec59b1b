#pragma once
// Behaviours: the game's classes bound to scene objects. The engine calls Awake when the object is
// first active in the scene, Start before the first Update/FixedUpdate, then Update, LateUpdate and
// FixedUpdate every frame or physics step, trigger and collision contacts, and OnDestroy when the
// object goes (only for behaviours that were awoken). Inactive objects and disabled behaviours get
// no calls.
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/Sequence.h"

#include <memory>
#include <string>

namespace fx {

class Scene;
class Input;

class Behaviour {
  public:
    FX_POOLED_NEW
    virtual ~Behaviour() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(GameObject& /*other*/) {}
    virtual void OnCollisionEnter(GameObject& /*other*/) {}
    virtual void OnDestroy() {}

    /// The behaviour's registered name, its class name (`FX_BEHAVIOUR`).
    virtual const char* typeName() const = 0;
    /// Visits every declared field (see Reflect.h).
    virtual void VisitFields(FieldVisitor& v) = 0;
    /// A copy with the same field values, not attached to any object.
    virtual std::unique_ptr<Behaviour> Clone() const = 0;

    GameObject* gameObject() const { return go_; }
    GameObject& go() const { return *go_; }
    Scene& scene() const;
    bool enabled = true;
    bool started() const { return started_; }
    bool awoken() const { return awoken_; }

    // Conveniences that forward to the scene, named as the game's code uses them.
    float deltaTime() const;
    Input& input() const;
    /// Starts a timed sequence owned by this behaviour; it runs at once up to its first wait and
    /// ends when this behaviour's object is destroyed.
    SequenceHandle StartCoroutine(Co co);
    GameObject* Instantiate(GameObject* templ, Vec3 pos, Quat rot = Identity(), GameObject* parent = nullptr);
    void Destroy(GameObject* o, float delaySeconds = 0.0f);
    GameObject* FindByName(const std::string& n) const;

  protected:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : enabled(o.enabled) {}
    Behaviour& operator=(const Behaviour&) = delete;

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* go_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
};

/// Base for a concrete behaviour: copy via the copy constructor, fields via T::Reflect.
template <class T> class BehaviourT : public Behaviour {
  public:
    BehaviourT() {
        static const bool noted = (NoteBehaviourName(&BehaviourKey<T>::id, T::kTypeName), true);
        (void)noted;
    }
    BehaviourT(const BehaviourT&) = default;
    const char* typeName() const override { return T::kTypeName; }
    void VisitFields(FieldVisitor& v) override {
        ReflectAdapter a(v);
        static_cast<T*>(this)->Reflect(a);
    }
    std::unique_ptr<Behaviour> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

} // namespace fx

/// Declares the registered name of a behaviour class.
#define FX_BEHAVIOUR(Name) static constexpr const char* kTypeName = #Name
