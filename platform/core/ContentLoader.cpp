#include "platform/core/ContentLoader.h"

#include "platform/core/Behaviour.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/ContentReader.h"
#include "platform/core/InputLimits.h"
#include "platform/core/JsonArena.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx {

// The documents are parsed into arenas (one a document): they are dropped whole after the load.
using json = ArenaJson;

namespace {

struct Node {
    GameObject* obj;
    const json* desc;
    std::size_t doc;
    GameObject* docRoot; // the template root for templates; nullptr for scene objects
    std::string path;
    bool instance; // desc is {"instance": ...}: expanded before fields are set
};

bool ToFloat(const json& j, float& out) {
    return ContentReader::ToFloat(j, out);
}
bool ReadVec(const json& j, float* out, int n) {
    return ContentReader::ReadVec(j, out, n);
}
template <class T> const char* Expected(T* v) {
    return ContentExpected(v);
}
template <class T> bool Convert(const json& j, T& out) {
    return ContentConvert(j, out);
}

} // namespace

struct ContentLoader::Impl {
    Scene& scene;
    std::vector<ContentError>& errors;
    std::vector<std::unique_ptr<JsonArena>> arenas; // of docs: declared first, so it outlives them
    std::vector<json> docs; // docs[d] is there once ready(d) has returned
    std::function<void(std::size_t)> ready;
    std::vector<bool> firstPass; // docs the first pass reads (FirstPassNeeds)
    std::vector<std::string> files;
    std::vector<Node> nodes;
    // The nodes of each template root (nullptr: the scene's own), in creation order.
    std::unordered_map<GameObject*, std::vector<std::size_t>> nodesOf;
    std::set<GameObject*> finalized, inProgress;
    std::string contentDir; // pictures are named relative to it
    std::size_t copied = 0;     // objects copied into instances by this load
    bool tooManyCopies = false; // reported once
    std::unordered_map<GameObject*, std::size_t> sizeOf; // objects in a finalized template

    void Error(std::size_t doc, const std::string& path, const std::string& msg) {
        errors.push_back(ContentError{doc < files.size() ? files[doc] : "?", path, msg});
    }

    // What a module's reader sees of the load (ContentReader.h): its errors name the document and
    // the object being read; references resolve only where a node is given (the fields pass).
    class Reader final : public ContentReader {
      public:
        Reader(Impl& impl, std::size_t doc, const std::string& path, const Node* node = nullptr)
            : impl_(impl), doc_(doc), node_(node) {
            SetPath(path);
        }
        Scene& scene() override { return impl_.scene; }
        const std::string& contentDir() const override { return impl_.contentDir; }
        void Error(const std::string& message) override { impl_.Error(doc_, path(), message); }
        GameObject* Resolve(const std::string& ref, GameObject& self, std::string& why) override {
            if (!node_) {
                why = "references are read once every object exists";
                return nullptr;
            }
            return impl_.Resolve(ref, &self, *node_, why);
        }

      private:
        Impl& impl_;
        std::size_t doc_;
        const Node* node_;
    };

    // ----- checked member reads -----
    // Every member is read through these: one of the wrong type is reported with the file, the
    // object and the member (`where` names the component, "mesh."), and the value keeps its
    // default. Nothing in a content file can throw out of the loader.

    /// Reads `obj[key]` into `out` when present and of the right type; false otherwise (reported
    /// when present).
    template <class T>
    bool Read(const json& obj, const char* key, T& out, std::size_t doc, const std::string& path,
              std::string_view where = {}) {
        if (!obj.is_object()) return false;
        auto it = obj.find(key);
        return it != obj.end() && ReadAt(&*it, key, out, doc, path, where);
    }
    /// The same for a member already found (`value` is nullptr when it is absent).
    template <class T>
    bool ReadAt(const json* value, const char* key, T& out, std::size_t doc, const std::string& path,
                std::string_view where = {}) {
        if (!value) return false;
        if (Convert(*value, out)) return true;
        Error(doc, path, std::string(where) + "\"" + key + "\" must be " + Expected(&out));
        return false;
    }
    /// `obj[key]` converted, or `def` when absent or of the wrong type (reported).
    template <class T>
    T Value(const json& obj, const char* key, T def, std::size_t doc, const std::string& path,
            std::string_view where = {}) {
        Read(obj, key, def, doc, path, where);
        return def;
    }
    std::string Value(const json& obj, const char* key, const char* def, std::size_t doc,
                      const std::string& path, std::string_view where = {}) {
        return Value(obj, key, std::string(def), doc, path, where);
    }
    /// The member when it is a JSON object; nullptr when absent or not an object (reported).
    const json* Object(const json& obj, const char* key, std::size_t doc, const std::string& path,
                       std::string_view where = {}) {
        return Typed(obj, key, true, doc, path, where);
    }
    /// The member when it is a JSON array; nullptr when absent or not an array (reported).
    const json* Array(const json& obj, const char* key, std::size_t doc, const std::string& path,
                      std::string_view where = {}) {
        return Typed(obj, key, false, doc, path, where);
    }
    const json* Typed(const json& obj, const char* key, bool object, std::size_t doc, const std::string& path,
                      std::string_view where) {
        if (!obj.is_object()) return nullptr;
        auto it = obj.find(key);
        if (it == obj.end()) return nullptr;
        if (object ? it->is_object() : it->is_array()) return &*it;
        Error(doc, path, std::string(where) + "\"" + key + "\" must be " + (object ? "an object" : "an array"));
        return nullptr;
    }

    // ----- pass 1: objects and their data -----

    GameObject* Create(const json& desc, GameObject* parent, bool templ, std::size_t doc, GameObject* docRoot,
                       const std::string& parentPath) {
        if (!desc.is_object()) {
            Error(doc, parentPath, "an object must be a JSON object");
            return nullptr;
        }
        const bool instance = desc.contains("instance");
        std::string name = instance ? InstanceName(desc) : std::string("object");
        if (auto at = desc.find("name"); at != desc.end() && !Convert(*at, name))
            Error(doc, parentPath + "/" + name, "\"name\" must be " + std::string(Expected(&name)));
        std::string path = parentPath + "/" + name;
        // A second template of a name would never be found: FindTemplate gives the first.
        if (templ && !parent && scene.FindTemplate(name))
            Error(doc, path, "a template named \"" + name + "\" is defined already");
        GameObject* o = templ ? scene.CreateTemplate(name, parent) : scene.CreateObject(name, parent);
        if (templ && !docRoot) docRoot = o;
        nodes.push_back(Node{o, &desc, doc, docRoot, path, instance});
        nodesOf[docRoot].push_back(nodes.size() - 1);
        if (instance) return o; // filled when the instances are expanded
        ApplyData(desc, o, doc, path);
        if (const json* ch = Array(desc, "children", doc, path))
            for (const json& c : *ch)
                Create(c, o, templ, doc, docRoot, path);
        return o;
    }

    static std::string InstanceName(const json& desc) {
        std::string r = desc["instance"].is_string() ? desc["instance"].get<std::string>() : "instance";
        auto colon = r.find(':');
        return colon == std::string::npos ? r : r.substr(colon + 1);
    }

    // Name, tag, activity, transform and engine components (everything but behaviour fields);
    // the behaviours themselves unless `withBehaviours` is false (an instance's copy has them).
    void ApplyData(const json& desc, GameObject* o, std::size_t doc, const std::string& path,
                   bool withBehaviours = true) {
        // The members an object may have, each found in one walk over the object: its own, and a
        // component of each kind a module registered (ComponentTypes), under the kind's name.
        enum Slot {
            kName, kTag, kActive, kPosition, kRotation, kScale, kBehaviours, kChildren, kInstance, kComment,
            kSlots
        };
        static const std::unordered_map<std::string_view, int> kSlotOf{
            {"name", kName},         {"tag", kTag},     {"active", kActive},     {"position", kPosition},
            {"rotation", kRotation}, {"scale", kScale}, {"behaviours", kBehaviours},
            {"children", kChildren}, {"instance", kInstance}, {"comment", kComment}};
        std::array<const json*, kSlots> at{};
        std::array<const json*, kMaxComponentKinds> parts{};
        std::array<ComponentKind, kMaxComponentKinds> named{}; // the kinds given, in member order
        int given = 0;
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            if (auto slot = kSlotOf.find(it.key()); slot != kSlotOf.end()) {
                at[static_cast<std::size_t>(slot->second)] = &it.value();
            } else if (ComponentKind k = ComponentTypes::Named(it.key()); k >= 0) {
                parts[static_cast<std::size_t>(k)] = &it.value();
                named[static_cast<std::size_t>(given++)] = k;
            } else {
                Error(doc, path, "unknown member \"" + it.key() + "\"");
            }
        }
        if (std::string name; ReadAt(at[kName], "name", name, doc, path)) o->setName(name);
        if (std::string tag; ReadAt(at[kTag], "tag", tag, doc, path)) {
            if (!Registry::Get().KnowsTag(tag)) Error(doc, path, "unknown tag \"" + tag + "\"");
            o->setTag(tag);
        }
        if (bool active = true; ReadAt(at[kActive], "active", active, doc, path)) o->SetActive(active);
        float v[4];
        if (const json* p = at[kPosition]) {
            if (ReadVec(*p, v, 3))
                o->setLocalPosition(Vec3(v[0], v[1], v[2]));
            else
                Error(doc, path, "position must be [x, y, z]");
        }
        if (const json* r = at[kRotation]) {
            if (ReadVec(*r, v, 3))
                o->setLocalRotation(Euler(v[0], v[1], v[2]));
            else
                Error(doc, path, "rotation must be Euler angles [x, y, z]");
        }
        if (const json* sc = at[kScale]) {
            if (ToFloat(*sc, v[0]))
                o->setLocalScale(Vec3(v[0]));
            else if (ReadVec(*sc, v, 3))
                o->setLocalScale(Vec3(v[0], v[1], v[2]));
            else
                Error(doc, path, "scale must be a number or [x, y, z]");
        }
        // Each component is an object; one of another type is reported and not added. The
        // messages come in the object's member order (name order).
        for (int g = 0; g < given; ++g) {
            const ComponentKind k = named[static_cast<std::size_t>(g)];
            const ComponentType& type = ComponentTypes::Of(k);
            const json*& c = parts[static_cast<std::size_t>(k)];
            if (!c->is_object()) {
                Error(doc, path, "\"" + type.name + "\" must be an object");
                c = nullptr;
                continue;
            }
            for (auto it = c->begin(); it != c->end(); ++it)
                if (std::find(type.members.begin(), type.members.end(), it.key()) == type.members.end())
                    Error(doc, path, "unknown member \"" + it.key() + "\" of " + type.name);
        }
        // The components are added in the order of their kinds (the rigid body before the collider).
        Reader reader(*this, doc, path);
        for (int k = 0; k < ComponentTypes::count(); ++k)
            if (const json* c = parts[static_cast<std::size_t>(k)])
                ComponentTypes::Of(k).read(reader, *c, *o);
        if (withBehaviours && at[kBehaviours]) {
            const json& bs = *at[kBehaviours];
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
        Reader reader(*this, doc, path);
        return reader.ColorOf(j);
    }

    Material* MaterialNamed(const std::string& name, std::size_t doc, const std::string& path) {
        Material* m = LookUpMaterial(scene, name);
        if (!m) Error(doc, path, "unknown material \"" + name + "\"");
        return m;
    }

    // ----- references -----

    GameObject* Resolve(const std::string& ref, GameObject* self, const Node& n, std::string& why) {
        if (ref.empty() || ref == "null") return nullptr;
        if (ref.rfind("template:", 0) == 0) {
            GameObject* t = scene.FindTemplate(ref.substr(9));
            if (!t) why = "no template \"" + ref.substr(9) + "\"";
            return t;
        }
        // A trial of a later scene sees only its own objects, as its real load will.
        const std::uint64_t firstId = scene.trialFirstId();
        if (ref[0] == '@') {
            for (GameObject* o : scene.AllObjects())
                if (o->id() >= firstId && o->name() == ref.substr(1)) return o;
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
                    if (!o->parent() && o->id() >= firstId && o->name() == first) {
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
                // "#N": child N; anything else after '#' (or a number past any child) finds nothing.
                int index = -1;
                const char* first = part.c_str() + 1;
                const char* last = part.c_str() + part.size();
                auto [end, ec] = std::from_chars(first, last, index);
                cur = ec == std::errc() && end == last ? cur->child(index) : nullptr;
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
        std::vector<std::string_view> seen; // the fields the behaviour has (a few dozen at most)

        void Field(const char* n, bool& v) override {
            Get(n, [&](const json& j) { Checked(j, v); });
        }
        void Field(const char* n, int& v) override {
            Get(n, [&](const json& j) { Checked(j, v); });
        }
        void Field(const char* n, float& v) override {
            Get(n, [&](const json& j) { Checked(j, v); });
        }
        void Field(const char* n, std::string& v) override {
            Get(n, [&](const json& j) { Checked(j, v); });
        }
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
                std::string name;
                Checked(j, name);
                if (!ParseEase(name, v)) throw std::runtime_error("unknown ease");
            });
        }
        void Field(const char* n, Obj& v) override {
            Get(n, [&](const json& j) { v = Ref(j); });
        }
        void Field(const char* n, Material*& v) override {
            Get(n, [&](const json& j) {
                std::string name;
                Checked(j, name);
                v = impl_.MaterialNamed(name, node_.doc, node_.path);
            });
        }
        void Field(const char* n, std::vector<Obj>& v) override {
            Get(n, [&](const json& j) {
                List(j);
                v.clear();
                for (const json& e : j)
                    v.push_back(Ref(e));
            });
        }
        void Field(const char* n, Vec3List& v) override {
            Get(n, [&](const json& j) {
                List(j);
                v.clear();
                for (const json& e : j)
                    v.push_back(V3(e));
            });
        }
        void FieldRef(const char* n, RefBase& r, const char* typeName) override {
            Get(n, [&](const json& j) { r = RefTo(j, typeName); });
        }
        void FieldRefList(const char* n, RefListAccess list) override {
            Get(n, [&](const json& j) {
                List(j);
                list.resize(j.size());
                for (std::size_t i = 0; i < j.size(); ++i)
                    list.at(i) = RefTo(j[i], list.typeName);
            });
        }

      private:
        template <class F> void Get(const char* n, F&& f) {
            seen.emplace_back(n);
            if (!fields_.contains(n)) return;
            try {
                f(fields_[n]);
            } catch (const std::exception& e) {
                impl_.Error(node_.doc, node_.path, type_ + "." + n + ": " + e.what());
            }
        }
        // A field of the wrong type is a content error (with the file, object and field), not a throw
        // out of the loader: these throw only into Get, which reports.
        template <class T> static void Checked(const json& j, T& v) {
            if (!Convert(j, v)) throw std::runtime_error(std::string("must be ") + Expected(&v));
        }
        static void List(const json& j) {
            if (!j.is_array()) throw std::runtime_error("must be an array");
        }
        static Vec3 V3(const json& j) {
            float f[3];
            if (!ReadVec(j, f, 3)) throw std::runtime_error("expected [x, y, z]");
            return Vec3(f[0], f[1], f[2]);
        }
        Obj Ref(const json& j) {
            if (j.is_null()) return Obj();
            if (!j.is_string()) throw std::runtime_error("a reference is a text or null");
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

    // The behaviour fields of `desc` and its button's click binding (not for an instance: its copy
    // has the template's binding, and it may override only behaviour fields).
    void SetFields(GameObject* o, const json& desc, const Node& n, bool instance = false) {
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
                    if (std::find(s.seen.begin(), s.seen.end(), std::string_view(f.key())) == s.seen.end())
                        Error(n.doc, n.path, "unknown field " + it.key() + "." + f.key());
            }
        }
        if (instance) return;
        // What the components name of other objects (a button's onClick), now that they exist.
        for (int k = 0; k < ComponentTypes::count(); ++k) {
            const ComponentType& type = ComponentTypes::Of(k);
            if (!type.link || type.name.empty()) continue;
            auto c = desc.find(type.name);
            if (c == desc.end() || !c->is_object()) continue;
            Reader reader(*this, n.doc, n.path, &n);
            type.link(reader, *c, *o);
        }
    }

    // ----- instances and finishing -----

    void Expand(Node nodeCopy) {
        // By value: creating the instance's extra children grows `nodes`.
        const Node& n = nodeCopy;
        const json& desc = *n.desc;
        std::string why;
        GameObject* t = desc["instance"].is_string()
                            ? Resolve(desc["instance"].get<std::string>(), n.obj, n, why)
                            : nullptr;
        if (!t || t->inScene()) {
            Error(n.doc, n.path, "instance: " + (why.empty() ? std::string("not a template") : why));
            return;
        }
        // A copy of a template inside itself would copy the copy, without end.
        for (GameObject* a = n.obj; a; a = a->parent())
            if (a == t) {
                Error(n.doc, n.path, "instance: the template \"" + t->name() + "\" nests itself");
                return;
            }
        if (!Finalize(t, &n)) return;    // reported by Finalize
        if (inProgress.count(t)) return; // reported by Finalize: t is still being finalised
        // Templates that each hold two copies of the one before, twenty deep, would make a million
        // objects: a load copies at most kMaxCopiedObjects.
        const std::size_t size = SubtreeSize(t);
        if (copied + size > ContentLoader::kMaxCopiedObjects) {
            if (!tooManyCopies)
                Error(n.doc, n.path,
                      "instance: copying \"" + t->name() + "\" (" + std::to_string(size) +
                          " objects) makes more than " + std::to_string(ContentLoader::kMaxCopiedObjects) +
                          " copied objects in this load: templates instance one another too often");
            tooManyCopies = true;
            return;
        }
        copied += size;
        std::string keepName = n.obj->name();
        scene.CopyInto(t, n.obj);
        n.obj->setName(desc.contains("name") ? keepName : t->name());
        // Overrides of the copy's root: transform, name, tag, activity, behaviour fields.
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            static const std::set<std::string> ok{"name",     "tag",   "active",     "position", "rotation",
                                                  "scale",    "behaviours", "comment", "instance", "children"};
            if (!ok.count(it.key()))
                Error(n.doc, n.path,
                      "an instance may override only transform, name, tag, "
                      "active and behaviour fields, not \"" +
                          it.key() + "\"");
        }
        ApplyData(desc, n.obj, n.doc, n.path, false);
        if (const json* ch = Array(desc, "children", n.doc, n.path))
            for (const json& c : *ch)
                Create(c, n.obj, !n.obj->inScene(), n.doc, n.docRoot, n.path);
    }

    // Objects in the template's tree (walked without recursion: a tree may be deep).
    std::size_t SubtreeSize(GameObject* root) {
        if (auto it = sizeOf.find(root); it != sizeOf.end()) return it->second;
        std::size_t n = 0;
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            ++n;
            for (GameObject* c : o->children()) stack.push_back(c);
        }
        if (finalized.count(root)) sizeOf[root] = n; // it does not change any more
        return n;
    }

    // Expands a template's nested instances (after their own templates), then sets its fields.
    // False when it cannot be finalized here: it instances templates more than kMaxInstanceDepth
    // deep (reported at `from`, the instance that asked).
    bool Finalize(GameObject* root, const Node* from = nullptr) {
        if (finalized.count(root)) return true;
        if (inProgress.count(root)) {
            auto it = std::find_if(nodes.begin(), nodes.end(), [root](const Node& n) { return n.obj == root; });
            Error(it == nodes.end() ? 0 : it->doc, "/" + root->name(), "template nests itself");
            return true;
        }
        if (inProgress.size() >= static_cast<std::size_t>(ContentLoader::kMaxInstanceDepth)) {
            Error(from ? from->doc : 0, from ? from->path : "/" + root->name(),
                  "instance: templates instance one another more than " +
                      std::to_string(ContentLoader::kMaxInstanceDepth) + " deep (at \"" + root->name() + "\")");
            return false;
        }
        inProgress.insert(root);
        ExpandAndSet(root);
        inProgress.erase(root);
        finalized.insert(root);
        return true;
    }

    // Expands the instances among the nodes of `root` (nullptr: the scene's own), in a template
    // those that the expansion adds too, then sets the fields of every one of its nodes.
    void ExpandAndSet(GameObject* root) {
        // By index: expanding adds nodes, to this list too.
        const std::size_t before = nodesOf[root].size();
        for (std::size_t k = 0; k < (root ? nodesOf[root].size() : before); ++k) {
            Node& n = nodes[nodesOf[root][k]];
            if (!n.instance) continue;
            n.instance = false;
            Expand(n);
        }
        for (std::size_t k = 0; k < nodesOf[root].size(); ++k) {
            const Node& n = nodes[nodesOf[root][k]];
            SetFields(n.obj, *n.desc, n, n.desc->contains("instance"));
        }
    }
};

bool ContentLoader::AddDocument(std::string text, const std::string& fileName) {
    docs_.emplace_back(std::move(text), fileName);
    return true;
}

std::vector<std::string> ContentLoader::SceneFiles(const std::string& dir, int sceneIndex) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto jsonIn = [&ec](const fs::path& folder) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(folder, ec))
            if (e.is_regular_file(ec) && e.path().extension() == ".json") out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    // A scene may be split over files (loaded in name order: that is creation order).
    const fs::path scenes = fs::path(dir) / "scene";
    if (fs::is_directory(scenes / std::to_string(sceneIndex), ec)) return jsonIn(scenes / std::to_string(sceneIndex));
    std::vector<std::string> flat = jsonIn(scenes);
    if (!flat.empty()) return flat;
    if (fs::is_regular_file(fs::path(dir) / "scene.json", ec)) return {(fs::path(dir) / "scene.json").string()};
    return {};
}

namespace {

// Less text than this is parsed and freed on the calling thread: a thread would cost more than it
// saves (a single document, a test's content).
constexpr std::size_t kThreadBytes = 64 * 1024;

// The whole file; false with `why` when it cannot be read. Plain system calls: a stream costs more
// than the reading for a content file (and its first use sets up the locale). Only a regular file
// within kMaxFileBytes is read: a pipe named like a content file would hang the start, a device
// fill the memory.
bool ReadText(const std::string& path, std::string& out, std::string* why = nullptr) {
    std::string reason;
    const bool ok = ReadRegularFile(path, ContentLoader::kMaxFileBytes, out, reason);
    if (!ok && why) *why = reason;
    return ok;
}

bool ReadFiles(ContentLoader& loader, const std::vector<std::string>& files, std::vector<ContentError>& errors) {
    std::string text, why;
    for (auto& f : files) {
        if (!ReadText(f, text, &why)) {
            errors.push_back(ContentError{f, "", "cannot read the file: " + why});
            continue;
        }
        loader.AddDocument(std::move(text), std::filesystem::path(f).filename().string());
    }
    return errors.empty();
}

// What CheckScene needs of a file: whether it is a JSON object, and each "template:NAME" in it
// with the path of the object that names it (objects with a "name" add it), in document order.
struct TemplateRefs {
    bool object = false;
    std::vector<std::pair<std::string, std::string>> refs; // path, template name
};

TemplateRefs FindTemplateRefs(const std::string& text) {
    TemplateRefs out;
    // The walk below recurses once per level, as the parser does: a deeper text is no content.
    if (JsonNestingDepth(text, ContentLoader::kMaxDepth) > ContentLoader::kMaxDepth) return out;
    JsonArena arena(text.size() * 4);
    ArenaScope inArena(&arena);
    const json doc = json::parse(text, nullptr, false);
    out.object = !doc.is_discarded() && doc.is_object();
    if (!out.object) return out;
    std::function<void(const json&, const std::string&)> walk = [&](const json& j, const std::string& path) {
        if (j.is_string()) {
            const std::string& v = j.get_ref<const std::string&>();
            if (v.rfind("template:", 0) == 0) out.refs.emplace_back(path, v.substr(9));
        } else if (j.is_object()) {
            const std::string here =
                j.contains("name") && j["name"].is_string() ? path + "/" + j["name"].get<std::string>() : path;
            for (const auto& [k, v] : j.items()) walk(v, here);
        } else if (j.is_array()) {
            for (const json& v : j) walk(v, path);
        }
    };
    walk(doc, "");
    return out;
}

// One text to parse: a content document (a parse error is kept with the parser's message) or a
// file that is only checked (only its template references are kept).
struct ParseJob {
    const std::string* text;
    bool check;
    std::unique_ptr<JsonArena> arena; // doc's nodes
    json doc; // of a content document
    std::string error; // the parser's message, for a document that is not valid JSON
    std::exception_ptr failure; // anything else (out of memory), rethrown on the calling thread
    TemplateRefs refs;          // of a checked file
    bool refused = false;       // error is why the text was not parsed at all (past a limit)
};

void Parse(ParseJob& job) {
    try {
        if (job.check) {
            job.refs = FindTemplateRefs(*job.text);
        } else {
            // A document's nodes take about four times its text.
            job.arena = std::make_unique<JsonArena>(job.text->size() * 4);
            ArenaScope inArena(job.arena.get());
            // The loader walks objects and their children by recursion: a text nested deeper than
            // content ever is (children 20000 deep) is refused before it is parsed.
            if (JsonNestingDepth(*job.text, ContentLoader::kMaxDepth) > ContentLoader::kMaxDepth) {
                job.error = "nested more than " + std::to_string(ContentLoader::kMaxDepth) + " deep";
                job.refused = true;
                return;
            }
            try {
                job.doc = json::parse(*job.text);
            } catch (const json::exception& e) {
                job.error = e.what();
            }
        }
    } catch (...) {
        job.failure = std::current_exception();
    }
}

// Whether the build's first pass (the materials, and the check that each file is a JSON object)
// needs this document: one that starts with '{' and never names "materials" holds nothing for it
// (parsed, it is an object without materials; broken, it is replaced by an empty object). A key
// may be written with escapes (a backslash and u), so a text with any is read too.
bool FirstPassNeeds(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{' || text.find("\\u") != std::string::npos)
        return true;
    for (const ContentSection& section : ContentSections())
        if (section.beforeObjects && text.find("\"" + section.name + "\"") != std::string::npos) return true;
    return false;
}

// Parses the documents beside the build that reads them. Parsing is most of the content's load,
// and the files are independent: where there are threads and it is worth them, a few helpers take
// the jobs in `order` (what the build needs first at its head), and the build waits for each
// document only when it comes to it. Wait(i) returns once job i is parsed; it parses the job
// itself when no helper has taken it yet, so without helpers every job is parsed there, in turn.
class Parser {
  public:
    Parser(std::vector<ParseJob>& jobs, std::vector<std::size_t> order)
        : jobs_(jobs), order_(std::move(order)), at_(jobs.size()), done_(new std::atomic<bool>[jobs.size()]) {
        std::size_t bytes = 0;
        for (std::size_t k = 0; k < order_.size(); ++k) {
            at_[order_[k]] = k;
            done_[order_[k]].store(false);
            bytes += jobs_[order_[k]].text->size();
        }
        const unsigned cores = kHaveThreads ? std::thread::hardware_concurrency() : 1;
        const std::size_t workers = std::min<std::size_t>({cores, 4, jobs_.size()});
        if (workers < 2 || bytes < kThreadBytes) return;
        for (std::size_t i = 1; i < workers; ++i) {
            try {
                helpers_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break; // no more threads: Wait parses what no helper takes
            }
        }
    }
    ~Parser() {
        for (std::thread& t : helpers_) t.join();
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void Wait(std::size_t i) {
        while (!done_[i].load(std::memory_order_acquire)) {
            std::size_t k = next_.load();
            if (k <= at_[i]) {
                // Not taken yet (it, or one the build needs before it): parsed here.
                if (next_.compare_exchange_weak(k, k + 1)) Run(k);
                continue;
            }
            done_[i].wait(false, std::memory_order_acquire);
        }
    }
    /// Every job parsed, the helpers gone; then a failure of the parser itself (out of memory) is
    /// rethrown here.
    void Finish() {
        for (std::size_t i = 0; i < jobs_.size(); ++i) Wait(i);
        for (std::thread& t : helpers_) t.join();
        helpers_.clear();
        for (ParseJob& j : jobs_)
            if (j.failure) std::rethrow_exception(std::exchange(j.failure, nullptr));
    }

  private:
    void Run(std::size_t k) {
        const std::size_t i = order_[k];
        Parse(jobs_[i]);
        done_[i].store(true, std::memory_order_release);
        done_[i].notify_all();
    }
    void Work() {
        for (std::size_t k; (k = next_.fetch_add(1)) < order_.size();) Run(k);
    }
    std::vector<ParseJob>& jobs_;
    std::vector<std::size_t> order_; // job indexes in the order they are taken
    std::vector<std::size_t> at_;    // job index -> place in order_
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::atomic<std::size_t> next_{0}; // the next place in order_ to take
    std::vector<std::thread> helpers_;
};

} // namespace

// The files of the scenes that CheckScene will check, read by WillCheck and, where there are
// threads, parsed beside the load (nothing of the load needs them) down to their references.
struct ContentLoader::Prefetch {
    std::vector<ParseJob> jobs;
    std::map<std::string, std::size_t> jobOf;                                   // path -> job
    std::map<std::pair<std::string, int>, std::vector<std::string>> sceneFiles; // (dir, scene) -> files
    std::vector<std::unique_ptr<std::string>> texts;
    std::thread parsing;
    bool parsed = false;

    void Wait() {
        if (parsing.joinable()) parsing.join();
        if (!parsed) {
            for (ParseJob& j : jobs) Parse(j);
            parsed = true;
        }
        for (ParseJob& j : jobs)
            if (j.failure) std::rethrow_exception(std::exchange(j.failure, nullptr));
    }
    ~Prefetch() {
        if (parsing.joinable()) parsing.join();
    }
};

ContentLoader::ContentLoader(Scene& scene) : scene_(scene) {}
ContentLoader::~ContentLoader() {
    if (freeing_.joinable()) freeing_.join();
}

void ContentLoader::WillCheck(const std::string& dir, const std::vector<int>& sceneIndexes) {
    if (prefetch_) prefetch_->Wait();
    prefetch_ = std::make_unique<Prefetch>();
    Prefetch& p = *prefetch_;
    for (int index : sceneIndexes) {
        std::vector<std::string>& files = p.sceneFiles[{dir, index}];
        files = SceneFiles(dir, index);
        for (const std::string& f : files) {
            auto text = std::make_unique<std::string>();
            ReadText(f, *text); // one that cannot be read checks as "not a JSON object"
            p.jobOf[f] = p.jobs.size();
            p.jobs.push_back(ParseJob{text.get(), true, {}, {}, {}, {}, {}});
            p.texts.push_back(std::move(text));
        }
    }
    if (kHaveThreads && !p.jobs.empty()) {
        try {
            p.parsing = std::thread([&p] {
                for (ParseJob& j : p.jobs) Parse(j);
            });
            p.parsed = true; // by that thread, once joined
        } catch (const std::system_error&) {
            // No thread: CheckScene parses them.
        }
    }
}

bool ContentLoader::LoadDirectory(const std::string& dir, int sceneIndex) {
    namespace fs = std::filesystem;
    contentDir_ = dir;
    std::vector<std::string> files;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(dir) / "templates", ec))
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> sceneFiles = SceneFiles(dir, sceneIndex);
    if (sceneFiles.empty())
        errors_.push_back(ContentError{(fs::path(dir) / "scene").string(), "",
                                       "no files for scene " + std::to_string(sceneIndex)});
    files.insert(files.end(), sceneFiles.begin(), sceneFiles.end());
    ReadFiles(*this, files, errors_);
    return Finish();
}

std::vector<int> ContentLoader::SceneIndexes(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<int> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(dir) / "scene", ec)) {
        const std::string n = e.path().filename().string();
        if (e.is_directory(ec) && !n.empty() && n.size() < 6 &&
            std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
            out.push_back(std::stoi(n));
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool ContentLoader::CheckScene(const std::string& dir, int sceneIndex) {
    const std::size_t before = errors_.size();
    std::vector<std::string> files;
    bool listed = false; // by WillCheck
    if (prefetch_)
        if (auto at = prefetch_->sceneFiles.find({dir, sceneIndex}); at != prefetch_->sceneFiles.end()) {
            files = std::move(at->second);
            prefetch_->sceneFiles.erase(at);
            listed = true;
        }
    if (!listed) files = SceneFiles(dir, sceneIndex);
    for (const std::string& f : files) {
        TemplateRefs found;
        bool read = false; // by WillCheck
        if (prefetch_)
            if (auto at = prefetch_->jobOf.find(f); at != prefetch_->jobOf.end()) {
                prefetch_->Wait();
                found = std::move(prefetch_->jobs[at->second].refs);
                prefetch_->jobOf.erase(at);
                read = true;
            }
        if (!read) {
            std::string text;
            ReadText(f, text);
            found = FindTemplateRefs(text);
        }
        const std::string file = std::filesystem::path(f).filename().string();
        if (!found.object) {
            errors_.push_back(ContentError{file, "", "not a JSON object"});
            continue;
        }
        for (const auto& [path, name] : found.refs)
            if (!scene_.FindTemplate(name))
                errors_.push_back(ContentError{file, path, "no template \"" + name + "\""});
    }
    for (std::size_t i = before; i < errors_.size(); ++i) LogWarning("content: " + errors_[i].text());
    return errors_.size() == before;
}

bool ContentLoader::TryScene(const std::string& dir, int sceneIndex, const std::vector<SceneRequirement>& required) {
    const std::size_t before = errors_.size();
    scene_.BeginTrial();
    trial_ = true;
    LoadScene(dir, sceneIndex);
    trial_ = false;
    CheckRequired(dir, sceneIndex, required);
    scene_.EndTrial();
    return errors_.size() == before;
}

bool ContentLoader::CheckRequired(const std::string& dir, int sceneIndex,
                                  const std::vector<SceneRequirement>& required) {
    // In a trial only its own objects count.
    const std::uint64_t firstId = scene_.trialFirstId();
    const std::size_t before = errors_.size();
    for (const SceneRequirement& r : required) {
        if (r.scene != sceneIndex) continue;
        bool found = false;
        for (GameObject* o : scene_.AllObjects())
            if (o->id() >= firstId && (r.name.empty() || o->name() == r.name))
                for (auto& b : o->behaviours())
                    if (r.behaviour == b->typeName()) found = true;
        if (found) continue;
        const std::string what = r.name.empty() ? "an object" : "an object \"" + r.name + "\"";
        errors_.push_back(ContentError{(std::filesystem::path(dir) / "scene" / std::to_string(sceneIndex)).string(),
                                       "/" + r.name,
                                       "the game needs " + what + " with a " + r.behaviour + " behaviour in this scene"});
    }
    for (std::size_t i = before; i < errors_.size(); ++i) LogWarning("content: " + errors_[i].text());
    return errors_.size() == before;
}

bool ContentLoader::LoadScene(const std::string& dir, int sceneIndex) {
    contentDir_ = dir;
    std::vector<std::string> files = SceneFiles(dir, sceneIndex);
    if (files.empty())
        errors_.push_back(ContentError{dir + "/scene", "", "no files for scene " + std::to_string(sceneIndex)});
    ReadFiles(*this, files, errors_);
    return Finish();
}

bool ContentLoader::Finish() {
    if (freeing_.joinable()) freeing_.join();
    // The build's errors come after those of the parser (every document's, in file order), as
    // when every document was parsed before the build began.
    std::vector<ContentError> built;
    Impl impl{scene_, built, {}, {}, {}, {}, {}, {}, {}, {}, {}, contentDir_};
    scene_.BeginLoading();
    std::vector<ParseJob> jobs;
    jobs.reserve(docs_.size());
    std::size_t textBytes = 0;
    std::vector<std::size_t> order, rest; // the documents of the first pass first, largest first
    for (std::size_t i = 0; i < docs_.size(); ++i) {
        jobs.push_back(ParseJob{&docs_[i].first, false, {}, {}, {}, {}, {}});
        textBytes += docs_[i].first.size();
        impl.files.push_back(docs_[i].second);
        impl.firstPass.push_back(FirstPassNeeds(docs_[i].first));
        (impl.firstPass.back() ? order : rest).push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return docs_[a].first.size() > docs_[b].first.size(); });
    order.insert(order.end(), rest.begin(), rest.end());
    impl.docs.resize(docs_.size());
    std::vector<bool> moved(docs_.size(), false);
    Parser parser(jobs, std::move(order));
    impl.ready = [&](std::size_t d) {
        if (moved[d]) return;
        parser.Wait(d);
        moved[d] = true;
        if (jobs[d].arena) impl.arenas.push_back(std::move(jobs[d].arena));
        impl.docs[d] = jobs[d].error.empty() ? std::move(jobs[d].doc) : json::object();
    };
    // Every read is checked (Impl::Read and friends), so nothing below should throw; if something
    // still does, the content is refused with a message instead of ending the program.
    try {
        Build(impl);
    } catch (const std::exception& e) {
        built.push_back(ContentError{impl.files.empty() ? "?" : impl.files.back(), "",
                                     std::string(kInternalError) + e.what()});
    }
    parser.Finish();
    for (std::size_t i = 0; i < docs_.size(); ++i) {
        impl.ready(i); // a build that stopped early left some
        if (!jobs[i].error.empty())
            errors_.push_back(ContentError{docs_[i].second, "",
                                           (jobs[i].refused ? "refused: " : "not valid JSON: ") + jobs[i].error});
    }
    errors_.insert(errors_.end(), std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
    if (!trial_) scene_.EndLoading(); // a trial's objects are never awoken (Scene::EndTrial takes them)
    docs_.clear();
    // The parsed documents are not needed again; dropping them (their nodes are walked once,
    // their arenas go whole) is left to a thread where there are threads and it is worth one.
    if (kHaveThreads && textBytes >= kThreadBytes) {
        struct Parsed {
            std::vector<std::unique_ptr<JsonArena>> arenas; // after the documents
            std::vector<json> docs;
        };
        auto parsed = std::make_unique<Parsed>(Parsed{std::move(impl.arenas), std::move(impl.docs)});
        try {
            freeing_ = std::thread([p = std::move(parsed)]() mutable { p.reset(); });
        } catch (const std::system_error&) {
            // No thread: they are freed here.
        }
    }
    for (auto& e : errors_)
        LogWarning("content: " + e.text());
    return errors_.empty();
}

void ContentLoader::Build(Impl& impl) {
    // The modules' sections that objects name (the materials) first.
    auto sections = [&impl](std::size_t d, bool beforeObjects) {
        const json& doc = impl.docs[d];
        for (const ContentSection& section : ContentSections()) {
            if (section.beforeObjects != beforeObjects) continue;
            auto it = doc.find(section.name);
            if (it == doc.end()) continue;
            Impl::Reader reader(impl, d, "");
            section.read(reader, *it);
        }
    };
    for (std::size_t d = 0; d < impl.docs.size(); ++d) {
        if (!impl.firstPass[d]) continue;
        impl.ready(d);
        if (!impl.docs[d].is_object()) {
            impl.Error(d, "", "a content file is a JSON object");
            continue;
        }
        sections(d, true);
    }
    for (std::size_t d = 0; d < impl.docs.size(); ++d) {
        impl.ready(d);
        const json& doc = impl.docs[d];
        if (!doc.is_object()) continue;
        if (const json* templates = impl.Array(doc, "templates", d, ""))
            for (const json& t : *templates)
                impl.Create(t, nullptr, true, d, nullptr, "");
    }
    for (std::size_t d = 0; d < impl.docs.size(); ++d) {
        const json& doc = impl.docs[d];
        if (!doc.is_object()) continue;
        if (const json* objects = impl.Array(doc, "objects", d, ""))
            for (const json& o : *objects)
                impl.Create(o, nullptr, false, d, nullptr, "");
        sections(d, false);
    }
    // Templates (each after those it nests), then the scene's own instances and fields.
    std::vector<GameObject*> roots;
    for (auto& n : impl.nodes)
        if (n.docRoot == n.obj) roots.push_back(n.obj);
    for (GameObject* r : roots)
        impl.Finalize(r);
    impl.ExpandAndSet(nullptr);
}

std::string ContentLoader::ErrorText() const {
    std::string s;
    for (auto& e : errors_)
        s += e.text() + "\n";
    return s;
}

} // namespace fx
