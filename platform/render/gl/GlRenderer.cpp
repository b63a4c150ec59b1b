#include "platform/render/gl/GlRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/gl/PrimitiveMesh.h"
#include "platform/render/gl/ProceduralMotion.h"
#include "platform/render/model/DrawList.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/Scenery.h"

#include "platform/render/gl/Gl.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace fx {

namespace {

// Shaders are written once for both GL 3.3 core and GLSL ES 3.00 (WebGL 2): only the header line
// (kGlslHeader, platform/render/gl/Gl.h) differs between the two, so every feature below must
// exist in both.

// Per vertex: position and normal. Per instance (divisor 1): the world matrix (locations 2-5),
// the normal matrix (6-8), the colour and the second colour (water's shallow one) (9, 10).
// Light is worked out per vertex (flat-faced boxes and coarse round primitives; a software
// rasteriser pays for every instruction per fragment): Lambert from the directional light plus
// ambient light from a sky-tinted dome above and a darker ground below, so the tops and sides of
// boxes part; then a haze towards the sky's colour with distance from the eye.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in mat3 iNormalMat;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iColor2;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec2 uFog;
uniform int uMode;
out vec3 vWorld;
out vec3 vLight;
out float vFog;
flat out vec4 vColor;
flat out vec4 vColor2;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vec3 n = normalize(iNormalMat * aNormal);
    float d = max(dot(n, -uLightDir), 0.0);
    vLight = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + (1.0 - uAmbient) * d * uLightColor;
    gl_Position = uViewProj * world;
    // The runner's outline (lit meshes, the second colour's alpha below 0): a copy grown a little,
    // in its flat dark colour, set back by that many units along the view (its depth only, so its
    // size on the screen stays), shows as a thin dark rim round the runner, which reads on a track
    // of its own colour; it joins its mesh's draw call.
    // The water reaches the horizon: beyond the far plane it is kept on it (hazed in full there),
    // so that no sky shows below the horizon, through the holes of the track least of all.
    if (uMode == 2) gl_Position.z = min(gl_Position.z, gl_Position.w * 0.99999);
    if (uMode == 0 && iColor2.a < 0.0) {
        vLight = vec3(1.0);
        vec4 back = uViewProj * vec4(vWorld + normalize(vWorld - uEye) * -iColor2.a, 1.0);
        gl_Position.z = back.z / back.w * gl_Position.w;
    }
    vFog = uFog.y > uFog.x ? smoothstep(uFog.x, uFog.y, distance(vWorld, uEye)) : 0.0;
    vColor = iColor;
    vColor2 = iColor2;
}
)";

// uMode: 0 lit, 1 unlit (flat colour: lines, shadows, "unlit" and "sky" materials), 2 water.
const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vLight;
in float vFog;
flat in vec4 vColor;
flat in vec4 vColor2;
uniform int uMode;
uniform int uFlat;
uniform vec3 uFogColor;
uniform float uTime;
out vec4 frag;
void main() {
    vec3 c = vColor.rgb;
    if (uMode == 2) {
        // Two crossing slow waves pick between the deep and the shallow colour.
        float w = sin(vWorld.x * 0.9 + uTime * 1.4) * sin(vWorld.z * 0.6 - uTime * 1.1)
                + 0.5 * sin((vWorld.x + vWorld.z) * 1.7 + uTime * 2.3);
        c = mix(vColor.rgb, vColor2.rgb, smoothstep(0.2, 1.1, w));
    }
    if (uMode != 1 && uFlat == 0) c *= vLight;
    frag = vec4(mix(c, uFogColor, vFog), vColor.a);
}
)";

// The sky: its colour above, fading towards white low on the screen (below kSkyFadeTop). A strip
// of two triangles across the screen from its bottom up to uTop (in clip space), at the far plane,
// so that drawn after the opaque meshes it shades only the pixels they left uncovered.
const char* kSkyVs = R"(
uniform float uTop;
out float vY;
void main() {
    vec2 p = vec2((gl_VertexID & 1) == 1 ? 1.0 : -1.0, gl_VertexID >= 2 ? uTop : -1.0);
    vY = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kSkyFs = R"(
in float vY;
uniform vec3 uSky;
out vec4 frag;
void main() {
    float k = smoothstep(0.15, 0.6, vY);
    frag = vec4(mix(mix(uSky, vec3(1.0), 0.45), uSky, k), 1.0);
}
)";
// Share of the screen's height, from the bottom, where the sky fades; above it the sky is its
// colour exactly (the upper edge of the smoothstep above).
constexpr float kSkyFadeTop = 0.6f;

GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* parts[] = {kGlslHeader, src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0; // indices, or vertices for line meshes
    bool lines = false;
    bool closed = false; // its back faces are always hidden behind its front faces
    float radius = 0;
};

/// What one drawn copy of a mesh carries, laid out as the vertex shader's per-instance attributes.
struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float color2[4];
};
static_assert(sizeof(Instance) == 33 * sizeof(float), "instance attributes are tightly packed floats");

Vec4 ToVec4(Color c) {
    return Vec4(c.r, c.g, c.b, c.a) / 255.0f;
}

Instance MakeInstance(const Mat4& world, const Vec4& color, const Vec4& color2) {
    Instance in;
    std::copy_n(glm::value_ptr(world), 16, in.model);
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(world)));
    std::copy_n(glm::value_ptr(nm), 9, in.normal);
    std::copy_n(glm::value_ptr(color), 4, in.color);
    std::copy_n(glm::value_ptr(color2), 4, in.color2);
    return in;
}

// Frustum planes (a, b, c, d with the normal pointing inside) of a view-projection matrix.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
    Mat4 t = glm::transpose(m);
    std::array<Vec4, 6> p{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (Vec4& q : p)
        q /= glm::length(Vec3(q));
    return p;
}

bool SphereVisible(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

// The runner's outline (see the vertex shader): its width and how far behind the runner it is
// set, in units, its colour, and the smallest part (eyes, a nose) that gets none.
constexpr float kOutlineWidth = 0.045f;
constexpr float kOutlineSetBack = 0.6f;
constexpr float kOutlineSmallest = 0.12f;
// A class picture's blue channel: the runner, the world below and round the track (the water and
// the scenery), and every other thing; 0 is the sky.
constexpr float kMaskHero = 1.0f, kMaskWorld = 2.0f / 3.0f, kMaskThing = 1.0f / 3.0f;
const Vec4 kOutlineColor(0.05f, 0.045f, 0.1f, 1.0f);

// Whether a mesh with this world matrix stands across one of the sight lines (segments from the
// eye): each segment is taken into the mesh's own space and tried against its bounds there (a
// box's unit cube, the round kinds' bounding box).
bool BlocksSight(const Mat4& world, MeshKind kind, const std::array<std::pair<Vec3, Vec3>, 2>& lines) {
    const float half = kind == MeshKind::Capsule ? 1.0f : 0.5f;
    const Vec3 lo(-0.5f, -half, -0.5f), hi(0.5f, half, 0.5f);
    const Mat4 inv = glm::inverse(world);
    for (const auto& [a, b] : lines) {
        const Vec3 p(inv * Vec4(a, 1)), q(inv * Vec4(b, 1));
        const Vec3 d = q - p;
        float t0 = 0, t1 = 1;
        bool hit = true;
        for (int k = 0; k < 3 && hit; ++k) {
            if (std::abs(d[k]) < 1e-6f) {
                hit = p[k] >= lo[k] && p[k] <= hi[k];
                continue;
            }
            float u = (lo[k] - p[k]) / d[k], v = (hi[k] - p[k]) / d[k];
            if (u > v) std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
            hit = t0 <= t1;
        }
        if (hit && (b - a) != Vec3(0)) return true;
    }
    return false;
}

} // namespace

struct GlRenderer::Impl {
    GLuint meshProg = 0, skyProg = 0, skyVao = 0;
    GLint uViewProj = -1, uMode = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uTime = -1, uSky = -1,
          uSkyTop = -1, uSkyAmbient = -1, uGroundAmbient = -1, uEye = -1, uFogColor = -1, uFog = -1,
          uFlat = -1;
    // By MeshId: every primitive kind in full and in low detail.
    std::vector<GpuMesh> meshes;
    GpuMesh wireBox, wireSphere;
    // Every instance of a frame goes into this one buffer; each batch draws its own range of it.
    GLuint instanceVbo = 0;
    std::size_t instanceCapacity = 0; // in instances
    ProceduralMotion motion;
    RenderStats stats;
    DrawPath path = DrawPath::Instanced;
    bool warnedNoCamera = false;
    Mat4 lastViewProj{1};
    std::size_t shadowMesh = 0; // index in `meshes` of the shadows' disc
    std::size_t waterMesh = 0;  // index in `meshes` of the water's plane, cut into squares

    // Effects playing (MeshPlay): when each was first seen shown, by object id, and this frame's
    // scale correction (world space, for its subtree) and opacity.
    struct Playing {
        Mat4 correction;
        float alpha;
    };
    std::unordered_map<std::uint64_t, double> shownSince, shownSinceNext;
    std::unordered_map<const GameObject*, Playing> playing;

    // The effect scale and opacity of `o` from the effects on it and its ancestors.
    void ApplyPlaying(const GameObject& o, Mat4& world, float& alpha) const {
        for (const GameObject* p = &o; p; p = p->parent()) {
            auto it = playing.find(p);
            if (it == playing.end()) continue;
            world = it->second.correction * world;
            alpha *= it->second.alpha;
        }
    }

    /// One draw call: a range of `ordered`.
    struct Batch {
        const GpuMesh* mesh;
        int mode; // the shader's mode, plus kCutByHoles
        bool mirrored;
        bool cull; // front faces only
        std::uint32_t first, count;
    };
    // Added to a draw item's mode: not drawn where a hole was marked in the stencil (so such items
    // batch apart from the others).
    static constexpr int kCutByHoles = 4;
    // Added to a transparent closed mesh's mode when the eye is inside it: both faces are drawn
    // (from outside only the front ones, see Render).
    static constexpr int kBothFaces = 8;
    bool holesMarked = false; // this frame's holes are in the stencil
    int stencilMode = -1;     // the stencil test last set: 0 off, 1 cut by holes
    std::vector<DrawItem> items;
    std::vector<DrawBatch> planned;
    std::vector<std::uint32_t> order;
    std::vector<Instance> instances, ordered; // as collected; in drawing order
    std::vector<std::pair<std::size_t, Instance>> holeInstances; // mesh and copy of each hole
    std::vector<Batch> batches;
    std::vector<SceneryPiece> scenery;
    bool mask = false; // drawing the class picture (GlRenderer::SetMask)
    std::vector<std::pair<std::size_t, Instance>> heroInstances; // the runner's copies, in a class picture

    static std::size_t MeshId(MeshKind kind, MeshDetail detail) {
        return std::size_t(kind) * 2 + (detail == MeshDetail::Low ? 1 : 0);
    }

    GpuMesh Upload(const MeshData& d) {
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(float)), d.vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &g.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(std::uint32_t)),
                     d.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        EnableInstanceAttributes();
        glBindVertexArray(0);
        g.count = GLsizei(d.indices.size());
        g.radius = d.boundingRadius;
        return g;
    }

    GpuMesh UploadLines(const std::vector<float>& pts) {
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pts.size() * sizeof(float)), pts.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        // Lines carry no normals; the unlit mode ignores them.
        glDisableVertexAttribArray(1);
        glVertexAttrib3f(1, 0, 1, 0);
        EnableInstanceAttributes();
        glBindVertexArray(0);
        g.count = GLsizei(pts.size() / 3);
        g.lines = true;
        return g;
    }

    // On the bound vertex array: attributes 2..10 advance once per instance. Their pointers are set
    // per batch (PointInstances), since GL ES 3.0 has no base instance.
    static void EnableInstanceAttributes() {
        for (GLuint loc = 2; loc <= 10; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
    }

    /// Points the bound vertex array's instance attributes at instance `first` of the buffer.
    void PointInstances(std::uint32_t first) const {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const std::size_t base = std::size_t(first) * sizeof(Instance);
        auto at = [&](std::size_t bytes) { return reinterpret_cast<void*>(base + bytes); };
        const auto stride = GLsizei(sizeof(Instance));
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(Instance, model) + c * 4 * sizeof(float)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color2)));
    }

    void Free(GpuMesh& g) {
        if (g.ebo) glDeleteBuffers(1, &g.ebo);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        g = GpuMesh{};
    }

    /// Uploads `ordered` into the instance buffer, growing it when a frame needs more room.
    void UploadInstances() {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        if (ordered.size() > instanceCapacity) {
            instanceCapacity = std::max<std::size_t>(ordered.size() * 3 / 2, 256);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity * sizeof(Instance)), nullptr,
                         GL_STREAM_DRAW);
        }
        if (!ordered.empty())
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(ordered.size() * sizeof(Instance)),
                            ordered.data());
    }

    /// A class picture's marks over what was drawn: red where the runner's whole outline lies (in
    /// front of everything), green where a hole was marked in the stencil.
    void DrawMaskMarks(const std::vector<Batch>& heroBatches, int& currentMode) {
        glDisable(GL_DEPTH_TEST);
        glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
        const bool holes = holesMarked;
        if (holes) glStencilFunc(GL_ALWAYS, 0, 0xFF);
        holesMarked = false;
        for (const Batch& b : heroBatches)
            Draw(b, currentMode);
        holesMarked = holes;
        if (holesMarked) {
            glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
            glStencilFunc(GL_EQUAL, 1, 0xFF);
            glUseProgram(skyProg);
            glUniform3f(uSky, 1, 1, 1);
            glUniform1f(uSkyTop, 1.0f);
            glBindVertexArray(skyVao);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glUseProgram(meshProg);
            stencilMode = -1;
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }

    void Draw(const Batch& b, int& currentMode) {
        const int shaderMode = b.mode & (kCutByHoles - 1);
        if (shaderMode != currentMode) {
            glUniform1i(uMode, shaderMode);
            currentMode = shaderMode;
        }
        if (holesMarked) {
            const int cut = (b.mode & kCutByHoles) ? 1 : 0;
            if (cut != stencilMode) {
                glStencilFunc(cut ? GL_EQUAL : GL_ALWAYS, 0, 0xFF);
                stencilMode = cut;
            }
        }
        if (b.cull) {
            glEnable(GL_CULL_FACE);
            // Meshes wind counter-clockwise seen from outside; the flip of z between the scene's
            // left-handed space and GL's turns that clockwise on screen, and a mirroring world
            // matrix turns it back.
            glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glBindVertexArray(b.mesh->vao);
        PointInstances(b.first);
        if (b.mesh->lines)
            glDrawArraysInstanced(GL_LINES, 0, b.mesh->count, GLsizei(b.count));
        else
            glDrawElementsInstanced(GL_TRIANGLES, b.mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
        ++stats.drawCalls;
        stats.instances += int(b.count);
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
    Impl& m = *impl_;
    for (GpuMesh& g : m.meshes)
        m.Free(g);
    m.Free(m.wireBox);
    m.Free(m.wireSphere);
    if (m.instanceVbo) glDeleteBuffers(1, &m.instanceVbo);
    if (m.skyVao) glDeleteVertexArrays(1, &m.skyVao);
    if (m.meshProg) glDeleteProgram(m.meshProg);
    if (m.skyProg) glDeleteProgram(m.skyProg);
}

bool GlRenderer::Recreate(std::string& error) {
    Impl& m = *impl_;
    m.meshes.clear();
    m.wireBox = GpuMesh{};
    m.wireSphere = GpuMesh{};
    m.instanceVbo = 0;
    m.instanceCapacity = 0;
    m.skyVao = 0;
    m.meshProg = 0;
    m.skyProg = 0;
    // Errors the lost context left behind would read as this upload's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return Init(error);
}

bool GlRenderer::Init(std::string& error) {
    Impl& m = *impl_;
    m.meshProg = Link(kMeshVs, kMeshFs, error);
    if (!m.meshProg) return false;
    m.skyProg = Link(kSkyVs, kSkyFs, error);
    if (!m.skyProg) return false;
    m.uViewProj = glGetUniformLocation(m.meshProg, "uViewProj");
    m.uMode = glGetUniformLocation(m.meshProg, "uMode");
    m.uLightDir = glGetUniformLocation(m.meshProg, "uLightDir");
    m.uLightColor = glGetUniformLocation(m.meshProg, "uLightColor");
    m.uAmbient = glGetUniformLocation(m.meshProg, "uAmbient");
    m.uTime = glGetUniformLocation(m.meshProg, "uTime");
    m.uSky = glGetUniformLocation(m.skyProg, "uSky");
    m.uSkyTop = glGetUniformLocation(m.skyProg, "uTop");
    m.uSkyAmbient = glGetUniformLocation(m.meshProg, "uSkyAmbient");
    m.uGroundAmbient = glGetUniformLocation(m.meshProg, "uGroundAmbient");
    m.uEye = glGetUniformLocation(m.meshProg, "uEye");
    m.uFogColor = glGetUniformLocation(m.meshProg, "uFogColor");
    m.uFog = glGetUniformLocation(m.meshProg, "uFog");
    m.uFlat = glGetUniformLocation(m.meshProg, "uFlat");
    glGenBuffers(1, &m.instanceVbo);
    const MeshKind kinds[] = {MeshKind::Box,   MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule,
                              MeshKind::Plane, MeshKind::Cone,   MeshKind::Ring};
    for (MeshKind k : kinds)
        m.meshes.resize(std::max(m.meshes.size(), Impl::MeshId(k, MeshDetail::Low) + 1));
    for (MeshKind k : kinds)
        for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Low}) {
            GpuMesh& g = m.meshes[Impl::MeshId(k, detail)];
            g = m.Upload(MakePrimitive(k, detail));
            g.closed = k != MeshKind::Plane;
        }
    m.shadowMesh = m.meshes.size();
    m.meshes.push_back(m.Upload(MakeShadowDisc()));
    m.waterMesh = m.meshes.size();
    // Squares of 10 units on the game's water (400 units a side): the haze is worked out at their
    // corners, and the water stretches far past where it is full.
    m.meshes.push_back(m.Upload(MakeGridPlane(40)));
    m.wireBox = m.UploadLines(WireBoxLines());
    m.wireSphere = m.UploadLines(WireSphereLines());
    glGenVertexArrays(1, &m.skyVao);
    return glGetError() == GL_NO_ERROR || (error = "GL error while uploading meshes", false);
}

const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

const Mat4& GlRenderer::viewProj() const {
    return impl_->lastViewProj;
}

void GlRenderer::SetMask(bool on) {
    impl_->mask = on;
}

void GlRenderer::SetDrawPath(DrawPath path) {
    impl_->path = path;
}

DrawPath GlRenderer::drawPath() const {
    return impl_->path;
}

void GlRenderer::Render(Scene& scene, const std::vector<GameObject*>& objects, const Viewport& vp,
                        bool physicsShapes, GameObject* camera) {
    Impl& m = *impl_;
    m.stats = RenderStats{};
    const bool instanced = m.path == DrawPath::Instanced;
    const Vec4 sky = scene.sky ? ToVec4(scene.sky->GetColor("_Color")) : Vec4(0.53f, 0.75f, 0.95f, 1);
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClearDepthf(1.0f);
    if (instanced || m.mask) {
        // The sky's colour where it does not fade (see drawSky below); a class picture's sky is 0.
        if (m.mask)
            glClearColor(0, 0, 0, 1);
        else
            glClearColor(sky.r, sky.g, sky.b, 1.0f);
        // The stencil too: the holes mark it (below).
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // Camera: the one asked for, else the object tagged MainCamera, else any camera that draws on
    // the screen; else a view from behind the origin.
    GameObject* camObj = camera && camera->Get<Camera>() ? camera : scene.FindWithTag("MainCamera");
    if (!camObj || !camObj->Get<Camera>()) {
        camObj = nullptr;
        for (GameObject* o : objects)
            if (o->activeInHierarchy() && o->Get<Camera>() && o->Get<Camera>()->targetTexture.empty()) {
                camObj = o;
                break;
            }
    }
    Camera fallbackCam;
    Vec3 camPos(0, 6, -10);
    Quat camRot = LookRotation(Vec3(0, -0.45f, 1));
    const Camera* cam = &fallbackCam;
    if (camObj) {
        cam = camObj->Get<Camera>();
        camPos = camObj->position();
        camRot = camObj->rotation();
    } else if (!m.warnedNoCamera) {
        m.warnedNoCamera = true;
        LogWarning("render: no MainCamera in the scene, drawing from a default view");
    }
    // The view is about the focus object (the runner): the eye draws back along the view as it grows.
    GameObject* focus = cam->focus.empty() ? nullptr : scene.Find(cam->focus);
    if (focus && !focus->activeInHierarchy()) focus = nullptr;
    Vec3 camForward = camRot * kForward;
    if (focus && cam->pullBack > 0)
        camPos -= camForward * (cam->pullBack * std::max(0.0f, std::abs(focus->lossyScale().y) - 1.0f));
    // The scene is left-handed (the camera looks along +z); GL's eye space looks along -z, so z is
    // flipped between the two. x stays, so -x is on the left of the screen.
    Mat4 camWorld = glm::translate(Mat4(1), camPos) * glm::mat4_cast(camRot);
    Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camWorld);
    float aspect = vp.height > 0 ? float(vp.width) / float(vp.height) : 1.0f;
    float nearClip = std::max(cam->nearClip, 0.01f), farClip = std::max(cam->farClip, nearClip + 1.0f);
    // Beyond the end of the haze everything has the haze's colour: nothing there is drawn.
    const bool fog = cam->fogEnd > cam->fogStart;
    if (fog) farClip = std::clamp(cam->fogEnd + 2.0f, nearClip + 1.0f, farClip);
    Mat4 proj =
        glm::perspective(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 170.0f)), aspect, nearClip, farClip);
    // Off-centre lens: normalised y moves by twice the share of the screen's height (it spans -1..1).
    proj[2][1] += 2.0f * cam->lensShift;
    Mat4 viewProj = proj * view;
    m.lastViewProj = viewProj;
    auto planes = FrustumPlanes(viewProj);
    // Pixels per unit of size at unit distance along the view: a copy whose bounding sphere is
    // smaller on screen than kLowDetailPixels in radius is drawn with the low-detail mesh.
    const float pixelsPerUnit = proj[1][1] * float(vp.height) * 0.5f;
    constexpr float kLowDetailPixels = 16.0f;
    constexpr float kSmallestDetailPixels = 1.5f; // in radius

    // Light: the first active object with a Light; its forward is the direction light travels.
    Vec3 lightDir = glm::normalize(Vec3(0.3f, -1.0f, 0.45f));
    Vec3 lightColor(1.0f);
    for (GameObject* o : objects)
        if (const Light* l = o->Get<Light>(); l && o->activeInHierarchy()) {
            lightDir = glm::normalize(o->forward());
            lightColor = Vec3(ToVec4(l->color)) * l->intensity;
            break;
        }

    m.motion.Collect(objects);
    // Effects: age from the first frame each was shown; an effect hidden and shown again restarts.
    m.playing.clear();
    m.shownSinceNext.clear();
    const double now = scene.time();
    for (GameObject* o : objects) {
        const MeshRenderer* mr = o->Get<MeshRenderer>();
        if (!mr || !mr->play.active() || !mr->enabled || !o->activeInHierarchy()) continue;
        auto seen = m.shownSince.find(o->id());
        double since = seen == m.shownSince.end() ? now : seen->second;
        m.shownSinceNext.emplace(o->id(), since);
        const MeshPlay& p = mr->play;
        float t = std::clamp(float(now - since - double(p.delay)) / p.time, 0.0f, 1.0f);
        bool waiting = now - since < double(p.delay);
        float e = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); // ease-out cubic
        float k = p.scaleFrom + (p.scaleTo - p.scaleFrom) * e;
        const Mat4& w = o->localToWorld();
        Impl::Playing pl{w * glm::scale(Mat4(1), Vec3(k)) * glm::inverse(w),
                         waiting ? 0.0f : p.alphaFrom + (p.alphaTo - p.alphaFrom) * t};
        m.playing.emplace(o, pl);
    }
    m.shownSince.swap(m.shownSinceNext);

    // Whatever stands between the eye and the focus fades out (small things only: the track, the
    // water and the walls along it stay), so the runner and the road ahead stay in view.
    const float focusDepth = focus ? glm::dot(focus->position() - camPos, camForward) : 0.0f;
    auto inFocus = [focus](const GameObject* o) {
        for (; o; o = o->parent())
            if (o == focus) return true;
        return false;
    };

    m.items.clear();
    m.instances.clear();
    m.holeInstances.clear();
    m.heroInstances.clear();
    // The sight lines from the eye to the runner's feet and head: a large thing they pass through
    // (a gate's beam, a castle wall) fades like the small things in front of the runner.
    std::array<std::pair<Vec3, Vec3>, 2> sightLines{};
    if (focus) {
        const Vec3 feet = focus->position();
        const float height = 1.6f * std::max(std::abs(focus->lossyScale().y), 0.1f);
        sightLines = {std::pair{camPos, feet + Vec3(0, 0.3f * height, 0)}, std::pair{camPos, feet + Vec3(0, height, 0)}};
    }
    // One drawn copy: culled, faded when it stands between the eye and the runner, then queued.
    // `hero`: part of the runner (never faded, its rim drawn); `ownMode` 0 lit, 1 unlit, 2 water.
    auto emit = [&](MeshKind kind, const Mat4& world, Vec4 color, Vec4 color2, int ownMode, bool cutByHoles,
                    bool hero, float alpha, bool far, bool detail) {
        std::size_t id = Impl::MeshId(kind, MeshDetail::Full);
        if (id >= m.meshes.size() || !m.meshes[id].vao) return;
        Vec3 centre(world[3]);
        float scale =
            std::max({glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2]))});
        const float radius = m.meshes[id].radius * scale;
        if (!SphereVisible(planes, centre, radius)) {
            ++m.stats.culled;
            return;
        }
        int mode = ownMode;
        const float depth = glm::dot(centre - camPos, camForward);
        // A detail (a mesh part, a piece of scenery) smaller than a pixel or two on the screen
        // shows nothing: not drawn (a far enemy's eyes, a distant tree).
        if (detail && depth > 0 && radius * pixelsPerUnit < kSmallestDetailPixels * depth) {
            ++m.stats.culled;
            return;
        }
        if (focus && !hero && mode != 2 && depth < focusDepth - 0.6f) {
            if (radius < 4.5f) {
                // Not drawn in the nearer half, a ghost beyond, almost whole beside the runner.
                float f = std::clamp((depth - 1.0f) / std::max(focusDepth - 1.6f, 0.5f), 0.0f, 1.0f);
                if (f < 0.45f) return;
                alpha *= 0.15f + 0.85f * f * f;
            } else if (BlocksSight(world, kind, sightLines)) {
                alpha *= 0.25f;
            }
        }
        color.a *= alpha;
        if (color.a <= 0.01f) return;
        if (m.mask) {
            // What stands here, by class: a faded thing (under half opaque) hides nothing.
            if (color.a < 0.5f) return;
            const float cls = hero ? kMaskHero : (ownMode == 2 || far) ? kMaskWorld : kMaskThing;
            color = Vec4(0, 0, cls, 1);
            color2 = Vec4(0, 0, cls, color2.a);
        }
        if (cutByHoles) mode += Impl::kCutByHoles;
        if (instanced && (far || (depth > radius && radius * pixelsPerUnit < kLowDetailPixels * depth)))
            id = Impl::MeshId(kind, MeshDetail::Low);
        // Water spans into the haze: drawn on the plane cut into squares (see MakeGridPlane).
        if (ownMode == 2 && kind == MeshKind::Plane) id = m.waterMesh;
        DrawItem it;
        it.transparent = color.a < 0.999f;
        if (instanced && it.transparent && m.meshes[id].closed) {
            // Seen from outside, a see-through closed mesh shows its front faces only, each as
            // opaque as its two layers were (the far side costs as much fill as the near one, and
            // smoke and fading things cover much of the screen). The eye inside it sees both.
            if (glm::distance(centre, camPos) < radius + nearClip)
                mode += Impl::kBothFaces;
            else
                color.a = color.a * (2.0f - color.a);
        }
        // The water's shader is the dearest: drawn after the other opaque meshes, on what they left.
        if ((mode & (Impl::kCutByHoles - 1)) == 2) it.layer = 1;
        it.mesh = int(id);
        it.mode = mode;
        it.mirrored = glm::determinant(glm::mat3(world)) < 0;
        it.depth = depth;
        it.instance = std::uint32_t(m.instances.size());
        m.items.push_back(it);
        m.instances.push_back(MakeInstance(world, color, color2));
        if (m.mask && hero) m.heroInstances.push_back({id, MakeInstance(world, Vec4(1, 0, 0, 1), Vec4(1))});
        if (hero && ownMode == 0 && !it.transparent && m.meshes[id].closed) {
            // The outline's copy (see the vertex shader): grown by the same width on every axis.
            const float tall = kind == MeshKind::Capsule ? 2.0f : 1.0f;
            const Vec3 size(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])) * tall,
                            glm::length(Vec3(world[2])));
            if (std::min({size.x, size.y, size.z}) < kOutlineSmallest) return;
            const Mat4 grown = world * glm::scale(Mat4(1), Vec3(1) + 2.0f * kOutlineWidth / size);
            it.instance = std::uint32_t(m.instances.size());
            m.items.push_back(it);
            m.instances.push_back(MakeInstance(grown, m.mask ? color : kOutlineColor, Vec4(1, 1, 1, -kOutlineSetBack)));
            if (m.mask) m.heroInstances.push_back({id, MakeInstance(grown, Vec4(1, 0, 0, 1), Vec4(1))});
        }
    };
    const Vec4 noRim(1, 1, 1, 0);
    const Material* water = nullptr;
    float waterY = 0;
    for (GameObject* o : objects) {
        const MeshRenderer* mr = o->Get<MeshRenderer>();
        if (!mr || !mr->enabled || !o->activeInHierarchy()) continue;
        if (mr->mesh == MeshKind::None && mr->parts.empty()) continue;
        Mat4 world = m.motion.WorldOf(*o);
        float alpha = 1.0f;
        if (!m.playing.empty()) m.ApplyPlaying(*o, world, alpha);
        if (alpha <= 0.01f) continue;
        const bool hero = focus && inFocus(o);
        const Vec4 tint = ToVec4(mr->tint);
        for (const MeshPart& part : mr->parts) {
            const Mat4 pw = world * glm::translate(Mat4(1), part.position) * glm::mat4_cast(Euler(part.rotation)) *
                            glm::scale(Mat4(1), part.scale);
            emit(part.mesh, pw, ToVec4(part.color), noRim, part.unlit ? 1 : 0, false, hero, alpha, false, true);
        }
        if (mr->mesh == MeshKind::None) continue;
        const Material* mat = mr->material;
        if (mat && mat->shader == "hole") {
            const std::size_t id = Impl::MeshId(mr->mesh, MeshDetail::Full);
            if (id < m.meshes.size() && m.meshes[id].vao)
                m.holeInstances.push_back({id, MakeInstance(world, Vec4(1), Vec4(1))});
            continue;
        }
        Vec4 color(1), color2 = noRim;
        int mode = 0;
        if (mat && mat->shader == "water") {
            mode = 2;
            color = ToVec4(mat->GetColor("_WaterColor")) * tint;
            color2 = ToVec4(mat->GetColor("_WaterShallowColor")) * tint;
            if (!water) {
                water = mat;
                waterY = world[3].y;
            }
        } else {
            color = (mat ? ToVec4(mat->GetColor("_Color")) : Vec4(0.8f, 0.8f, 0.8f, 1)) * tint;
            if (mat && (mat->shader == "unlit" || mat->shader == "sky")) mode = 1;
        }
        emit(mr->mesh, world, color, color2, mode, mat && mat->cutByHoles, hero, alpha, false, false);
    }
    // The place around the track, on the water's level (a view with no water has none).
    if (water && cam->targetTexture.empty()) {
        SceneryTheme theme;
        theme.water = water->GetColor("_WaterColor");
        theme.shallow = water->GetColor("_WaterShallowColor");
        theme.sky = Color{std::uint8_t(sky.r * 255), std::uint8_t(sky.g * 255), std::uint8_t(sky.b * 255), 255};
        m.scenery.clear();
        BuildScenery(camPos, fog ? cam->fogEnd : 130.0f, waterY, theme, m.scenery);
        for (const SceneryPiece& piece : m.scenery)
            emit(piece.mesh, piece.world, ToVec4(piece.color), noRim, 0, false, false, 1.0f, true, true);
    }

    // Soft round shadows on the solid ground straight below (none over a gap or the water); they
    // grow fainter and wider as the object rises.
    if (PhysicsWorld* pw = m.mask ? nullptr : PhysicsOf(scene)) {
        for (GameObject* o : objects) {
            const MeshRenderer* mr = o->Get<MeshRenderer>();
            if (!mr || mr->shadow <= 0 || !mr->enabled || !o->activeInHierarchy()) continue;
            Mat4 w = m.motion.WorldOf(*o);
            float alpha = 1.0f;
            if (!m.playing.empty()) m.ApplyPlaying(*o, w, alpha);
            Vec3 p(w[3]);
            float size = mr->shadow * glm::length(Vec3(w[0]));
            const float depth = glm::dot(p - camPos, camForward);
            if (alpha <= 0.01f || depth > 60.0f || !SphereVisible(planes, p, size + 6.0f)) continue;
            auto ground = pw->GroundBelow(p + Vec3(0, 0.3f, 0), 8.0f, o);
            if (!ground) continue;
            float h = std::max(p.y - *ground, 0.0f);
            float a = 0.34f * alpha * std::clamp(1.0f - h / 6.0f, 0.0f, 1.0f);
            if (a <= 0.01f) continue;
            float d = size * (1.0f + 0.08f * h);
            Vec3 at(p.x, *ground + 0.025f, p.z);
            DrawItem it;
            it.mesh = int(m.shadowMesh);
            it.mode = 1 + Impl::kCutByHoles;
            it.transparent = true;
            it.layer = -1; // flat on the ground, under whatever else is see-through: all in one call
            it.depth = glm::dot(at - camPos, camForward);
            it.instance = std::uint32_t(m.instances.size());
            m.items.push_back(it);
            m.instances.push_back(MakeInstance(glm::translate(Mat4(1), at) * glm::scale(Mat4(1), Vec3(d, 1, d)),
                                               Vec4(0.06f, 0.07f, 0.16f, a), Vec4(1)));
        }
    }
    m.stats.drawn = int(m.items.size());

    // The per-item path draws the way the renderer used to: one call per item, both faces of every
    // mesh, the sky first. The instanced path drops the back faces of closed meshes (of transparent
    // ones unless the eye is inside).
    PlanDraws(m.items, instanced, m.planned, m.order);
    m.ordered.clear();
    for (std::uint32_t i : m.order)
        m.ordered.push_back(m.instances[i]);
    m.batches.clear();
    std::size_t opaqueBatches = 0;
    for (const DrawBatch& b : m.planned) {
        const GpuMesh* g = &m.meshes[std::size_t(b.mesh)];
        const bool cull = instanced && g->closed && (b.mode & Impl::kBothFaces) == 0;
        m.batches.push_back({g, b.mode, b.mirrored, cull, b.first, b.count});
        if (!b.transparent) ++opaqueBatches;
    }
    const std::size_t meshBatches = m.batches.size();
    // The holes: drawn first, into the stencil only, one call per mesh (their order is of no matter).
    std::sort(m.holeInstances.begin(), m.holeInstances.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Impl::Batch> holeBatches;
    for (const auto& [id, inst] : m.holeInstances) {
        if (holeBatches.empty() || holeBatches.back().mesh != &m.meshes[id])
            holeBatches.push_back({&m.meshes[id], 1, false, false, std::uint32_t(m.ordered.size()), 0});
        ++holeBatches.back().count;
        m.ordered.push_back(inst);
    }

    // A class picture's runner, once more on top of everything (its whole outline).
    std::sort(m.heroInstances.begin(), m.heroInstances.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Impl::Batch> heroBatches;
    for (const auto& [id, inst] : m.heroInstances) {
        if (heroBatches.empty() || heroBatches.back().mesh != &m.meshes[id])
            heroBatches.push_back({&m.meshes[id], 1, false, false, std::uint32_t(m.ordered.size()), 0});
        ++heroBatches.back().count;
        m.ordered.push_back(inst);
    }

    // The physics shapes of the debug overlay: two more batches of unlit lines.
    if (physicsShapes) {
        if (PhysicsWorld* pw = PhysicsOf(scene)) {
            for (const GpuMesh* wire : {&m.wireBox, &m.wireSphere}) {
                const bool box = wire == &m.wireBox;
                pw->DebugShapes(
                    [&](const GameObject&, ColliderShape shape, Mat4 world, Vec3 size, bool trigger) {
                        if ((shape == ColliderShape::Box) != box) return;
                        Mat4 w = world * glm::scale(Mat4(1), box ? size * 2.0f : Vec3(size.x));
                        Vec4 c = trigger ? Vec4(1, 0.85f, 0.1f, 1) : Vec4(0.2f, 1, 0.3f, 1);
                        if (!instanced || m.batches.size() == meshBatches || m.batches.back().mesh != wire)
                            m.batches.push_back({wire, 1, false, false, std::uint32_t(m.ordered.size()), 0});
                        m.ordered.push_back(MakeInstance(w, c, c));
                        ++m.batches.back().count;
                        ++m.stats.shapes;
                    });
            }
        }
    }
    m.UploadInstances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glUseProgram(m.meshProg);
    glUniformMatrix4fv(m.uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(m.uLightDir, 1, glm::value_ptr(lightDir));
    glUniform3fv(m.uLightColor, 1, glm::value_ptr(lightColor));
    const float ambient = 0.55f;
    glUniform1f(m.uAmbient, ambient);
    // From above the sky's own tint, a little brighter than plain ambient; from below a dimmer
    // bounce off the ground, so the tops and sides of boxes part.
    const Vec3 skyAmbient = glm::mix(Vec3(1), Vec3(sky), 0.45f) * (ambient * 1.12f);
    const Vec3 groundAmbient = Vec3(0.98f, 0.94f, 0.9f) * (ambient * 0.72f);
    glUniform3fv(m.uSkyAmbient, 1, glm::value_ptr(skyAmbient));
    glUniform3fv(m.uGroundAmbient, 1, glm::value_ptr(groundAmbient));
    glUniform3fv(m.uEye, 1, glm::value_ptr(camPos));
    const Vec3 fogColor = glm::mix(Vec3(sky), Vec3(1), 0.35f);
    glUniform3fv(m.uFogColor, 1, glm::value_ptr(fogColor));
    glUniform2f(m.uFog, fog && !m.mask ? cam->fogStart : 0.0f, fog && !m.mask ? cam->fogEnd : 0.0f);
    glUniform1f(m.uTime, float(scene.time()));
    glUniform1i(m.uFlat, m.mask ? 1 : 0);

    // Sky: behind everything. The instanced path draws it after the opaque meshes, on the pixels
    // they left; the per-item path first, over the whole picture.
    auto drawSky = [&] {
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUseProgram(m.skyProg);
        glUniform3f(m.uSky, sky.r, sky.g, sky.b);
        // The instanced path cleared the picture to the sky's colour: only the fading band is left.
        glUniform1f(m.uSkyTop, instanced ? kSkyFadeTop * 2.0f - 1.0f : 1.0f);
        glBindVertexArray(m.skyVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++m.stats.drawCalls;
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glUseProgram(m.meshProg);
    };
    if (!instanced && !m.mask) drawSky();
    int mode = -1;
    // Holes take their shape out of the floors cut by them: the water below shows through.
    m.holesMarked = !holeBatches.empty();
    if (m.holesMarked) {
        glEnable(GL_STENCIL_TEST); // the stencil was cleared to 0 with the depth at the start
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        m.stencilMode = -1;
        m.holesMarked = false; // the holes themselves are not cut
        for (const Impl::Batch& b : holeBatches)
            m.Draw(b, mode);
        m.holesMarked = true;
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        m.stencilMode = 0;
    }
    for (std::size_t i = 0; i < opaqueBatches; ++i)
        m.Draw(m.batches[i], mode);
    glDisable(GL_CULL_FACE);
    if (instanced && !m.mask) drawSky();

    mode = -1;
    glDepthMask(GL_FALSE);
    if (meshBatches > opaqueBatches) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (std::size_t i = opaqueBatches; i < meshBatches; ++i)
            m.Draw(m.batches[i], mode);
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    if (m.mask) m.DrawMaskMarks(heroBatches, mode);
    if (m.holesMarked) {
        glDisable(GL_STENCIL_TEST);
        m.holesMarked = false;
    }
    if (m.batches.size() > meshBatches) {
        glDisable(GL_DEPTH_TEST);
        glUniform2f(m.uFog, 0.0f, 0.0f);
        for (std::size_t i = meshBatches; i < m.batches.size(); ++i)
            m.Draw(m.batches[i], mode);
    }
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace fx
