#pragma once
// Engine components: the data parts a scene object may carry besides its behaviours (a rigid
// body, a collider, a mesh, a UI element, an animator, an audio source, ...). Core knows them only
// through this base; each module of platform/ defines its own and registers it with the core
// (ComponentTypes.h), which gives it its kind: a small number, the slot it takes in every object.
#include "platform/core/Pool.h"

#include <functional>
#include <memory>

namespace fx {

class GameObject;

/// A registered kind of component: its slot in GameObject (0, 1, ... in the order of registration).
using ComponentKind = int;
/// How many kinds there may be: an object keeps a slot for each, so Get<T>() is one array read.
inline constexpr int kMaxComponentKinds = 16;
/// The next free kind (ComponentTypes.cpp); a program that needs more than kMaxComponentKinds stops.
ComponentKind ClaimComponentKind();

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

/// CRTP helper: a component that is copied with its copy constructor. Its kind is taken when it
/// is registered (or, for a kind no module registered, when it is first used).
template <class T> class ComponentT : public Component {
  public:
    static ComponentKind Kind() {
        if (kind_ < 0) kind_ = ClaimComponentKind();
        return kind_;
    }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }

  private:
    static inline ComponentKind kind_ = -1;
};

} // namespace fx
