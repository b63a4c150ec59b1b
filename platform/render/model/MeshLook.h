#pragma once
// The castle's masonry as boxes (and a few cylinders and cones) made in code: a box with a look is
// drawn as its pieces, and the same pieces are what a blast breaks it into. Pieces are laid out in
// the box's own size in units (taken from its world matrix), so a tall tower keeps square windows.
#include "platform/render/model/VisualFx.h"

#include <vector>

namespace fx {

/// Appends the pieces of a mesh drawn with `look` at `world` in `color` (a plain look appends the
/// mesh itself). Details (windows, the gate, grass) have colours of their own. `broken`: every
/// large box comes as the chunks a blast breaks it into (at most 2 × 3 × 2 of them).
void AppendLookParts(MeshLook look, MeshKind mesh, const Mat4& world, Vec4 color, bool unlit,
                     std::vector<FxPart>& out, bool broken = false);

} // namespace fx
