// The table of registered component kinds, frame hooks and content sections (ComponentTypes.h).
// Filled once at start-up, before the first load, and only read after that.
#include "platform/core/ComponentTypes.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace fx {

namespace {
// A kind is an index into `types`, so entries are appended or replaced in place, never removed or
// reordered. `listed` and `waking` are derived from `types`, and `hooks` has one list for each
// phase before `Count`.
struct Table {
    std::vector<ComponentType> types;
    std::vector<ComponentKind> listed, waking;
    std::array<std::vector<void (*)(Scene&)>, static_cast<std::size_t>(FramePhase::Count)> hooks;
    std::vector<ContentSection> sections;
    std::vector<SceneDumpSection> dumps;
    Material* (*findMaterial)(Scene&, const std::string&) = nullptr;
};
// Built on the first call, so a kind claimed during another file's static initialisation still
// finds a constructed table.
Table& T() {
    static Table t;
    return t;
}
} // namespace

ComponentKind ClaimComponentKind() {
    Table& t = T();
    // Checked before the table grows: with 16 entries the last kind is 15, and a kind 16 would lie
    // past the slots an object keeps.
    if (static_cast<int>(t.types.size()) >= kMaxComponentKinds) {
        LogError("more than " + std::to_string(kMaxComponentKinds) +
                 " component kinds: raise kMaxComponentKinds");
        std::abort();
    }
    // The empty entry reserves the number; with no name or reader, `Named` passes over it until
    // `Describe` fills it.
    t.types.emplace_back();
    return static_cast<ComponentKind>(t.types.size() - 1);
}

void ComponentTypes::Describe(ComponentKind kind, ComponentType type) {
    Table& t = T();
    t.types[static_cast<std::size_t>(kind)] = std::move(type);
    // Both lists are rebuilt from the whole table, so describing a kind again leaves no duplicate
    // and the order stays ascending: 2 described before 0 still gives 0, 2.
    t.listed.clear();
    t.waking.clear();
    for (int k = 0; k < static_cast<int>(t.types.size()); ++k) {
        if (t.types[static_cast<std::size_t>(k)].listed) t.listed.push_back(k);
        if (t.types[static_cast<std::size_t>(k)].wake) t.waking.push_back(k);
    }
}

// The reference lasts only until the next claim, which may reallocate `types`.
const ComponentType& ComponentTypes::Of(ComponentKind kind) {
    return T().types[static_cast<std::size_t>(kind)];
}

int ComponentTypes::count() {
    return static_cast<int>(T().types.size());
}

ComponentKind ComponentTypes::Named(std::string_view name) {
    const auto& types = T().types;
    // Kinds without a reader are skipped because the loader calls `read` on the result without
    // testing it.
    for (std::size_t k = 0; k < types.size(); ++k)
        if (types[k].read && !types[k].name.empty() && types[k].name == name)
            return static_cast<ComponentKind>(k);
    return -1;
}

const std::vector<ComponentKind>& ComponentTypes::Listed() {
    return T().listed;
}

const std::vector<ComponentKind>& ComponentTypes::Waking() {
    return T().waking;
}

double DumpNumber(double v) {
    if (!std::isfinite(v)) return 0;
    // The logarithm of zero is minus infinity, which must not reach the cast to int; this also
    // turns -0 into 0.
    if (v == 0) return 0;
    // For 1234.5678 the logarithm rounds up to 4, so m is 100; 123456.78 rounds to 123457 and
    // gives 1234.57.
    double m = std::pow(10.0, 6 - static_cast<int>(std::ceil(std::log10(std::abs(v)))));
    return std::round(v * m) / m;
}

void AddFrameHook(FramePhase phase, void (*hook)(Scene&)) {
    auto& list = T().hooks[static_cast<std::size_t>(phase)];
    if (std::find(list.begin(), list.end(), hook) == list.end()) list.push_back(hook);
}

// This is the live list, so adding a hook to the phase while iterating it may invalidate the
// iterators.
const std::vector<void (*)(Scene&)>& FrameHooks(FramePhase phase) {
    return T().hooks[static_cast<std::size_t>(phase)];
}

void AddContentSection(ContentSection section) {
    auto& list = T().sections;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const ContentSection& s) { return s.name == section.name; });
    // A replacement keeps the old one's place, so the order in which sections are read does not
    // change.
    if (it != list.end())
        *it = std::move(section);
    else
        list.push_back(std::move(section));
}

const std::vector<ContentSection>& ContentSections() {
    return T().sections;
}

void AddSceneDumpSection(SceneDumpSection section) {
    auto& list = T().dumps;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const SceneDumpSection& s) { return s.name == section.name; });
    if (it != list.end())
        *it = std::move(section);
    else
        list.push_back(std::move(section));
}

const std::vector<SceneDumpSection>& SceneDumpSections() {
    return T().dumps;
}

void SetMaterialLookup(Material* (*find)(Scene&, const std::string&)) {
    T().findMaterial = find;
}

// With no finder set every name yields nullptr, which the content loader reports as an unknown
// material.
Material* LookUpMaterial(Scene& scene, const std::string& name) {
    return T().findMaterial ? T().findMaterial(scene, name) : nullptr;
}

} // namespace fx
