#pragma once
// Engine components: the fixed set of data parts a scene object may carry besides its behaviours
// (rigid body, collider, mesh, UI element, animator, audio source, cloth, camera, light).
// Core knows them only through this base; each room of platform/ defines its own.
#include "platform/core/Pool.h"

#include <functional>
#include <memory>

namespace fx {

class GameObject;

enum class ComponentKind : int { Rigidbody, Collider, Mesh, UI, Animator, Audio, Cloth, Camera, Light, Count };

class Component {
  public:
    FX_POOLED_NEW
    virtual ~Component() = default;
    /// A copy for Instantiate, not yet bound to any object or backend.
    virtual std::unique_ptr<Component> Clone() const = 0;
    GameObject* owner() const { return owner_; }
    /// After Instantiate: points references into the copied hierarchy at the copy.
    virtual void RemapHandles(const std::function<GameObject*(GameObject*)>& /*map*/) {}

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
};

/// CRTP helper: a component that is copied with its copy constructor.
template <class T, ComponentKind K> class ComponentT : public Component {
  public:
    static constexpr ComponentKind kKind = K;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

} // namespace fx
