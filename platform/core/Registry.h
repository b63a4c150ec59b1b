#pragma once
// Names the content can use: behaviour types (to create them from data), methods that buttons and
// animation events call ("Menu.Retry", "Runner.Throw"), and the tags the game knows; and what the
// state dump shows by name (its main behaviours and animators). The game fills it once at start-up,
// so the engine itself names nothing of the game.
#include "platform/core/Reflect.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fx {

class Behaviour;

/// A behaviour the state dump shows as a member of its own, under its type name: its fields and
/// its object's "position" and "rotation".
struct DumpSection {
    std::string behaviour; // the behaviour's type name, also the member's name
    std::string object;    // only on the first object of this name; empty: on any object (the last wins)
    // Also "scale", and every field again under "fields", where a field named like one of the
    // transform's members (a bool `scale`) keeps its own value.
    bool withScale = true;
};

/// Animators the dump's "animator" member shows, each under its object's name: those on the
/// objects of this name, or of this tag (an empty one matches nothing).
struct DumpAnimators {
    std::string name;
    std::string tag;
};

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
    void RegisterDumpSection(DumpSection s) { dumpSections_.push_back(std::move(s)); }
    void RegisterDumpAnimators(DumpAnimators a) { dumpAnimators_.push_back(std::move(a)); }

    /// A new behaviour of the registered type, or nullptr.
    std::unique_ptr<Behaviour> Create(const std::string& type) const;
    bool HasBehaviour(const std::string& type) const { return factories_.count(type) != 0; }
    const Method* FindMethod(std::string_view typeDotMethod) const;
    /// The same for "type.method" given in two parts (no string is built for the lookup).
    const Method* FindMethod(std::string_view type, std::string_view method) const;
    bool KnowsTag(const std::string& tag) const { return tags_.count(tag) != 0; }
    const std::set<std::string>& tags() const { return tags_; }
    const std::vector<DumpSection>& dumpSections() const { return dumpSections_; }
    const std::vector<DumpAnimators>& dumpAnimators() const { return dumpAnimators_; }

  private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, Method, std::less<>> methods_;
    std::set<std::string> tags_{"Untagged", "MainCamera"};
    std::vector<DumpSection> dumpSections_;
    std::vector<DumpAnimators> dumpAnimators_;
};

/// Calls a registered "Type.Method" on the first behaviour of that type on `target`; false when
/// either is missing.
bool CallMethod(class GameObject& target, const std::string& typeDotMethod, const std::string& arg);

} // namespace fx
