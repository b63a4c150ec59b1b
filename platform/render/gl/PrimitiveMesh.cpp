#include "platform/render/gl/PrimitiveMesh.h"

#include <cmath>
#include <utility>

namespace fx {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    MeshData m;
    std::uint32_t Vertex(Vec3 p, Vec3 n) {
        auto i = static_cast<std::uint32_t>(m.vertices.size() / 6);
        m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        m.boundingRadius = std::max(m.boundingRadius, glm::length(p));
        return i;
    }
    // Every triangle winds counter-clockwise seen from the side its normals point to, so that the
    // renderer can drop the back faces of closed meshes.
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        auto at = [&](std::uint32_t i, int off) {
            return Vec3(m.vertices[i * 6 + off], m.vertices[i * 6 + off + 1], m.vertices[i * 6 + off + 2]);
        };
        Vec3 face = glm::cross(at(b, 0) - at(a, 0), at(c, 0) - at(a, 0));
        if (glm::dot(face, at(a, 3) + at(b, 3) + at(c, 3)) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

void Box(Builder& b) {
    // One quad per face so each face keeps its own flat normal.
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 v = glm::cross(n, u);
        Vec3 c = n * 0.5f;
        auto i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n);
        auto i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n);
        auto i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n);
        auto i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n);
        b.Quad(i0, i1, i2, i3);
    }
}

// A band of latitude rings on a sphere of `radius` centred at (0, yOffset, 0), from polar angle
// theta0 to theta1 (0 = top).
void SphereBand(Builder& b, float radius, float yOffset, float theta0, float theta1, int rings,
                int segments) {
    std::uint32_t first = 0;
    for (int r = 0; r <= rings; ++r) {
        float th = theta0 + (theta1 - theta0) * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            float ph = 2 * kPi * float(s) / float(segments);
            Vec3 n(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
            auto i = b.Vertex(n * radius + Vec3(0, yOffset, 0), n);
            if (r == 0 && s == 0) first = i;
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = first + std::uint32_t(r) * row + std::uint32_t(s);
            b.Quad(a, a + 1, a + row + 1, a + row);
        }
}

// The open side of a (possibly tapered) tube between y0 (radius r0) and y1 (radius r1).
void Tube(Builder& b, float y0, float r0, float y1, float r1, int segments) {
    float slope = (r0 - r1) / (y1 - y0); // normal tilts up on a narrowing tube
    std::uint32_t first = 0;
    for (int s = 0; s <= segments; ++s) {
        float ph = 2 * kPi * float(s) / float(segments);
        Vec3 dir(std::cos(ph), 0, std::sin(ph));
        Vec3 n = glm::normalize(Vec3(dir.x, slope, dir.z));
        auto i = b.Vertex(Vec3(dir.x * r0, y0, dir.z * r0), n);
        b.Vertex(Vec3(dir.x * r1, y1, dir.z * r1), n);
        if (s == 0) first = i;
    }
    for (int s = 0; s < segments; ++s) {
        std::uint32_t a = first + std::uint32_t(s) * 2;
        b.Quad(a, a + 2, a + 3, a + 1);
    }
}

void Disc(Builder& b, float y, float radius, Vec3 n, int segments) {
    auto c = b.Vertex(Vec3(0, y, 0), n);
    for (int s = 0; s <= segments; ++s) {
        float ph = 2 * kPi * float(s) / float(segments);
        b.Vertex(Vec3(std::cos(ph) * radius, y, std::sin(ph) * radius), n);
    }
    for (int s = 0; s < segments; ++s)
        b.Tri(c, c + 1 + std::uint32_t(s), c + 2 + std::uint32_t(s));
}

// A torus about y: the tube's centre line has radius `major`, the tube radius `minor`.
void Torus(Builder& b, float major, float minor, int segments, int sides) {
    std::uint32_t first = 0;
    for (int s = 0; s <= segments; ++s) {
        float ph = 2 * kPi * float(s) / float(segments);
        Vec3 dir(std::cos(ph), 0, std::sin(ph));
        for (int k = 0; k <= sides; ++k) {
            float th = 2 * kPi * float(k) / float(sides);
            Vec3 n = dir * std::cos(th) + Vec3(0, std::sin(th), 0);
            auto i = b.Vertex(dir * major + n * minor, n);
            if (s == 0 && k == 0) first = i;
        }
    }
    const auto row = static_cast<std::uint32_t>(sides + 1);
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < sides; ++k) {
            std::uint32_t a = first + std::uint32_t(s) * row + std::uint32_t(k);
            b.Quad(a, a + 1, a + row + 1, a + row);
        }
}

void Plane(Builder& b) {
    const Vec3 n(0, 1, 0);
    auto i0 = b.Vertex(Vec3(-5, 0, -5), n);
    auto i1 = b.Vertex(Vec3(5, 0, -5), n);
    auto i2 = b.Vertex(Vec3(5, 0, 5), n);
    auto i3 = b.Vertex(Vec3(-5, 0, 5), n);
    b.Quad(i0, i1, i2, i3);
}

std::vector<float> Circle(int axis, int segments) {
    std::vector<float> out;
    auto point = [&](int s) {
        float ph = 2 * kPi * float(s) / float(segments);
        float a = std::cos(ph), c = std::sin(ph);
        Vec3 p = axis == 0 ? Vec3(0, a, c) : axis == 1 ? Vec3(a, 0, c) : Vec3(a, c, 0);
        out.insert(out.end(), {p.x, p.y, p.z});
    };
    for (int s = 0; s < segments; ++s) {
        point(s);
        point(s + 1);
    }
    return out;
}

} // namespace

MeshData MakePrimitive(MeshKind kind, MeshDetail detail) {
    Builder b;
    // Coarse enough for llvmpipe, whose per-triangle work dominates a frame of a few hundred meshes;
    // the low detail is for copies a few pixels wide (ten segments keep their outline within a
    // pixel of the circle's at 16 pixels' radius).
    const bool low = detail == MeshDetail::Low;
    const int seg = low ? 10 : 16;
    const int rings = low ? 5 : 8; // latitude rings of a whole sphere
    switch (kind) {
    case MeshKind::None:
        break;
    case MeshKind::Box:
        Box(b);
        break;
    case MeshKind::Sphere:
        SphereBand(b, 0.5f, 0, 0, kPi, rings, seg);
        break;
    case MeshKind::Cylinder:
        Tube(b, -1, 0.5f, 1, 0.5f, seg);
        Disc(b, 1, 0.5f, Vec3(0, 1, 0), seg);
        Disc(b, -1, 0.5f, Vec3(0, -1, 0), seg);
        break;
    case MeshKind::Capsule:
        SphereBand(b, 0.5f, 0.5f, 0, kPi / 2, (rings + 1) / 2, seg);
        Tube(b, -0.5f, 0.5f, 0.5f, 0.5f, seg);
        SphereBand(b, 0.5f, -0.5f, kPi / 2, kPi, (rings + 1) / 2, seg);
        break;
    case MeshKind::Plane:
        Plane(b);
        break;
    case MeshKind::Cone:
        Tube(b, -0.5f, 0.5f, 0.5f, 0.0f, seg);
        Disc(b, -0.5f, 0.5f, Vec3(0, -1, 0), seg);
        break;
    case MeshKind::Ring:
        Torus(b, 0.45f, 0.05f, 2 * seg, 6);
        break;
    }
    return std::move(b.m);
}

MeshData MakeShadowDisc() {
    Builder b;
    Disc(b, 0, 0.5f, Vec3(0, 1, 0), 16);
    return std::move(b.m);
}

MeshData MakeGridPlane(int cells) {
    Builder b;
    const Vec3 n(0, 1, 0);
    const float step = 10.0f / float(cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Vertex(Vec3(-5 + step * float(x), 0, -5 + step * float(z)), n);
    const auto at = [cells](int x, int z) { return std::uint32_t(z * (cells + 1) + x); };
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
            b.Quad(at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1));
    return std::move(b.m);
}

std::vector<float> WireBoxLines() {
    std::vector<float> out;
    for (int e = 0; e < 12; ++e) {
        // Each of the 12 edges runs along one axis at one of four corners of the other two.
        int axis = e / 4, corner = e % 4;
        Vec3 a(0), c(0);
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        a[u] = (corner & 1) ? 0.5f : -0.5f;
        a[v] = (corner & 2) ? 0.5f : -0.5f;
        c = a;
        a[axis] = -0.5f;
        c[axis] = 0.5f;
        out.insert(out.end(), {a.x, a.y, a.z, c.x, c.y, c.z});
    }
    return out;
}

std::vector<float> WireSphereLines() {
    std::vector<float> out;
    for (int axis = 0; axis < 3; ++axis) {
        auto c = Circle(axis, 32);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

} // namespace fx
