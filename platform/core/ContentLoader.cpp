#include "platform/core/ContentLoader.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/UIElement.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fx {

using json = nlohmann::json;

namespace {

struct Node {
    GameObject* obj;
    const json* desc;
    std::size_t doc;
    GameObject* docRoot; // the template root for templates; nullptr for scene objects
    std::string path;
    bool instance;       // desc is {"instance": ...}: expanded before fields are set
};

bool ReadVec(const json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<std::size_t>(i)].is_number()) return false;
        out[i] = j[static_cast<std::size_t>(i)].get<float>();
    }
    return true;
}

} // namespace

struct ContentLoader::Impl {
    Scene& scene;
    std::vector<ContentError>& errors;
    std::vector<json> docs;
    std::vector<std::string> files;
    std::vector<Node> nodes;
    std::map<GameObject*, std::size_t> nodeOf;
    std::set<GameObject*> finalized, inProgress;

    void Error(std::size_t doc, const std::string& path, const std::string& msg) {
        errors.push_back(ContentError{doc < files.size() ? files[doc] : "?", path, msg});
    }

    // ----- pass 1: objects and their data -----

    GameObject* Create(const json& desc, GameObject* parent, bool templ, std::size_t doc, GameObject* docRoot,
                       const std::string& parentPath) {
        if (!desc.is_object()) {
            Error(doc, parentPath, "an object must be a JSON object");
            return nullptr;
        }
        std::string name = desc.value("name", desc.contains("instance") ? InstanceName(desc) : std::string("object"));
        std::string path = parentPath + "/" + name;
        GameObject* o = templ ? scene.CreateTemplate(name, parent) : scene.CreateObject(name, parent);
        if (templ && !docRoot) docRoot = o;
        bool instance = desc.contains("instance");
        nodes.push_back(Node{o, &desc, doc, docRoot, path, instance});
        nodeOf[o] = nodes.size() - 1;
        if (instance) return o; // filled when the instances are expanded
        ApplyData(desc, o, doc, path);
        if (desc.contains("children")) {
            const json& ch = desc["children"];
            if (!ch.is_array()) {
                Error(doc, path, "\"children\" must be an array");
            } else {
                for (const json& c : ch) Create(c, o, templ, doc, docRoot, path);
            }
        }
        return o;
    }

    static std::string InstanceName(const json& desc) {
        std::string r = desc["instance"].is_string() ? desc["instance"].get<std::string>() : "instance";
        auto colon = r.find(':');
        return colon == std::string::npos ? r : r.substr(colon + 1);
    }

    // Name, tag, activity, transform and engine components (everything but behaviour fields).
    void ApplyData(const json& desc, GameObject* o, std::size_t doc, const std::string& path) {
        static const std::set<std::string> known{"name", "tag", "active", "position", "rotation", "scale",
                                                 "mesh", "rigidbody", "collider", "ui", "animator", "audio",
                                                 "camera", "light", "cloth", "behaviours", "children", "instance",
                                                 "comment"};
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (!known.count(it.key())) Error(doc, path, "unknown member \"" + it.key() + "\"");
        if (desc.contains("name")) o->setName(desc["name"].get<std::string>());
        if (desc.contains("tag")) {
            std::string tag = desc["tag"].get<std::string>();
            if (!Registry::Get().KnowsTag(tag)) Error(doc, path, "unknown tag \"" + tag + "\"");
            o->setTag(tag);
        }
        if (desc.contains("active")) o->SetActive(desc["active"].get<bool>());
        float v[4];
        if (desc.contains("position")) {
            if (ReadVec(desc["position"], v, 3))
                o->setLocalPosition(Vec3(v[0], v[1], v[2]));
            else
                Error(doc, path, "position must be [x, y, z]");
        }
        if (desc.contains("rotation")) {
            if (ReadVec(desc["rotation"], v, 3))
                o->setLocalRotation(Euler(v[0], v[1], v[2]));
            else
                Error(doc, path, "rotation must be Euler angles [x, y, z]");
        }
        if (desc.contains("scale")) {
            if (desc["scale"].is_number())
                o->setLocalScale(Vec3(desc["scale"].get<float>()));
            else if (ReadVec(desc["scale"], v, 3))
                o->setLocalScale(Vec3(v[0], v[1], v[2]));
            else
                Error(doc, path, "scale must be a number or [x, y, z]");
        }
        // A misspelt member inside a component would silently keep its default.
        static const std::map<std::string, std::set<std::string>> kComponentMembers{
            {"mesh", {"kind", "material", "tint", "comment"}},
            {"rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation", "comment"}},
            {"collider", {"shape", "center", "size", "radius", "isTrigger", "friction", "comment"}},
            {"ui", {"stretch", "anchorMin", "anchorMax", "anchor", "pivot", "pos", "size", "raycast", "text", "image",
                    "onClick", "comment"}},
            {"animator", {"bools", "floats", "clips", "comment"}},
            {"audio", {"clip", "volume", "loop", "playOnAwake", "comment"}},
            {"camera", {"fov", "comment"}},
            {"light", {"intensity", "color", "comment"}},
            {"cloth", {"comment"}},
        };
        for (const auto& [component, members] : kComponentMembers)
            if (desc.contains(component) && desc[component].is_object())
                for (auto it = desc[component].begin(); it != desc[component].end(); ++it)
                    if (!members.count(it.key()))
                        Error(doc, path, "unknown member \"" + it.key() + "\" of " + component);
        try {
            if (desc.contains("mesh")) Mesh(desc["mesh"], o, doc, path);
            if (desc.contains("rigidbody")) Body(desc["rigidbody"], o);
            if (desc.contains("collider")) Shape(desc["collider"], o, doc, path);
            if (desc.contains("ui")) Ui(desc["ui"], o, doc, path);
            if (desc.contains("animator")) Anim(desc["animator"], o);
            if (desc.contains("audio")) Audio(desc["audio"], o);
            if (desc.contains("camera")) o->Add<Camera>().fieldOfView = desc["camera"].value("fov", 60.0f);
            if (desc.contains("light")) {
                auto& l = o->Add<Light>();
                l.intensity = desc["light"].value("intensity", 1.0f);
                if (desc["light"].contains("color")) l.color = ColorOf(desc["light"]["color"], doc, path);
            }
            if (desc.contains("cloth")) o->Add<Cloth>();
        } catch (const json::exception& e) {
            Error(doc, path, std::string("bad component data: ") + e.what());
        }
        if (desc.contains("behaviours")) {
            const json& bs = desc["behaviours"];
            if (!bs.is_object()) {
                Error(doc, path, "\"behaviours\" must be an object of type: fields");
            } else {
                for (auto it = bs.begin(); it != bs.end(); ++it) {
                    auto b = Registry::Get().Create(it.key());
                    if (!b) {
                        Error(doc, path, "unknown behaviour \"" + it.key() + "\"");
                        continue;
                    }
                    o->AttachBehaviour(std::move(b));
                }
            }
        }
    }

    Color ColorOf(const json& j, std::size_t doc, const std::string& path) {
        float v[4] = {255, 255, 255, 255};
        if (!(ReadVec(j, v, 4) || ReadVec(j, v, 3))) {
            Error(doc, path, "a colour is [r, g, b] or [r, g, b, a] in bytes");
            return Color{};
        }
        auto b = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 255.0f)); };
        return Color{b(v[0]), b(v[1]), b(v[2]), b(v[3])};
    }

    Material* MaterialNamed(const std::string& name, std::size_t doc, const std::string& path) {
        Material* m = scene.FindMaterial(name);
        if (!m) Error(doc, path, "unknown material \"" + name + "\"");
        return m;
    }

    void Mesh(const json& j, GameObject* o, std::size_t doc, const std::string& path) {
        auto& m = o->Add<MeshRenderer>();
        std::string kind = j.value("kind", "box");
        if (!ParseMeshKind(kind, m.mesh)) Error(doc, path, "unknown mesh \"" + kind + "\"");
        if (j.contains("material")) m.material = MaterialNamed(j["material"].get<std::string>(), doc, path);
        if (j.contains("tint")) m.tint = ColorOf(j["tint"], doc, path);
    }

    void Body(const json& j, GameObject* o) {
        auto& r = o->Add<Rigidbody>();
        r.mass = j.value("mass", r.mass);
        r.drag = j.value("drag", r.drag);
        r.angularDrag = j.value("angularDrag", r.angularDrag);
        r.useGravity = j.value("useGravity", r.useGravity);
        r.isKinematic = j.value("isKinematic", r.isKinematic);
        r.freezeRotation = j.value("freezeRotation", r.freezeRotation);
    }

    void Shape(const json& j, GameObject* o, std::size_t doc, const std::string& path) {
        auto& c = o->Add<Collider>();
        std::string shape = j.value("shape", "box");
        if (shape == "box")
            c.shape = ColliderShape::Box;
        else if (shape == "sphere")
            c.shape = ColliderShape::Sphere;
        else
            Error(doc, path, "unknown collider shape \"" + shape + "\"");
        float v[3];
        if (j.contains("center") && ReadVec(j["center"], v, 3)) c.center = Vec3(v[0], v[1], v[2]);
        if (j.contains("size") && ReadVec(j["size"], v, 3)) c.size = Vec3(v[0], v[1], v[2]);
        c.radius = j.value("radius", c.radius);
        c.isTrigger = j.value("isTrigger", c.isTrigger);
        c.friction = j.value("friction", c.friction);
    }

    void Ui(const json& j, GameObject* o, std::size_t doc, const std::string& path) {
        auto& e = o->Add<UIElement>();
        float v[2];
        auto vec2 = [&](const char* k, Vec2& out) {
            if (j.contains(k)) {
                if (ReadVec(j[k], v, 2))
                    out = Vec2(v[0], v[1]);
                else
                    Error(doc, path, std::string(k) + " must be [x, y]");
            }
        };
        if (j.value("stretch", false)) {
            e.anchorMin = Vec2(0);
            e.anchorMax = Vec2(1);
            e.sizeDelta = Vec2(0);
        }
        vec2("anchorMin", e.anchorMin);
        vec2("anchorMax", e.anchorMax);
        if (j.contains("anchor")) {
            vec2("anchor", e.anchorMin);
            e.anchorMax = e.anchorMin;
        }
        vec2("pivot", e.pivot);
        vec2("pos", e.anchoredPosition);
        vec2("size", e.sizeDelta);
        e.raycastTarget = j.value("raycast", false);
        if (j.contains("text")) {
            const json& t = j["text"];
            e.hasText = true;
            if (t.is_string()) {
                e.text.text = t.get<std::string>();
            } else {
                e.text.text = t.value("text", "");
                e.text.fontSize = t.value("size", e.text.fontSize);
                e.text.align = t.value("align", e.text.align);
                if (t.contains("color")) e.text.color = ColorOf(t["color"], doc, path);
            }
        }
        if (j.contains("image")) {
            const json& im = j["image"];
            e.hasImage = true;
            if (im.contains("color")) e.image.color = ColorOf(im["color"], doc, path);
            e.image.fillAmount = im.value("fill", 1.0f);
            e.image.filled = im.value("filled", false);
            e.image.sprite = im.value("sprite", "");
        }
        if (j.contains("onClick")) {
            e.isButton = true;
            e.raycastTarget = true;
        }
    }

    void Anim(const json& j, GameObject* o) {
        auto& a = o->Add<Animator>();
        if (j.contains("bools"))
            for (auto it = j["bools"].begin(); it != j["bools"].end(); ++it) a.bools[it.key()] = it.value().get<bool>();
        if (j.contains("floats"))
            for (auto it = j["floats"].begin(); it != j["floats"].end(); ++it)
                a.floats[it.key()] = it.value().get<float>();
        if (j.contains("clips"))
            for (const json& c : j["clips"]) {
                AnimClip clip;
                clip.name = c.value("name", "");
                clip.playWhile = c.value("playWhile", "");
                clip.speedParam = c.value("speedParam", "");
                clip.length = c.value("length", 1.0f);
                clip.eventAt = c.value("eventAt", -1.0f);
                clip.eventName = c.value("event", "");
                clip.loop = c.value("loop", true);
                a.clips.push_back(clip);
            }
    }

    void Audio(const json& j, GameObject* o) {
        auto& s = o->Add<AudioSource>();
        s.clip = j.value("clip", o->name());
        s.volume = j.value("volume", 1.0f);
        s.loop = j.value("loop", false);
        s.playOnAwake = j.value("playOnAwake", false);
    }

    // ----- references -----

    GameObject* Resolve(const std::string& ref, GameObject* self, const Node& n, std::string& why) {
        if (ref.empty() || ref == "null") return nullptr;
        if (ref.rfind("template:", 0) == 0) {
            GameObject* t = scene.FindTemplate(ref.substr(9));
            if (!t) why = "no template \"" + ref.substr(9) + "\"";
            return t;
        }
        if (ref[0] == '@') {
            for (GameObject* o : scene.AllObjects())
                if (o->name() == ref.substr(1)) return o;
            why = "no scene object named \"" + ref.substr(1) + "\"";
            return nullptr;
        }
        GameObject* cur = nullptr;
        std::string rest;
        if (ref == "." || ref.rfind("./", 0) == 0) {
            cur = self;
            rest = ref.size() > 2 ? ref.substr(2) : "";
        } else if (ref == ".." || ref.rfind("../", 0) == 0) {
            cur = self->parent();
            rest = ref.size() > 3 ? ref.substr(3) : "";
        } else if (ref[0] == '/') {
            std::string p = ref.substr(1);
            std::string first = p.substr(0, p.find('/'));
            rest = p.find('/') == std::string::npos ? "" : p.substr(p.find('/') + 1);
            if (n.docRoot) {
                // In a template, "/" is the template's root: "/" itself, or "/rootName/..." also accepted.
                cur = n.docRoot;
                if (first.empty()) {
                } else if (first == n.docRoot->name()) {
                } else {
                    rest = p;
                }
            } else {
                for (GameObject* o : scene.AllObjects())
                    if (!o->parent() && o->name() == first) {
                        cur = o;
                        break;
                    }
            }
        } else {
            why = "a reference starts with template:, @, /, . or ..";
            return nullptr;
        }
        std::stringstream ss(rest);
        std::string part;
        while (cur && std::getline(ss, part, '/')) {
            if (part.empty()) continue;
            if (part == "..") {
                cur = cur->parent();
            } else if (part[0] == '#') {
                cur = cur->child(std::atoi(part.c_str() + 1));
            } else {
                GameObject* found = nullptr;
                for (GameObject* c : cur->children())
                    if (c->name() == part) {
                        found = c;
                        break;
                    }
                cur = found;
            }
        }
        if (!cur) why = "nothing at \"" + ref + "\"";
        return cur;
    }

    // ----- behaviour fields -----

    class Setter : public FieldVisitor {
      public:
        Setter(Impl& impl, const json& fields, GameObject* self, const Node& node, const std::string& type)
            : impl_(impl), fields_(fields), self_(self), node_(node), type_(type) {}
        std::set<std::string> seen;

        void Field(const char* n, bool& v) override { Get(n, [&](const json& j) { v = j.get<bool>(); }); }
        void Field(const char* n, int& v) override { Get(n, [&](const json& j) { v = j.get<int>(); }); }
        void Field(const char* n, float& v) override { Get(n, [&](const json& j) { v = j.get<float>(); }); }
        void Field(const char* n, std::string& v) override { Get(n, [&](const json& j) { v = j.get<std::string>(); }); }
        void Field(const char* n, Vec2& v) override {
            Get(n, [&](const json& j) {
                float f[2];
                if (!ReadVec(j, f, 2)) throw std::runtime_error("expected [x, y]");
                v = Vec2(f[0], f[1]);
            });
        }
        void Field(const char* n, Vec3& v) override {
            Get(n, [&](const json& j) { v = V3(j); });
        }
        void Field(const char* n, Color& v) override {
            Get(n, [&](const json& j) { v = impl_.ColorOf(j, node_.doc, node_.path); });
        }
        void Field(const char* n, Ease& v) override {
            Get(n, [&](const json& j) {
                if (!ParseEase(j.get<std::string>(), v)) throw std::runtime_error("unknown ease");
            });
        }
        void Field(const char* n, Obj& v) override {
            Get(n, [&](const json& j) { v = Ref(j); });
        }
        void Field(const char* n, Material*& v) override {
            Get(n, [&](const json& j) { v = impl_.MaterialNamed(j.get<std::string>(), node_.doc, node_.path); });
        }
        void Field(const char* n, std::vector<Obj>& v) override {
            Get(n, [&](const json& j) {
                v.clear();
                for (const json& e : j) v.push_back(Ref(e));
            });
        }
        void Field(const char* n, std::vector<Vec3>& v) override {
            Get(n, [&](const json& j) {
                v.clear();
                for (const json& e : j) v.push_back(V3(e));
            });
        }
        void FieldRef(const char* n, RefBase& r, const char* typeName) override {
            Get(n, [&](const json& j) { r = RefTo(j, typeName); });
        }
        void FieldRefList(const char* n, RefListAccess list) override {
            Get(n, [&](const json& j) {
                list.resize(j.size());
                for (std::size_t i = 0; i < j.size(); ++i) list.at(i) = RefTo(j[i], list.typeName);
            });
        }

      private:
        template <class F> void Get(const char* n, F&& f) {
            seen.insert(n);
            if (!fields_.contains(n)) return;
            try {
                f(fields_[n]);
            } catch (const std::exception& e) {
                impl_.Error(node_.doc, node_.path, type_ + "." + n + ": " + e.what());
            }
        }
        static Vec3 V3(const json& j) {
            float f[3];
            if (!ReadVec(j, f, 3)) throw std::runtime_error("expected [x, y, z]");
            return Vec3(f[0], f[1], f[2]);
        }
        Obj Ref(const json& j) {
            if (j.is_null()) return Obj();
            std::string why;
            GameObject* o = impl_.Resolve(j.get<std::string>(), self_, node_, why);
            if (!o && !why.empty()) throw std::runtime_error(why);
            return o ? o->handle() : Obj();
        }
        RefBase RefTo(const json& j, const char* typeName) {
            Obj o = Ref(j);
            if (!o) return RefBase();
            for (auto& b : o->behaviours())
                if (std::string(b->typeName()) == typeName) return RefBase(b.get());
            throw std::runtime_error(std::string("no ") + typeName + " on " + o->name());
        }
        Impl& impl_;
        const json& fields_;
        GameObject* self_;
        const Node& node_;
        std::string type_;
    };

    void SetFields(GameObject* o, const json& desc, const Node& n) {
        if (desc.contains("behaviours") && desc["behaviours"].is_object()) {
            const json& bs = desc["behaviours"];
            for (auto it = bs.begin(); it != bs.end(); ++it) {
                Behaviour* target = nullptr;
                for (auto& b : o->behaviours())
                    if (it.key() == b->typeName()) target = b.get();
                if (!target) continue; // reported when it was created
                if (!it.value().is_object()) {
                    Error(n.doc, n.path, it.key() + ": fields must be an object");
                    continue;
                }
                Setter s(*this, it.value(), o, n, it.key());
                target->VisitFields(s);
                for (auto f = it.value().begin(); f != it.value().end(); ++f)
                    if (!s.seen.count(f.key())) Error(n.doc, n.path, "unknown field " + it.key() + "." + f.key());
            }
        }
        if (desc.contains("ui") && desc["ui"].contains("onClick")) {
            auto* e = o->Get<UIElement>();
            const json& c = desc["ui"]["onClick"];
            std::string why;
            GameObject* t = Resolve(c.value("target", ""), o, n, why);
            if (!t) Error(n.doc, n.path, "onClick target: " + (why.empty() ? "missing" : why));
            e->clickTarget = t ? t->handle() : Obj();
            e->clickMethod = c.value("method", "");
            e->clickArg = c.value("arg", "");
            if (!Registry::Get().FindMethod(e->clickMethod))
                Error(n.doc, n.path, "onClick: unknown method \"" + e->clickMethod + "\"");
        }
    }

    // ----- instances and finishing -----

    void Expand(Node nodeCopy) {
        // By value: creating the instance's extra children grows `nodes`.
        const Node& n = nodeCopy;
        const json& desc = *n.desc;
        std::string why;
        GameObject* t = desc["instance"].is_string() ? Resolve(desc["instance"].get<std::string>(), n.obj, n, why)
                                                     : nullptr;
        if (!t || t->inScene()) {
            Error(n.doc, n.path, "instance: " + (why.empty() ? std::string("not a template") : why));
            return;
        }
        Finalize(t);
        std::string keepName = n.obj->name();
        scene.CopyInto(t, n.obj);
        n.obj->setName(desc.contains("name") ? keepName : t->name());
        json overrides = desc;
        overrides.erase("instance");
        overrides.erase("children");
        // Overrides of the copy's root: transform, name, tag, activity, behaviour fields.
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            static const std::set<std::string> ok{"name", "tag", "active", "position", "rotation", "scale",
                                                  "behaviours", "comment"};
            if (!ok.count(it.key())) Error(n.doc, n.path, "an instance may override only transform, name, tag, "
                                                          "active and behaviour fields, not \"" + it.key() + "\"");
        }
        json data = overrides;
        data.erase("behaviours");
        ApplyData(data, n.obj, n.doc, n.path);
        if (desc.contains("children"))
            for (const json& c : desc["children"]) Create(c, n.obj, !n.obj->inScene(), n.doc, n.docRoot, n.path);
    }

    // Expands a template's nested instances (after their own templates), then sets its fields.
    void Finalize(GameObject* root) {
        if (finalized.count(root)) return;
        if (inProgress.count(root)) {
            auto it = nodeOf.find(root);
            Error(it == nodeOf.end() ? 0 : nodes[it->second].doc, "/" + root->name(), "template nests itself");
            return;
        }
        inProgress.insert(root);
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].docRoot == root && nodes[i].instance) {
                nodes[i].instance = false;
                Expand(nodes[i]);
            }
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].docRoot == root) {
                const json& desc = *nodes[i].desc;
                if (desc.contains("instance")) {
                    json b;
                    if (desc.contains("behaviours")) b["behaviours"] = desc["behaviours"];
                    SetFields(nodes[i].obj, b, nodes[i]);
                } else {
                    SetFields(nodes[i].obj, desc, nodes[i]);
                }
            }
        inProgress.erase(root);
        finalized.insert(root);
    }
};

bool ContentLoader::AddDocument(const std::string& text, const std::string& fileName) {
    docs_.emplace_back(text, fileName);
    return true;
}

bool ContentLoader::LoadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(dir) / "templates", ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    // The scene may be split over files in scene/ (loaded in name order: that is creation order).
    std::vector<fs::path> sceneFiles;
    for (auto& e : fs::directory_iterator(fs::path(dir) / "scene", ec))
        if (e.path().extension() == ".json") sceneFiles.push_back(e.path());
    std::sort(sceneFiles.begin(), sceneFiles.end());
    if (sceneFiles.empty()) sceneFiles.push_back(fs::path(dir) / "scene.json");
    files.insert(files.end(), sceneFiles.begin(), sceneFiles.end());
    for (auto& f : files) {
        std::ifstream in(f);
        if (!in) {
            errors_.push_back(ContentError{f.string(), "", "cannot read the file"});
            continue;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        AddDocument(ss.str(), f.filename().string());
    }
    return Finish();
}

bool ContentLoader::Finish() {
    Impl impl{scene_, errors_, {}, {}, {}, {}, {}, {}};
    scene_.BeginLoading();
    for (auto& [text, file] : docs_) {
        impl.files.push_back(file);
        try {
            impl.docs.push_back(json::parse(text));
        } catch (const json::exception& e) {
            errors_.push_back(ContentError{file, "", std::string("not valid JSON: ") + e.what()});
            impl.docs.push_back(json::object());
        }
    }
    // Materials first: meshes name them.
    for (std::size_t d = 0; d < impl.docs.size(); ++d) {
        const json& doc = impl.docs[d];
        if (!doc.is_object()) {
            impl.Error(d, "", "a content file is a JSON object");
            continue;
        }
        if (doc.contains("materials"))
            for (auto it = doc["materials"].begin(); it != doc["materials"].end(); ++it) {
                Material* m = scene_.material(it.key());
                m->shader = it.value().value("shader", "lit");
                if (it.value().contains("colors"))
                    for (auto c = it.value()["colors"].begin(); c != it.value()["colors"].end(); ++c)
                        m->SetColor(c.key(), impl.ColorOf(c.value(), d, "material " + it.key()));
            }
    }
    for (std::size_t d = 0; d < impl.docs.size(); ++d) {
        const json& doc = impl.docs[d];
        if (!doc.is_object()) continue;
        if (doc.contains("templates"))
            for (const json& t : doc["templates"]) impl.Create(t, nullptr, true, d, nullptr, "");
    }
    for (std::size_t d = 0; d < impl.docs.size(); ++d) {
        const json& doc = impl.docs[d];
        if (!doc.is_object()) continue;
        if (doc.contains("objects"))
            for (const json& o : doc["objects"]) impl.Create(o, nullptr, false, d, nullptr, "");
        if (doc.contains("sky")) scene_.sky = impl.MaterialNamed(doc["sky"].get<std::string>(), d, "sky");
    }
    // Templates (each after those it nests), then the scene's own instances and fields.
    std::vector<GameObject*> roots;
    for (auto& n : impl.nodes)
        if (n.docRoot == n.obj) roots.push_back(n.obj);
    for (GameObject* r : roots) impl.Finalize(r);
    const std::size_t sceneNodes = impl.nodes.size();
    for (std::size_t i = 0; i < sceneNodes; ++i)
        if (!impl.nodes[i].docRoot && impl.nodes[i].instance) {
            impl.nodes[i].instance = false;
            impl.Expand(impl.nodes[i]);
        }
    for (std::size_t i = 0; i < impl.nodes.size(); ++i)
        if (!impl.nodes[i].docRoot) {
            const json& desc = *impl.nodes[i].desc;
            if (desc.contains("instance")) {
                json b;
                if (desc.contains("behaviours")) b["behaviours"] = desc["behaviours"];
                impl.SetFields(impl.nodes[i].obj, b, impl.nodes[i]);
            } else {
                impl.SetFields(impl.nodes[i].obj, desc, impl.nodes[i]);
            }
        }
    scene_.EndLoading();
    docs_.clear();
    for (auto& e : errors_) LogWarning("content: " + e.text());
    return errors_.empty();
}

std::string ContentLoader::ErrorText() const {
    std::string s;
    for (auto& e : errors_) s += e.text() + "\n";
    return s;
}

} // namespace fx
