#pragma once
// Weak handles between scene objects. A handle tests empty once its object has been destroyed
// (at the end of the frame in which Destroy was called); nothing is freed by hand.
#include <memory>

namespace fx {

class GameObject;
class Behaviour;

/// Weak handle to a scene object.
class Obj {
  public:
    Obj() = default;
    Obj(std::nullptr_t) {}
    Obj(const std::shared_ptr<GameObject>& o) : p_(o), raw_(o.get()) {}
    explicit Obj(GameObject* o);

    /// The object, or nullptr once it has been destroyed.
    GameObject* get() const { return p_.expired() ? nullptr : raw_; }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Obj& o) const { return get() == o.get(); }
    bool operator==(const GameObject* o) const { return get() == o; }

  private:
    std::weak_ptr<GameObject> p_;
    GameObject* raw_ = nullptr;
};

/// Untyped weak handle to a behaviour (it lives exactly as long as its object).
class RefBase {
  public:
    RefBase() = default;
    RefBase(Behaviour* b);
    Behaviour* getBase() const { return obj_ ? b_ : nullptr; }
    Obj object() const { return obj_; }
    void reset() { obj_ = Obj(); b_ = nullptr; }

  protected:
    Obj obj_;
    Behaviour* b_ = nullptr;
};

/// Weak handle to a behaviour of type T.
template <class T> class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* b) : RefBase(b) {}
    T* get() const { return static_cast<T*>(getBase()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
};

} // namespace fx
