#pragma once
// What the engine's modules (physics, render/model, ui, anim, audio, and any other) tell the core
// about their components, so that the core includes none of them: for each kind its member in
// content, the reader that makes it from there, its part of the state dump and what the scene does
// for it; besides, the hooks a module runs in the frame and the top-level content members it reads.
// The host registers the engine's modules once, in a fixed order, before anything is loaded
// (platform/host/EngineModules.cpp); a kind's number is the order it was registered in.
#include "platform/core/Component.h"
#include "platform/core/ContentReader.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace fx {

class Material;
class Scene;

struct ComponentType {
    /// Its member in a content object ("animator"); empty for a kind the content does not give.
    std::string name;
    /// The members it may have there ("comment" too, if it may have one): a misspelt member would
    /// silently keep its default, so any other is reported.
    std::vector<std::string> members;
    /// Adds the component to `o` from its content object (an object: the loader checked that).
    void (*read)(ContentReader& in, const ContentJson& value, GameObject& o) = nullptr;
    /// Binds what the content object names of other objects, once every object of the load exists
    /// (when behaviour fields are set); not for an instance, whose copy has its template's.
    void (*link)(ContentReader& in, const ContentJson& value, GameObject& o) = nullptr;
    /// Its part of an object in the simulator's state dump (under `name`).
    nlohmann::json (*dump)(const Component& c) = nullptr;
    /// Objects that carry it are written in its module's own section of the dump (a UI element, in
    /// "ui": SceneDumpSection), not among the tagged objects.
    bool dumpedApart = false;
    /// The scene lists the objects that carry it, in creation order (Scene::ObjectsCarrying), for a
    /// frame hook that visits them alone.
    bool listed = false;
    /// Whether the component asks to be woken when its object becomes active in the scene, and the
    /// call that wakes it (after the object's Awake; see Scene::OnActivated).
    bool (*wakes)(const Component& c) = nullptr;
    void (*wake)(Component& c) = nullptr;
};

class ComponentTypes {
  public:
    /// Describes T's kind (taking its number if it has none yet). Again for the same kind replaces
    /// the description, so registering a module twice changes nothing.
    template <class T> static void Register(ComponentType type) { Describe(T::Kind(), std::move(type)); }
    static void Describe(ComponentKind kind, ComponentType type);
    /// The description of a kind (an empty one for a kind that was used but never registered).
    static const ComponentType& Of(ComponentKind kind);
    /// How many kinds there are: they are 0 .. count() - 1.
    static int count();
    /// The kind content names `name` (one with a reader), or -1.
    static ComponentKind Named(std::string_view name);
    /// The kinds with `listed` set, and those with a wake call, ascending.
    static const std::vector<ComponentKind>& Listed();
    static const std::vector<ComponentKind>& Waking();
};

/// A number as the state dump writes it: rounded to 6 significant digits, so that dumps stay
/// readable and do not differ by the last bits of a float; 0 for one that is not finite.
double DumpNumber(double v);

/// Where a module's frame hook runs in Scene::Frame: with the input, before posted results
/// (the UI's pointer), or after the tweens (the animators).
enum class FramePhase : int { Input, AfterTweens, Count };
/// Adds `hook` to the phase (once: adding it again changes nothing); hooks run in the order added.
void AddFrameHook(FramePhase phase, void (*hook)(Scene&));
const std::vector<void (*)(Scene&)>& FrameHooks(FramePhase phase);

/// A top-level member of a content file that a module reads ("materials", "sky").
struct ContentSection {
    std::string name;
    /// Read from every file before any object is made (the objects name what it holds); otherwise
    /// after the file's own objects.
    bool beforeObjects = false;
    void (*read)(ContentReader& in, const ContentJson& value) = nullptr;
};
/// Adds (or, by name, replaces) a section.
void AddContentSection(ContentSection section);
const std::vector<ContentSection>& ContentSections();

/// A member of the state dump that a module writes for the whole scene ("ui": every UI element by
/// name; "materials").
struct SceneDumpSection {
    std::string name;
    nlohmann::json (*write)(Scene& scene) = nullptr;
};
/// Adds (or, by name, replaces) a section.
void AddSceneDumpSection(SceneDumpSection section);
const std::vector<SceneDumpSection>& SceneDumpSections();

/// How a behaviour's Material* field finds its material by name in the content (the module that
/// keeps the scene's materials sets it); nullptr when there is none of that name.
void SetMaterialLookup(Material* (*find)(Scene& scene, const std::string& name));
Material* LookUpMaterial(Scene& scene, const std::string& name);

} // namespace fx
