// The drawn components' part in the engine: how content makes a mesh, a camera, a light and a
// cloth, the scene's materials ("materials", with the "sky" among them) and how behaviours' material
// fields find theirs by name.
#include "platform/core/ComponentTypes.h"
#include "platform/render/model/Materials.h"
#include "platform/render/model/MeshRenderer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace fx {

// operator[] makes a null slot for a new name, filled at once so that no empty entry stays behind.
// The map holds each material through a unique_ptr, so its address stays the same while others are
// added, and meshes can keep the raw pointer.
Material* SceneMaterials::material(const std::string& name) {
    auto& m = materials_[name];
    if (!m) m = std::make_unique<Material>(name);
    return m.get();
}

// Looks up with find, since operator[] would insert an empty entry for an unknown name.
Material* SceneMaterials::FindMaterial(const std::string& name) const {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second.get();
}

// Pairs each material's address with a copy of its value. The address doubles as the record of
// what existed before the trial, which EndTrial uses to tell old materials from new.
void SceneMaterials::BeginTrial() {
    trial_.clear();
    for (auto& [name, m] : materials_)
        trial_.emplace_back(m.get(), std::make_unique<Material>(*m));
}

// Must follow a BeginTrial: with nothing saved, every material counts as made by the trial and is
// erased. Values are copied back into the same objects, so pointers taken before the trial still
// hold.
void SceneMaterials::EndTrial() {
    // Materials keep the values they had; those the trial made go again.
    for (auto& [m, saved] : trial_)
        *m = *saved;
    // If "stone" was saved and the trial added "lava", no pair holds lava's address, so lava is
    // erased and stone stays. erase already returns the next entry, so the iterator is advanced by
    // hand only when nothing is removed.
    for (auto it = materials_.begin(); it != materials_.end();)
        if (std::none_of(trial_.begin(), trial_.end(),
                         [&](const auto& t) { return t.first == it->second.get(); }))
            it = materials_.erase(it);
        else
            ++it;
    trial_.clear();
}

namespace {

// Finds but never creates, so a misspelt name is reported instead of quietly becoming a new white
// material. The material must therefore exist before a mesh or the sky names it. Returns nullptr
// after the error.
Material* MaterialNamed(ContentReader& in, const std::string& name) {
    Material* m = Materials(in.scene()).FindMaterial(name);
    if (!m) in.Error("unknown material \"" + name + "\"");
    return m;
}

// "materials": {"name": {"shader": "lit", "cutByHoles": false, "colors": {"_Color": [r, g, b]}}}
void ReadMaterials(ContentReader& in, const ContentJson& materials) {
    if (!materials.is_object()) {
        in.Error("\"materials\" must be an object");
        return;
    }
    for (auto it = materials.begin(); it != materials.end(); ++it) {
        in.SetPath("material " + it.key());
        if (!it.value().is_object()) {
            in.Error("a material is an object");
            continue;
        }
        // Gets or makes the material, so defining a name that already exists changes the shared
        // object. Shader and cutByHoles are then set again, to their defaults if left out, while
        // colours not listed keep their earlier values.
        Material* m = Materials(in.scene()).material(it.key());
        m->shader = in.Value(it.value(), "shader", "lit");
        m->cutByHoles = in.Value(it.value(), "cutByHoles", false);
        if (const ContentJson* colors = in.Object(it.value(), "colors"))
            for (auto c = colors->begin(); c != colors->end(); ++c)
                m->SetColor(c.key(), in.ColorOf(c.value()));
    }
}

// "sky": "materialName"
void ReadSky(ContentReader& in, const ContentJson& value) {
    in.SetPath("sky");
    std::string sky;
    // An unknown name sets the sky to nullptr as well as reporting the error; a value that can't
    // be read leaves the sky alone.
    if (in.ReadAt(&value, "sky", sky)) in.scene().sky = MaterialNamed(in, sky);
}

// Declared ahead because ReadMesh calls both before their definitions.
void ReadParts(ContentReader& in, const ContentJson& list, std::vector<MeshPart>& out);
void ReadPlay(ContentReader& in, const ContentJson& p, MeshPlay& play);

// "mesh": {"kind", "material", "tint", "shadow", "play", "parts", "look"}
void ReadMesh(ContentReader& in, const ContentJson& j, GameObject& o) {
    auto& m = o.Add<MeshRenderer>();
    // These index the array that Members returns, so their order must match the list of names
    // passed to it: kShadow is 3 and "shadow" is the fourth name.
    enum { kKind, kMaterial, kTint, kShadow, kPlay, kParts, kLook };
    const auto at =
        ContentReader::Members<7>(j, {"kind", "material", "tint", "shadow", "play", "parts", "look"});
    std::string kind = "box";
    // Without a "kind" the default "box" is parsed. A kind that is present but unreadable skips
    // the parse, and an unknown one fails it; both leave the renderer's own default, a box.
    if (!at[kKind] || in.ReadAt(at[kKind], "kind", kind, "mesh."))
        if (!ParseMeshKind(kind, m.mesh)) in.Error("unknown mesh \"" + kind + "\"");
    if (std::string material; in.ReadAt(at[kMaterial], "material", material, "mesh."))
        m.material = MaterialNamed(in, material);
    if (at[kTint]) m.tint = in.ColorOf(*at[kTint]);
    in.ReadAt(at[kShadow], "shadow", m.shadow, "mesh.");
    // Read after the kind, because the check below compares the look with the mesh already chosen:
    // "tower" on a "sphere" is an error, "plain" on a sphere is not.
    if (std::string look; in.ReadAt(at[kLook], "look", look, "mesh.")) {
        if (!ParseMeshLook(look, m.look))
            in.Error("unknown mesh look \"" + look + "\"");
        else if (m.look != MeshLook::Plain && m.mesh != MeshKind::Box)
            in.Error("mesh.\"look\" dresses a box only");
    }
    if (const ContentJson* p = at[kPlay]) {
        if (p->is_object())
            ReadPlay(in, *p, m.play);
        else
            in.Error("mesh.\"play\" must be an object");
    }
    if (const ContentJson* p = at[kParts]) ReadParts(in, *p, m.parts);
}

// "parts": [{"kind": "sphere", "position": [x, y, z], "rotation": [..], "scale": [..],
//            "color": [r, g, b], "unlit": true}, ...]
void ReadParts(ContentReader& in, const ContentJson& list, std::vector<MeshPart>& out) {
    // A figure needs a handful; a list this long is a mistake in the file, not a model.
    constexpr std::size_t kMostParts = 64;
    if (!list.is_array()) {
        in.Error("mesh.\"parts\" must be an array");
        return;
    }
    // Checked before the loop, so a list of 65 adds no parts at all, while one of 64 is read in
    // full.
    if (list.size() > kMostParts) {
        in.Error("mesh.\"parts\" has more than 64 parts");
        return;
    }
    static const std::set<std::string> members{"kind",  "position", "rotation", "scale",
                                               "color", "unlit",    "comment"};
    for (const ContentJson& pj : list) {
        if (!pj.is_object()) {
            in.Error("each of mesh.\"parts\" must be an object");
            continue;
        }
        in.OnlyMembers(pj, members, "a mesh part");
        MeshPart part;
        std::string kind = "sphere";
        // "none" parses as a mesh kind but is refused here, as a part has nothing else to draw. A
        // part without a kind stays a sphere.
        if (in.Read(pj, "kind", kind, "mesh.parts.") &&
            (!ParseMeshKind(kind, part.mesh) || part.mesh == MeshKind::None))
            in.Error("unknown mesh part \"" + kind + "\"");
        float v[3];
        // The pointers lead into this iteration's `part`, so the table is rebuilt for each one. A
        // vector that is absent or malformed leaves that field's default, such as a scale of 1.
        const std::pair<const char*, Vec3*> vecs[] = {
            {"position", &part.position}, {"rotation", &part.rotation}, {"scale", &part.scale}};
        for (const auto& [key, dst] : vecs) {
            if (!pj.contains(key)) continue;
            if (ContentReader::ReadVec(pj[key], v, 3))
                *dst = Vec3(v[0], v[1], v[2]);
            else
                in.Error(std::string("mesh.parts.") + key + " must be [x, y, z]");
        }
        if (pj.contains("color")) part.color = in.ColorOf(pj["color"]);
        in.Read(pj, "unlit", part.unlit, "mesh.parts.");
        out.push_back(part);
    }
}

void ReadPlay(ContentReader& in, const ContentJson& p, MeshPlay& play) {
    static const std::set<std::string> members{"time", "delay", "hold", "scale", "alpha"};
    in.OnlyMembers(p, members, "mesh.play");
    in.Read(p, "time", play.time, "mesh.play.");
    in.Read(p, "delay", play.delay, "mesh.play.");
    in.Read(p, "hold", play.hold, "mesh.play.");
    float v[2];
    if (p.contains("scale")) {
        if (ContentReader::ReadVec(p["scale"], v, 2)) {
            play.scaleFrom = v[0];
            play.scaleTo = v[1];
        } else {
            in.Error("mesh.play.scale must be [from, to]");
        }
    }
    if (p.contains("alpha")) {
        if (ContentReader::ReadVec(p["alpha"], v, 2)) {
            play.alphaFrom = v[0];
            play.alphaTo = v[1];
        } else {
            in.Error("mesh.play.alpha must be [from, to]");
        }
    }
    // Zero is also what `time` holds when it is left out, so this catches a missing time too.
    // MeshPlay counts as active only above 0.
    if (play.time <= 0) in.Error("mesh.play needs a time above 0");
}

void ReadCamera(ContentReader& in, const ContentJson& j, GameObject& o) {
    auto& c = o.Add<Camera>();
    const std::string at = "camera.";
    in.Read(j, "fov", c.fieldOfView, at);
    in.Read(j, "focus", c.focus, at);
    in.Read(j, "pullBack", c.pullBack, at);
    in.Read(j, "lensShift", c.lensShift, at);
    in.Read(j, "target", c.targetTexture, at);
    float v[2];
    if (j.contains("fog")) {
        // The values are compared only once ReadVec has succeeded, since `v` is unset before that.
        // Equal ends such as [50, 50] are refused, leaving no empty fog range; on an error the
        // camera keeps its defaults.
        if (ContentReader::ReadVec(j["fog"], v, 2) && v[1] > v[0]) {
            c.fogStart = v[0];
            c.fogEnd = v[1];
        } else {
            in.Error("camera.fog must be [start, end] with end > start");
        }
    }
}

void ReadLight(ContentReader& in, const ContentJson& j, GameObject& o) {
    auto& l = o.Add<Light>();
    l.intensity = in.Value(j, "intensity", 1.0f, "light.");
    if (j.contains("color")) l.color = in.ColorOf(j["color"]);
}

// Each material's colours by name, and the sky's name.
nlohmann::json DumpMaterials(Scene& scene) {
    using json = nlohmann::json;
    // Lists just the colours that were set, as [r, g, b, a]; one read as white by default doesn't
    // appear.
    json mats = json::object();
    for (auto& [name, m] : Materials(scene).materials()) {
        json c = json::object();
        for (auto& [prop, col] : m->colors())
            c[prop] = json::array({col.r, col.g, col.b, col.a});
        mats[name] = c;
    }
    mats["sky"] = scene.sky ? json(scene.sky->name()) : json(nullptr);
    return mats;
}

} // namespace

void RegisterModelModule() {
    ComponentType mesh;
    mesh.name = "mesh";
    // Names the same keys that ReadMesh looks up, plus "comment", which it doesn't read. A key
    // added to one list belongs in the other.
    mesh.members = {"kind", "material", "tint", "play", "shadow", "parts", "look", "comment"};
    mesh.read = ReadMesh;
    ComponentTypes::Register<MeshRenderer>(std::move(mesh));
    ComponentType cloth;
    cloth.name = "cloth";
    cloth.members = {"comment"};
    cloth.read = [](ContentReader&, const ContentJson&, GameObject& o) { o.Add<Cloth>(); };
    ComponentTypes::Register<Cloth>(std::move(cloth));
    ComponentType camera;
    camera.name = "camera";
    camera.members = {"fov", "focus", "pullBack", "lensShift", "fog", "target", "comment"};
    camera.read = ReadCamera;
    ComponentTypes::Register<Camera>(std::move(camera));
    ComponentType light;
    light.name = "light";
    light.members = {"intensity", "color", "comment"};
    light.read = ReadLight;
    ComponentTypes::Register<Light>(std::move(light));
    AddContentSection({"materials", true, ReadMaterials});
    AddContentSection({"sky", false, ReadSky});
    AddSceneDumpSection({"materials", DumpMaterials});
    // Goes through FindMaterial, so a behaviour naming an unknown material gets nullptr and adds
    // nothing to the scene.
    SetMaterialLookup(
        [](Scene& scene, const std::string& name) { return Materials(scene).FindMaterial(name); });
}

} // namespace fx
