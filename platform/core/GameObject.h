#pragma once
// Scene objects: name, tag, active flag, parent and ordered children, a local transform, engine
// components and behaviours. World transforms are computed on demand and cached until the object
// or one of its ancestors moves.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Pool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fx {

class Scene;
class Behaviour;

/// An object's children and behaviours, in pooled storage (see Pool.h).
using ObjectList = std::vector<GameObject*, PoolAllocator<GameObject*>>;
using BehaviourList = std::vector<std::unique_ptr<Behaviour>, PoolAllocator<std::unique_ptr<Behaviour>>>;

class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Scene* scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Identity.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(const std::string& t);
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    Scene* scene() const { return scene_; }
    /// Creation number, unique within the scene; lower is older.
    std::uint64_t id() const { return id_; }
    /// False for templates, which live outside the scene and get no calls.
    bool inScene() const { return inScene_; }
    bool destroyed() const { return destroyed_; }
    Obj handle() { return Obj(shared_from_this()); }

    // Activity.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and all its ancestors, and in the scene.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    /// The child at `i`, or nullptr when there is none.
    GameObject* child(int i) const;
    const ObjectList& children() const { return children_; }
    /// Re-parents, keeping the world transform when `keepWorld` is set (else the local one).
    void SetParent(GameObject* parent, bool keepWorld = true);
    void SetSiblingIndex(int index);
    int siblingIndex() const;
    /// Depth-first search of the subtree (self excluded) for a child named `n`.
    GameObject* FindChild(const std::string& n) const;

    // Local transform.
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Euler(e)); }
    Vec3 localEulerAngles() const { return EulerAngles(localRot_); }

    // World transform.
    Vec3 position() const;
    Quat rotation() const;
    /// Scale of the whole chain (products of local scales; rotations of ancestors ignored).
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return EulerAngles(rotation()); }
    void setEulerAngles(Vec3 e) { setRotation(Euler(e)); }
    const Mat4& localToWorld() const;
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 right() const { return rotation() * kRight; }
    /// Rotates about the object's own axes by Euler angles in degrees (z, then x, then y).
    void Rotate(Vec3 eulerDegrees);
    /// Rotates about the world axes.
    void RotateWorld(Vec3 eulerDegrees);
    void Translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    void LookAt(Vec3 worldPoint, Vec3 up = kUp);
    /// Bumped whenever the world transform of this object may have changed.
    std::uint32_t transformVersion() const { return transformVersion_; }

    // Engine components.
    template <class T> T* Get() const { return static_cast<T*>(components_[T::Kind()].get()); }
    template <class T> T& Add() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        AttachComponent(T::Kind(), std::move(c));
        return ref;
    }
    /// The component of that kind (nullptr when it has none).
    Component* component(ComponentKind k) const { return components_[k].get(); }
    /// Gives the object a component of that kind, replacing the one it had.
    void AttachComponent(ComponentKind k, std::unique_ptr<Component> c);

    // Behaviours.
    template <class T> T* GetBehaviour() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    /// The first behaviour of type T on this object or its descendants (active or not).
    template <class T> T* GetBehaviourInChildren() const {
        if (auto* t = GetBehaviour<T>()) return t;
        for (auto* c : children_)
            if (auto* t = c->GetBehaviourInChildren<T>()) return t;
        return nullptr;
    }
    /// Adds a behaviour; in the scene it is awoken at once when the object is active.
    template <class T> T& AddBehaviour() { return static_cast<T&>(AttachBehaviour(std::make_unique<T>())); }
    Behaviour& AttachBehaviour(std::unique_ptr<Behaviour> b);
    const BehaviourList& behaviours() const { return behaviours_; }

  private:
    friend class Scene;
    void MarkTransformDirty();
    void RecomputeActive(bool parentActive);
    void RefreshWorld() const;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::uint64_t id_ = 0;
    bool inScene_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    GameObject* parent_ = nullptr;
    ObjectList children_;
    Vec3 localPos_{0};
    Quat localRot_ = Identity();
    Vec3 localScale_{1};
    mutable Mat4 world_{1};
    mutable Quat worldRot_ = Identity();
    mutable bool worldDirty_ = true;
    std::uint32_t transformVersion_ = 0;
    std::array<std::unique_ptr<Component>, kMaxComponentKinds> components_;
    BehaviourList behaviours_;
};

} // namespace fx
