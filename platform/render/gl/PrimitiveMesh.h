#pragma once
// The primitive meshes the content draws with, made in code on the CPU (no GL here), in the
// engine's left-handed object space. Sizes follow the usual engine conventions: box 1×1×1 centred,
// sphere of diameter 1, cylinder and capsule 2 high and 1 wide, plane 10×10 in x/z facing +y,
// cone 1 high (base at y = -0.5, tip at y = +0.5) and 1 wide, ring a flat torus in x/z of outer
// diameter 1 whose tube is 0.1 thick.
#include "platform/render/model/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace fx {

/// Interleaved vertices (position xyz, normal xyz) and triangle indices.
struct MeshData {
    std::vector<float> vertices; // 6 floats per vertex
    std::vector<std::uint32_t> indices;
    /// Radius of the bounding sphere about the object's origin, in object units.
    float boundingRadius = 0;
};

/// Full: what the content is drawn with. Low: fewer segments round the curved primitives, for
/// copies far away (the box and the plane are the same in both).
enum class MeshDetail { Full, Low };

/// The triangles of a primitive mesh; empty for MeshKind::None.
MeshData MakePrimitive(MeshKind kind, MeshDetail detail = MeshDetail::Full);

/// A flat disc of diameter 1 in x/z facing +y (the ground shadows).
MeshData MakeShadowDisc();

/// The plane (10×10 in x/z facing +y) cut into `cells`×`cells` squares: the water, which spans far
/// into the haze, so that the haze worked out at its corners follows the distance across it.
MeshData MakeGridPlane(int cells);

/// Line segments (pairs of points, xyz each) of a unit wireframe box (1×1×1 centred) and of a
/// sphere of radius 1 (three great circles), for the debug overlay's physics shapes.
std::vector<float> WireBoxLines();
std::vector<float> WireSphereLines();

} // namespace fx
