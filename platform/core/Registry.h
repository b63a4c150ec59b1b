#pragma once
// Names the content can use: behaviour types (to create them from data), methods that buttons and
// animation events call ("GameSetup.RetryButton", "MyCharacterController.Throw"), and the tags the
// game knows. The game fills it once at start-up.
#include "platform/core/Reflect.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace fx {

class Behaviour;

class Registry {
  public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;
    /// A method bound by name; `arg` is the text the content gives (may be empty).
    using Method = std::function<void(Behaviour&, const std::string& arg)>;

    static Registry& Get();

    template <class T> void RegisterBehaviour() {
        NoteBehaviourName(&BehaviourKey<T>::id, T::kTypeName);
        factories_[T::kTypeName] = [] { return std::unique_ptr<Behaviour>(new T()); };
    }
    void RegisterMethod(const std::string& typeDotMethod, Method m) { methods_[typeDotMethod] = std::move(m); }
    void RegisterTag(const std::string& tag) { tags_.insert(tag); }

    /// A new behaviour of the registered type, or nullptr.
    std::unique_ptr<Behaviour> Create(const std::string& type) const;
    bool HasBehaviour(const std::string& type) const { return factories_.count(type) != 0; }
    const Method* FindMethod(std::string_view typeDotMethod) const;
    /// The same for "type.method" given in two parts (no string is built for the lookup).
    const Method* FindMethod(std::string_view type, std::string_view method) const;
    bool KnowsTag(const std::string& tag) const { return tags_.count(tag) != 0; }
    const std::set<std::string>& tags() const { return tags_; }

  private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, Method, std::less<>> methods_;
    std::set<std::string> tags_{"Untagged", "MainCamera"};
};

/// Calls a registered "Type.Method" on the first behaviour of that type on `target`; false when
/// either is missing.
bool CallMethod(class GameObject& target, const std::string& typeDotMethod, const std::string& arg);

} // namespace fx
