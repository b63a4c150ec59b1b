#pragma once
// The place the track runs through, drawn by the renderer alone: sandy islands with a grassy hump
// and a few cone trees on the water beside the track, long hills far out on both sides and a few
// clouds low over the horizon ahead. It is laid out on a fixed grid of the world (each cell
// decides from its own coordinates what stands in it), so nothing moves as the eye travels and
// the same place always holds the same island; it needs no random source and no scene object, and
// nothing of it has a collider. Apart from GL so that every backend and the tests share it.
#include "platform/core/Math.h"
#include "platform/render/model/MeshRenderer.h"

#include <vector>

namespace fx {

struct SceneryPiece {
    MeshKind mesh = MeshKind::Sphere;
    Mat4 world{1};
    Color color{255, 255, 255, 255};
};

/// The theme the scenery takes its colours from: the water's two and the sky's.
struct SceneryTheme {
    Color water{68, 207, 255, 255}, shallow{181, 255, 254, 255}, sky{140, 205, 255, 255};
};

/// No piece of scenery comes nearer the track's middle line (x = 0) than this, edge included: the
/// widest track (6.4 units with its walls, 8.2 at a gate) and the castle stay clear of it.
constexpr float kSceneryClearance = 7.5f;

/// Appends the pieces within `reach` units ahead of `eye` (and a cell behind it) along z, at the
/// water's height `waterY`, to `out`.
void BuildScenery(Vec3 eye, float reach, float waterY, const SceneryTheme& theme, std::vector<SceneryPiece>& out);

} // namespace fx
