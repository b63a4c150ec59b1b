#pragma once
// The drawing order of a frame's meshes and their grouping into draw calls, apart from GL so that
// every backend's renderer shares it (and the tests reach it). Opaque copies are grouped by mesh,
// mode and handedness, each group near to far and the groups by their nearest member, so that the
// depth test still rejects most hidden fragments early; transparent copies are drawn far to near,
// as blending needs, neighbours of the same kind sharing a call. A layer goes before either order:
// a costly surface that others cover (water) is drawn after the other opaque copies, so that the
// depth test spares its shader what they hide, and flat marks on the ground (shadows) before the
// other transparent copies, in one call.
#include <cstdint>
#include <vector>

namespace fx {

struct DrawItem {
    int mesh = 0;          // the renderer's mesh (kind and detail)
    int mode = 0;          // how it is shaded (lit, unlit, water, ...)
    bool mirrored = false; // its world matrix turns the mesh inside out
    bool transparent = false;
    int layer = 0;              // a lower layer is drawn first (among the opaque or the transparent)
    float depth = 0;            // distance of its centre along the view
    std::uint32_t instance = 0; // the caller's index of its per-instance data
};

struct DrawBatch {
    int mesh = 0, mode = 0, layer = 0;
    bool mirrored = false, transparent = false;
    std::uint32_t first = 0, count = 0; // range of the order list
    float nearest = 0;                  // depth of its first item
};

/// Orders `items` (reordered in place) and writes the batches, opaque ones first, and `order`,
/// the items' `instance` indices in drawing order (each batch a range of it). With `instanced`
/// false every item is a batch of its own: opaque near to far, then transparent far to near (each
/// by layer first).
void PlanDraws(std::vector<DrawItem>& items, bool instanced, std::vector<DrawBatch>& batches,
               std::vector<std::uint32_t>& order);

} // namespace fx
