/*
 * Turns a live scene into one JSON string by filling a single object part by part, each part under
 * its own top-level key. Fields hands a fresh Writer to a behaviour's VisitFields, and the Writer
 * stores each declared value under the field's name. It writes references as object names and does
 * not follow them, so objects that point at each other cause no recursion. DumpState's parts share
 * one object, so a later part replaces an earlier one with the same key.
 */
#include "platform/host/StateDump.h"

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/model/Material.h"
#include "platform/services/LocalAds.h"
#include "platform/services/Platform.h"
#include "platform/storage/PrefsStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

namespace fx {

using json = nlohmann::json;

namespace {

// Floats rounded to 6 significant digits keep dumps readable and stable across tiny differences.
double R(double v) {
    return DumpNumber(v);
}
json V(Vec3 v) { return json::array({R(v.x), R(v.y), R(v.z)}); }
json V2(Vec2 v) { return json::array({R(v.x), R(v.y)}); }
json C(Color c) { return json::array({c.r, c.g, c.b, c.a}); }
// A missing object becomes JSON null, which keeps it distinct from an object whose name is empty.
json Name(GameObject* o) { return o ? json(o->name()) : json(nullptr); }

class Writer : public FieldVisitor {
  public:
    // Starts as an object so that a behaviour without fields is written as {} and not as null.
    json out = json::object();
    void Field(const char* n, bool& v) override { out[n] = v; }
    void Field(const char* n, int& v) override { out[n] = v; }
    void Field(const char* n, float& v) override { out[n] = R(v); }
    void Field(const char* n, std::string& v) override { out[n] = v; }
    void Field(const char* n, Vec2& v) override { out[n] = V2(v); }
    void Field(const char* n, Vec3& v) override { out[n] = V(v); }
    void Field(const char* n, Color& v) override { out[n] = C(v); }
    void Field(const char* n, Ease& v) override { out[n] = EaseName(v); }
    void Field(const char* n, Obj& v) override { out[n] = Name(v.get()); }
    void Field(const char* n, Material*& v) override { out[n] = v ? json(v->name()) : json(nullptr); }
    void Field(const char* n, std::vector<Obj>& v) override {
        json a = json::array();
        // Empty entries stay in the array as null, so positions match the game's list.
        for (auto& o : v) a.push_back(Name(o.get()));
        out[n] = a;
    }
    void Field(const char* n, Vec3List& v) override {
        json a = json::array();
        for (auto& p : v) a.push_back(V(p));
        out[n] = a;
    }
    void FieldRef(const char* n, RefBase& r, const char*) override {
        Behaviour* b = r.getBase();
        out[n] = b ? Name(b->gameObject()) : json(nullptr);
    }
    void FieldRefList(const char* n, RefListAccess list) override {
        json a = json::array();
        for (std::size_t i = 0; i < list.size(); ++i) {
            Behaviour* b = list.at(i).getBase();
            a.push_back(b ? Name(b->gameObject()) : json(nullptr));
        }
        out[n] = a;
    }
};

json Fields(Behaviour& b) {
    Writer w;
    b.VisitFields(w);
    return w.out;
}

json AnimatorJson(const Animator& a) {
    return DumpAnimator(a);
}

// Whether the object is written in a module's own section (a UI element, in "ui").
bool DumpedApart(const GameObject& o) {
    for (int k = 0; k < ComponentTypes::count(); ++k)
        if (ComponentTypes::Of(k).dumpedApart && o.component(k)) return true;
    return false;
}

json ObjectJson(GameObject* o) {
    json j = json::object();
    j["name"] = o->name();
    j["tag"] = o->tag();
    j["position"] = V(o->position());
    j["rotation"] = V(o->eulerAngles());
    j["scale"] = V(o->localScale());
    j["active"] = o->activeInHierarchy();
    // Keyed by type name: of two behaviours of one type on the same object, the later one is kept.
    for (auto& b : o->behaviours()) j[b->typeName()] = Fields(*b);
    // Each component whose module writes one, under its kind's name ("animator").
    for (int k = 0; k < ComponentTypes::count(); ++k)
        if (const Component* c = o->component(k); c && ComponentTypes::Of(k).dump)
            j[ComponentTypes::Of(k).name] = ComponentTypes::Of(k).dump(*c);
    return j;
}

} // namespace

std::string DumpState(Scene& scene) {
    json d = json::object();
    d["frame"] = scene.frameCount();
    d["time"] = R(scene.time());
    d["timeScale"] = R(scene.timeScale);
    d["scene"] = scene.sceneIndex();
    d["listenerVolume"] = R(scene.listenerVolume);

    // The behaviours and animators the game registered for the dump (Registry::RegisterDumpSection).
    const Registry& registry = Registry::Get();
    for (const DumpSection& sec : registry.dumpSections()) {
        // Writes straight into the top level of the dump. An object without the section's
        // behaviour adds nothing, so the key is missing when nothing matches.
        auto show = [&](GameObject* o) {
            for (auto& b : o->behaviours())
                if (sec.behaviour == b->typeName()) {
                    json fields = Fields(*b);
                    // A declared field called position or rotation is replaced in `f` by the
                    // object's own value; `fields` keeps the declared one, which is written out
                    // only when withScale is set.
                    json f = fields;
                    f["position"] = V(o->position());
                    f["rotation"] = V(o->eulerAngles());
                    if (sec.withScale) {
                        f["scale"] = V(o->localScale());
                        f["fields"] = fields;
                    }
                    // One slot per behaviour type: when several objects match, the last one
                    // visited stays.
                    d[sec.behaviour] = f;
                }
        };
        if (sec.object.empty()) {
            for (GameObject* o : scene.AllObjects()) show(o);
            continue;
        }
        for (GameObject* o : scene.AllObjects())
            if (o->name() == sec.object) {
                show(o);
                // Only the first object of that name is tried, even when it lacks the behaviour.
                break;
            }
    }
    // Keyed by object name, so among matching objects that share a name the last one wins. An
    // empty name or tag in a registered entry matches nothing, not everything.
    json anims = json::object();
    if (!registry.dumpAnimators().empty())
        for (GameObject* o : scene.AllObjects())
            if (auto* a = o->Get<Animator>())
                for (const DumpAnimators& da : registry.dumpAnimators())
                    if ((!da.name.empty() && o->name() == da.name) || (!da.tag.empty() && o->tag() == da.tag)) {
                        anims[o->name()] = AnimatorJson(*a);
                        break;
                    }
    d["animator"] = anims;

    // What the modules write for the whole scene: every UI element by name ("ui"), the materials.
    for (const SceneDumpSection& section : SceneDumpSections()) d[section.name] = section.write(scene);

    json objs = json::array();
    for (GameObject* o : scene.AllObjects())
        if (o->tag() != "Untagged" && !DumpedApart(*o)) objs.push_back(ObjectJson(o));
    d["objects"] = objs;

    // Stays {} without a platform or a prefs store, whereas "adNetwork" below is left out
    // altogether without an ad service.
    json prefs = json::object();
    if (Platform* p = scene.platformOrNull(); p && p->prefs) {
        for (const std::string& k : p->prefs->Keys()) {
            switch (p->prefs->KindOf(k)) {
            case PrefsStore::Kind::Int: prefs[k] = p->prefs->GetInt(k); break;
            case PrefsStore::Kind::Float: prefs[k] = R(p->prefs->GetFloat(k)); break;
            case PrefsStore::Kind::String: prefs[k] = p->prefs->GetString(k); break;
            case PrefsStore::Kind::None: break;
            }
        }
    }
    d["prefs"] = prefs;

    // The ad network: which placements hold a loaded advert, and the advert on screen.
    if (Platform* p = scene.platformOrNull(); p && p->ads) {
        json net = json::object();
        json loaded = json::array();
        // The placements are listed by hand: one that is not named here never shows up in
        // "loaded".
        for (AdPlacement pl : {AdPlacement::Interstitial, AdPlacement::RewardedSkip, AdPlacement::RewardedQuadra,
                               AdPlacement::RewardedCloth, AdPlacement::RewardedUpgrade})
            if (p->ads->IsLoaded(pl)) loaded.push_back(AdPlacementName(pl));
        net["loaded"] = loaded;
        // Only a LocalAds is asked what is on screen; with another ad service the cast gives null
        // and so "showing" is null.
        auto* local = dynamic_cast<LocalAds*>(p->ads);
        net["showing"] = local && local->showing() ? json(AdPlacementName(*local->showing())) : json(nullptr);
        d["adNetwork"] = net;
    }

    json counters = json::object();
    counters["sounds"] = scene.counters().sounds;
    counters["haptics"] = scene.counters().haptics;
    counters["ads"] = scene.counters().ads;
    counters["services"] = scene.counters().services;
    counters["objects"] = scene.objectCount();
    counters["tweens"] = scene.liveTweens();
    counters["sequences"] = scene.liveSequences();
    std::vector<std::string> log = scene.log().Recent();
    // Keeps the last 50 entries: of 70, the first 20 go. The size test is needed because end() -
    // 50 would lie before the start of a shorter log.
    if (log.size() > 50) log.erase(log.begin(), log.end() - 50);
    counters["log"] = log;
    d["counters"] = counters;
    // Keys come out sorted, not in the order they were set, since json keeps its objects in a
    // std::map: "adNetwork" precedes "animator".
    return d.dump();
}

} // namespace fx
