#include "platform/render/model/MeshLook.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

// Colours of the details, the same on every theme: dark openings, a wooden gate, grass and earth,
// the turrets' red caps. Stone keeps the material's colour, a shade lighter or darker per course.
constexpr Vec4 kOpening{0.20f, 0.17f, 0.27f, 1};
constexpr Vec4 kWood{0.50f, 0.32f, 0.18f, 1};
constexpr Vec4 kGrass{0.47f, 0.76f, 0.36f, 1};
constexpr Vec4 kEarth{0.58f, 0.45f, 0.33f, 1};
constexpr Vec4 kCap{0.80f, 0.27f, 0.31f, 1};

Vec4 Shade(Vec4 c, float k) {
    return Vec4(glm::min(Vec3(c) * k, Vec3(1)), c.a);
}

/// Lays pieces out in the box's own frame, in units: `centre` and `size` measured from the box's
/// centre along its (unscaled) axes.
struct Layout {
    Mat4 frame; // the box's rotation and position, without its scale
    Vec3 size;  // the box's size in units
    bool unlit;
    std::vector<FxPart>& out;
    bool broken = false;

    void Add(MeshKind mesh, Vec3 centre, Vec3 size_, Vec4 color) const {
        FxPart p;
        p.mesh = mesh;
        p.world = glm::scale(glm::translate(frame, centre), size_);
        p.color = color;
        p.unlit = unlit;
        out.push_back(p);
    }
    void Box(Vec3 centre, Vec3 s, Vec4 color) const {
        if (!broken) {
            Add(MeshKind::Box, centre, s, color);
            return;
        }
        // Chunks about kChunk in size, a little smaller than their cell so that the cracks show.
        const int nx = Cells(s.x, 2), ny = Cells(s.y, 3), nz = Cells(s.z, 2);
        const Vec3 cell = s / Vec3(float(nx), float(ny), float(nz));
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                for (int k = 0; k < nz; ++k) {
                    const Vec3 at = centre - s * 0.5f + cell * (Vec3(float(i), float(j), float(k)) + 0.5f);
                    const float shade = 0.94f + 0.04f * float((i + j + k) % 3);
                    Add(MeshKind::Box, at, cell * 0.96f, Shade(color, shade));
                }
    }
    static int Cells(float size, int most) {
        constexpr float kChunk = 0.8f;
        return std::clamp(int(std::ceil(size / kChunk - 0.25f)), 1, most);
    }
};

// Windows are this far proud of the wall, so that they never fight it in the depth buffer.
constexpr float kProud = 0.03f;

// A tower's body: the wall, a darker plinth, a window on each face the runner sees (front and
// sides) and, on a tower tall enough, a small gate in front.
void Tower(const Layout& l, Vec4 stone) {
    const Vec3 s = l.size;
    l.Box(Vec3(0), s, stone);
    l.Box(Vec3(0, -s.y * 0.5f + 0.12f, 0), Vec3(s.x + 0.08f, 0.24f, s.z + 0.08f), Shade(stone, 0.82f));
    const float wy = s.y * 0.18f;
    const Vec3 win(0.32f, std::min(0.55f, s.y * 0.28f), 0.06f);
    l.Box(Vec3(0, wy, -s.z * 0.5f - kProud), win, kOpening);
    l.Box(Vec3(-s.x * 0.5f - kProud, wy, 0), Vec3(win.z, win.y, win.x), kOpening);
    l.Box(Vec3(s.x * 0.5f + kProud, wy, 0), Vec3(win.z, win.y, win.x), kOpening);
    if (s.y >= 2.5f) {
        const float gh = std::min(1.0f, s.y * 0.3f);
        l.Box(Vec3(0, -s.y * 0.5f + gh * 0.5f, -s.z * 0.5f - kProud), Vec3(0.55f, gh, 0.06f), kWood);
    }
}

// A battlement: a slab under eight merlons, three to a side with the corners shared.
void Crenels(const Layout& l, Vec4 stone) {
    const Vec3 s = l.size;
    const Vec4 top = Shade(stone, 1.08f);
    l.Box(Vec3(0, -s.y * 0.25f, 0), Vec3(s.x, s.y * 0.5f, s.z), stone);
    const Vec3 m(s.x / 5, s.y * 0.5f, s.z / 5);
    const float y = s.y * 0.25f;
    for (int i = -1; i <= 1; ++i) {
        const float fx = float(i) * (s.x - m.x) * 0.5f, fz = float(i) * (s.z - m.z) * 0.5f;
        l.Box(Vec3(fx, y, -(s.z - m.z) * 0.5f), m, top);
        l.Box(Vec3(fx, y, (s.z - m.z) * 0.5f), m, top);
        if (i != 0) continue; // the corners belong to the front and back rows
        l.Box(Vec3(-(s.x - m.x) * 0.5f, y, fz), m, top);
        l.Box(Vec3((s.x - m.x) * 0.5f, y, fz), m, top);
    }
}

// The keep: the wall with a plinth, a gate with its frame, two rows of windows and a round turret
// with a red cap at each front corner.
void Keep(const Layout& l, Vec4 stone) {
    const Vec3 s = l.size;
    const float front = -s.z * 0.5f - kProud;
    l.Box(Vec3(0), s, stone);
    l.Box(Vec3(0, -s.y * 0.5f + 0.2f, 0), Vec3(s.x + 0.12f, 0.4f, s.z + 0.12f), Shade(stone, 0.82f));
    const Vec3 gate(std::min(1.8f, s.x * 0.3f), std::min(2.6f, s.y * 0.33f), 0.08f);
    l.Box(Vec3(0, -s.y * 0.5f + gate.y * 0.5f + 0.1f, front - 0.02f), gate + Vec3(0.36f, 0.3f, 0),
          Shade(stone, 0.7f));
    l.Box(Vec3(0, -s.y * 0.5f + gate.y * 0.5f, front - 0.05f), gate, kWood);
    const Vec3 win(0.45f, 0.7f, 0.06f);
    for (int row = 0; row < 2; ++row)
        for (int col = -1; col <= 1; ++col) {
            if (row == 0 && col == 0) continue; // the gate
            l.Box(Vec3(float(col) * s.x * 0.3f, s.y * (row == 0 ? -0.05f : 0.25f), front), win, kOpening);
        }
    const float r = std::min(1.1f, s.x * 0.18f);
    for (int side : {-1, 1}) {
        const Vec3 at(float(side) * s.x * 0.5f, 0.5f, -s.z * 0.5f);
        l.Add(MeshKind::Cylinder, at, Vec3(r, (s.y + 1.0f) * 0.5f, r), Shade(stone, 1.06f));
        l.Add(MeshKind::Cone, at + Vec3(0, s.y * 0.5f + 1.0f + r * 0.8f, 0), Vec3(r * 1.3f, r * 1.6f, r * 1.3f),
              kCap);
        l.Box(at + Vec3(0, 0.4f, -r * 0.5f - kProud), Vec3(0.2f, 0.45f, 0.05f), kOpening);
    }
}

// Ground: earth under a skin of grass, and a stone path up the middle to the castle.
void Meadow(const Layout& l, Vec4 stone) {
    const Vec3 s = l.size;
    const float skin = std::min(0.12f, s.y * 0.3f);
    l.Box(Vec3(0, -skin * 0.5f, 0), Vec3(s.x, s.y - skin, s.z), kEarth);
    l.Box(Vec3(0, s.y * 0.5f - skin * 0.5f, 0), Vec3(s.x, skin, s.z), kGrass);
    l.Box(Vec3(0, s.y * 0.5f + 0.005f, 0), Vec3(std::min(3.2f, s.x * 0.25f), skin * 0.5f, s.z), Shade(stone, 1.05f));
}

} // namespace

void AppendLookParts(MeshLook look, MeshKind mesh, const Mat4& world, Vec4 color, bool unlit,
                     std::vector<FxPart>& out, bool broken) {
    const Vec3 size(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2])));
    if ((look == MeshLook::Plain && !broken) || mesh != MeshKind::Box || size.x <= 0 || size.y <= 0 ||
        size.z <= 0) {
        out.push_back({mesh, world, color, unlit});
        return;
    }
    Mat4 frame(1);
    frame[0] = world[0] / size.x;
    frame[1] = world[1] / size.y;
    frame[2] = world[2] / size.z;
    frame[3] = world[3];
    const Layout l{frame, size, unlit, out, broken};
    switch (look) {
    case MeshLook::Plain:
        l.Box(Vec3(0), size, color);
        break;
    case MeshLook::Tower:
        Tower(l, color);
        break;
    case MeshLook::Crenels:
        Crenels(l, color);
        break;
    case MeshLook::Keep:
        Keep(l, color);
        break;
    case MeshLook::Meadow:
        Meadow(l, color);
        break;
    }
}

} // namespace fx
