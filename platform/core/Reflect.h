#pragma once
// Field reflection of behaviours. Each behaviour lists its fields once, in a member template
//     template <class V> void Reflect(V& v) { v("speed", speed); v("target", target); }
// and the same list serves the content loader (scene-set values), Instantiate (handles that point
// inside a copied hierarchy are remapped to the copy) and the simulator's state dump.
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Pool.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace fx {

class Material;
enum class Ease : int;

/// A list of points a behaviour carries (an arc, a curve), in pooled storage: copied with its
/// behaviour each time an object is placed.
using Vec3List = std::vector<Vec3, PoolAllocator<Vec3>>;

/// Access to a list of behaviour handles without knowing their type.
struct RefListAccess {
    std::function<std::size_t()> size;
    std::function<RefBase&(std::size_t)> at;
    std::function<void(std::size_t)> resize;
    const char* typeName;
};

/// Visitor over the fields of a behaviour. Every supported field type has one overload.
class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vec2& v) = 0;
    virtual void Field(const char* name, Vec3& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    virtual void Field(const char* name, Ease& v) = 0;
    virtual void Field(const char* name, Obj& v) = 0;
    virtual void Field(const char* name, Material*& v) = 0;
    virtual void Field(const char* name, std::vector<Obj>& v) = 0;
    virtual void Field(const char* name, Vec3List& v) = 0;
    /// A typed behaviour handle; `typeName` is the behaviour's registered name.
    virtual void FieldRef(const char* name, RefBase& v, const char* typeName) = 0;
    virtual void FieldRefList(const char* name, RefListAccess list) = 0;
};

/// An address that stands for a behaviour type, even one that is only declared where a handle to
/// it is reflected (compilers differ in where they instantiate a behaviour's field list).
template <class T> struct BehaviourKey {
    static inline const char id = 0;
};
/// The name noted for a key ("" when none was): every behaviour type notes its own when it is
/// registered or first made.
const char* BehaviourNameOf(const void* key);
void NoteBehaviourName(const void* key, const char* name);
/// Registered name of a behaviour type (declared with FX_BEHAVIOUR), found at run time.
template <class T> const char* TypeNameOf() { return BehaviourNameOf(&BehaviourKey<T>::id); }

/// Adapter that lets Reflect() call v("name", field) for every supported type.
class ReflectAdapter {
  public:
    explicit ReflectAdapter(FieldVisitor& v) : v_(v) {}
    template <class F> void operator()(const char* name, F& f) { v_.Field(name, f); }
    template <class T> void operator()(const char* name, Ref<T>& r) { v_.FieldRef(name, r, TypeNameOf<T>()); }
    template <class T> void operator()(const char* name, std::vector<Ref<T>>& list) {
        v_.FieldRefList(name, RefListAccess{[&list] { return list.size(); },
                                            [&list](std::size_t i) -> RefBase& { return list[i]; },
                                            [&list](std::size_t n) { list.resize(n); }, TypeNameOf<T>()});
    }
    template <class E, std::size_t N> void operator()(const char* name, E (&arr)[N]) {
        std::conditional_t<std::is_same_v<E, Vec3>, Vec3List, std::vector<E>> tmp(arr, arr + N);
        (*this)(name, tmp);
        for (std::size_t i = 0; i < N && i < tmp.size(); ++i) arr[i] = tmp[i];
    }

  private:
    FieldVisitor& v_;
};

} // namespace fx
