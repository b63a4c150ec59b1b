/*
 * Converts mesh kinds and looks to the lower-case names used in content and back, with one table
 * for each enum. Both directions walk the same table, so a new enumerator needs a single row
 * there; without it, the name falls back to "none" or "plain" and parsing refuses the word.
 */
#include "platform/render/model/MeshRenderer.h"

namespace fx {

namespace {
struct Named {
    const char* name;
    MeshKind kind;
};
constexpr Named kMeshes[] = {{"none", MeshKind::None},       {"box", MeshKind::Box},
                             {"sphere", MeshKind::Sphere},   {"cylinder", MeshKind::Cylinder},
                             {"capsule", MeshKind::Capsule}, {"plane", MeshKind::Plane},
                             {"cone", MeshKind::Cone},       {"ring", MeshKind::Ring}};
} // namespace

const char* MeshKindName(MeshKind k) {
    for (auto& m : kMeshes)
        if (m.kind == k) return m.name;
    return "none";
}

// Matching is exact, so "Box" is refused. `out` is written on a match only, so a caller's default
// survives a bad name.
bool ParseMeshKind(const std::string& s, MeshKind& out) {
    for (auto& m : kMeshes)
        if (s == m.name) {
            out = m.kind;
            return true;
        }
    return false;
}

namespace {
struct NamedLook {
    const char* name;
    MeshLook look;
};
constexpr NamedLook kLooks[] = {{"plain", MeshLook::Plain},
                                {"tower", MeshLook::Tower},
                                {"crenels", MeshLook::Crenels},
                                {"keep", MeshLook::Keep},
                                {"meadow", MeshLook::Meadow}};
} // namespace

const char* MeshLookName(MeshLook l) {
    for (auto& m : kLooks)
        if (m.look == l) return m.name;
    return "plain";
}

// As with mesh kinds, a failed match leaves `out` as it was.
bool ParseMeshLook(const std::string& s, MeshLook& out) {
    for (auto& m : kLooks)
        if (s == m.name) {
            out = m.look;
            return true;
        }
    return false;
}

} // namespace fx
