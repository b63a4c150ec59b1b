#pragma once
// What the game tells the drawn picture about its big moments (a kill, a blast, a castle part
// coming apart, the hero's death), for an effects layer that only draws. The calls copy what is
// needed (the meshes of an object about to go) and hand it to the platform's sink; without a sink
// (the simulator, the tests) they return at once. Nothing here writes the scene, moves a body or
// draws from the game's random source, so a run plays the same with effects or without.
#include "platform/core/Math.h"
#include "platform/render/model/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace fx {

class Scene;
class GameObject;

/// One mesh of an object as it stood when the event was posted.
struct FxPart {
    MeshKind mesh = MeshKind::Box;
    Mat4 world{1};
    Vec4 color{1}; // 0..1, the material's colour times the tint
    bool unlit = false;
};

enum class FxKind {
    Kill,    // an enemy killed by a blast: flash, flung away from `centre`, tumbling, gone
    Blast,   // an explosion at `at` of `strength` (1 an egg, up to 10 the castle at full power)
    Shatter, // a castle piece reached by the blast comes apart; `hide` is no longer drawn whole
    Death,   // the hero bursts at `at`
    Coins,   // coins and diamonds fly out of a castle part at `at`
    Vanish,  // a marker whose job is done: `hide` shrinks away at once
};

struct FxEvent {
    FxKind kind = FxKind::Blast;
    Vec3 at{0};     // where it happens
    Vec3 centre{0}; // the blast that caused it
    float strength = 1;
    float ground = 0;        // height of the ground the pieces land on
    std::uint64_t hide = 0;  // object id no longer drawn (0: none)
    std::vector<FxPart> parts;
};

/// Receives the events (the window's and the page's effects layer).
class VisualFxSink {
  public:
    virtual ~VisualFxSink() = default;
    virtual void Post(FxEvent&& e) = 0;
    /// Shakes off, flashes softer, hit-stops shorter.
    virtual void SetReduceMotion(bool on) = 0;
};

/// The meshes of `o` and its active subtree as drawn now (looks expanded into their pieces).
void CollectFxParts(const GameObject& o, std::vector<FxPart>& out);

/// An enemy killed by the blast centred at `centre`.
void FxKill(Scene& scene, const GameObject& victim, Vec3 centre);
/// An explosion of `strength` at `at`.
void FxBlast(Scene& scene, Vec3 at, float strength);
/// A castle piece the blast reached: drawn from now on as pieces that tumble and fall to `ground`.
void FxShatter(Scene& scene, const GameObject& piece, Vec3 centre, float strength, float ground);
/// Coins and diamonds thrown out of a castle part.
void FxCoins(Scene& scene, Vec3 at, Vec3 centre, float ground);
/// A marker no longer needed (a killed group's reach ring): it shrinks away in a few frames.
void FxVanish(Scene& scene, const GameObject& marker);
/// The hero's death: its meshes burst.
void FxDeath(Scene& scene, const GameObject& hero);
/// The player's "reduce motion" switch, handed to the effects layer.
void SetReduceMotion(Scene& scene, bool on);

} // namespace fx
