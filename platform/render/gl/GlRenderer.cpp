#include "platform/render/gl/GlRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/gl/PrimitiveMesh.h"
#include "platform/render/gl/ProceduralMotion.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace fx {

namespace {

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMVP;
uniform mat4 uModel;
uniform mat3 uNormalMat;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vWorld = (uModel * vec4(aPos, 1.0)).xyz;
    vNormal = uNormalMat * aNormal;
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// uMode: 0 lit, 1 unlit (flat colour: lines, "unlit" and "sky" materials), 2 water.
const char* kMeshFs = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec4 uColor2;
uniform int uMode;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform float uTime;
out vec4 frag;
void main() {
    if (uMode == 1) { frag = uColor; return; }
    vec3 base = uColor.rgb;
    if (uMode == 2) {
        // Two crossing slow waves pick between the deep and the shallow colour.
        float w = sin(vWorld.x * 0.9 + uTime * 1.4) * sin(vWorld.z * 0.6 - uTime * 1.1)
                + 0.5 * sin((vWorld.x + vWorld.z) * 1.7 + uTime * 2.3);
        base = mix(uColor.rgb, uColor2.rgb, smoothstep(0.2, 1.1, w));
    }
    vec3 n = normalize(vNormal);
    float d = max(dot(n, -uLightDir), 0.0);
    frag = vec4(base * (uAmbient + (1.0 - uAmbient) * d * uLightColor), uColor.a);
}
)";

// A full-screen triangle: the sky colour above, fading towards white low on the screen.
const char* kSkyVs = R"(#version 330 core
out float vY;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vY = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
const char* kSkyFs = R"(#version 330 core
in float vY;
uniform vec3 uSky;
out vec4 frag;
void main() {
    float k = smoothstep(0.15, 0.6, vY);
    frag = vec4(mix(mix(uSky, vec3(1.0), 0.45), uSky, k), 1.0);
}
)";

GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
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
    float radius = 0;
};

Vec4 ToVec4(Color c) {
    return Vec4(c.r, c.g, c.b, c.a) / 255.0f;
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

} // namespace

struct GlRenderer::Impl {
    GLuint meshProg = 0, skyProg = 0, skyVao = 0;
    GLint uMVP = -1, uModel = -1, uNormalMat = -1, uColor = -1, uColor2 = -1, uMode = -1, uLightDir = -1,
          uLightColor = -1, uAmbient = -1, uTime = -1, uSky = -1;
    std::array<GpuMesh, 7> meshes{}; // by MeshKind
    GpuMesh wireBox, wireSphere;
    ProceduralMotion motion;
    RenderStats stats;
    bool warnedNoCamera = false;

    struct Item {
        const GpuMesh* mesh;
        Mat4 world;
        Vec4 color, color2;
        int mode;
        float depth;
    };
    std::vector<Item> opaque, transparent;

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
        glBindVertexArray(0);
        g.count = GLsizei(pts.size() / 3);
        return g;
    }

    void Free(GpuMesh& g) {
        if (g.ebo) glDeleteBuffers(1, &g.ebo);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        g = GpuMesh{};
    }

    void DrawItem(const Item& it, const Mat4& viewProj) {
        Mat4 mvp = viewProj * it.world;
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.world)));
        glUniformMatrix4fv(uMVP, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(it.world));
        glUniformMatrix3fv(uNormalMat, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4fv(uColor, 1, glm::value_ptr(it.color));
        glUniform4fv(uColor2, 1, glm::value_ptr(it.color2));
        glUniform1i(uMode, it.mode);
        glBindVertexArray(it.mesh->vao);
        glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
    Impl& m = *impl_;
    for (GpuMesh& g : m.meshes)
        m.Free(g);
    m.Free(m.wireBox);
    m.Free(m.wireSphere);
    if (m.skyVao) glDeleteVertexArrays(1, &m.skyVao);
    if (m.meshProg) glDeleteProgram(m.meshProg);
    if (m.skyProg) glDeleteProgram(m.skyProg);
}

bool GlRenderer::Init(std::string& error) {
    Impl& m = *impl_;
    m.meshProg = Link(kMeshVs, kMeshFs, error);
    if (!m.meshProg) return false;
    m.skyProg = Link(kSkyVs, kSkyFs, error);
    if (!m.skyProg) return false;
    m.uMVP = glGetUniformLocation(m.meshProg, "uMVP");
    m.uModel = glGetUniformLocation(m.meshProg, "uModel");
    m.uNormalMat = glGetUniformLocation(m.meshProg, "uNormalMat");
    m.uColor = glGetUniformLocation(m.meshProg, "uColor");
    m.uColor2 = glGetUniformLocation(m.meshProg, "uColor2");
    m.uMode = glGetUniformLocation(m.meshProg, "uMode");
    m.uLightDir = glGetUniformLocation(m.meshProg, "uLightDir");
    m.uLightColor = glGetUniformLocation(m.meshProg, "uLightColor");
    m.uAmbient = glGetUniformLocation(m.meshProg, "uAmbient");
    m.uTime = glGetUniformLocation(m.meshProg, "uTime");
    m.uSky = glGetUniformLocation(m.skyProg, "uSky");
    for (MeshKind k : {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule,
                       MeshKind::Plane, MeshKind::Cone})
        m.meshes[std::size_t(k)] = m.Upload(MakePrimitive(k));
    m.wireBox = m.UploadLines(WireBoxLines());
    m.wireSphere = m.UploadLines(WireSphereLines());
    glGenVertexArrays(1, &m.skyVao);
    return glGetError() == GL_NO_ERROR || (error = "GL error while uploading meshes", false);
}

const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

void GlRenderer::Render(Scene& scene, const std::vector<GameObject*>& objects, const Viewport& vp,
                        bool physicsShapes) {
    Impl& m = *impl_;
    m.stats = RenderStats{};
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glDisable(GL_CULL_FACE); // primitives are seen from both sides (planes, flipped scales)
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);

    // Sky.
    Vec4 sky = scene.sky ? ToVec4(scene.sky->GetColor("_Color")) : Vec4(0.53f, 0.75f, 0.95f, 1);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(m.skyProg);
    glUniform3f(m.uSky, sky.r, sky.g, sky.b);
    glBindVertexArray(m.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // Camera: the object tagged MainCamera, else any camera; else a view from behind the origin.
    GameObject* camObj = scene.FindWithTag("MainCamera");
    if (!camObj || !camObj->Get<Camera>()) {
        camObj = nullptr;
        for (GameObject* o : objects)
            if (o->activeInHierarchy() && o->Get<Camera>()) {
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
    // The scene is left-handed (the camera looks along +z); GL's eye space looks along -z, so z is
    // flipped between the two. x stays, so -x is on the left of the screen.
    Mat4 camWorld = glm::translate(Mat4(1), camPos) * glm::mat4_cast(camRot);
    Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camWorld);
    float aspect = vp.height > 0 ? float(vp.width) / float(vp.height) : 1.0f;
    float nearClip = std::max(cam->nearClip, 0.01f), farClip = std::max(cam->farClip, nearClip + 1.0f);
    Mat4 proj =
        glm::perspective(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 170.0f)), aspect, nearClip, farClip);
    Mat4 viewProj = proj * view;
    auto planes = FrustumPlanes(viewProj);
    Vec3 camForward = camRot * kForward;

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
    m.opaque.clear();
    m.transparent.clear();
    for (GameObject* o : objects) {
        const MeshRenderer* mr = o->Get<MeshRenderer>();
        if (!mr || !mr->enabled || mr->mesh == MeshKind::None || !o->activeInHierarchy()) continue;
        const GpuMesh& g = m.meshes[std::size_t(mr->mesh)];
        if (!g.vao) continue;
        Impl::Item it{&g, m.motion.WorldOf(*o), Vec4(1), Vec4(1), 0, 0};
        Vec3 centre(it.world[3]);
        float scale = std::max(
            {glm::length(Vec3(it.world[0])), glm::length(Vec3(it.world[1])), glm::length(Vec3(it.world[2]))});
        if (!SphereVisible(planes, centre, g.radius * scale)) {
            ++m.stats.culled;
            continue;
        }
        Vec4 tint = ToVec4(mr->tint);
        const Material* mat = mr->material;
        if (mat && mat->shader == "water") {
            it.mode = 2;
            it.color = ToVec4(mat->GetColor("_WaterColor")) * tint;
            it.color2 = ToVec4(mat->GetColor("_WaterShallowColor")) * tint;
        } else {
            it.color = (mat ? ToVec4(mat->GetColor("_Color")) : Vec4(0.8f, 0.8f, 0.8f, 1)) * tint;
            if (mat && (mat->shader == "unlit" || mat->shader == "sky")) it.mode = 1;
        }
        if (it.color.a <= 0.0f) continue;
        it.depth = glm::dot(centre - camPos, camForward);
        (it.color.a < 0.999f ? m.transparent : m.opaque).push_back(it);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glUseProgram(m.meshProg);
    glUniform3fv(m.uLightDir, 1, glm::value_ptr(lightDir));
    glUniform3fv(m.uLightColor, 1, glm::value_ptr(lightColor));
    glUniform1f(m.uAmbient, 0.55f);
    glUniform1f(m.uTime, float(scene.time()));
    // Near to far: the depth test then rejects hidden fragments early (this matters on llvmpipe).
    std::sort(m.opaque.begin(), m.opaque.end(),
              [](const Impl::Item& a, const Impl::Item& b) { return a.depth < b.depth; });
    for (const Impl::Item& it : m.opaque)
        m.DrawItem(it, viewProj);
    if (!m.transparent.empty()) {
        std::sort(m.transparent.begin(), m.transparent.end(),
                  [](const Impl::Item& a, const Impl::Item& b) { return a.depth > b.depth; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Impl::Item& it : m.transparent)
            m.DrawItem(it, viewProj);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    m.stats.drawn = int(m.opaque.size() + m.transparent.size());

    if (physicsShapes) {
        if (PhysicsWorld* pw = PhysicsOf(scene)) {
            glDisable(GL_DEPTH_TEST);
            glUniform1i(m.uMode, 1);
            pw->DebugShapes([&](const GameObject&, ColliderShape shape, Mat4 world, Vec3 size, bool trigger) {
                const GpuMesh& g = shape == ColliderShape::Box ? m.wireBox : m.wireSphere;
                Mat4 w =
                    world * glm::scale(Mat4(1), shape == ColliderShape::Box ? size * 2.0f : Vec3(size.x));
                Mat4 mvp = viewProj * w;
                Vec4 c = trigger ? Vec4(1, 0.85f, 0.1f, 1) : Vec4(0.2f, 1, 0.3f, 1);
                glUniformMatrix4fv(m.uMVP, 1, GL_FALSE, glm::value_ptr(mvp));
                glUniform4fv(m.uColor, 1, glm::value_ptr(c));
                glBindVertexArray(g.vao);
                glDrawArrays(GL_LINES, 0, g.count);
                ++m.stats.shapes;
            });
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace fx
