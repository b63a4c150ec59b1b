// The animator's part in the engine: how content makes one, how the state dump writes it, and the
// frame hook that advances every animator of the scene after the tweens (clip events call into the
// game there, by "Type.Method" names in the registry).
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace fx {

namespace {

// Which parameter draws which procedural motion, and the name parts of what it swings (matched in
// lower case).
void ReadMotion(ContentReader& in, const ContentJson& j, AnimMotion& m) {
    const std::string at = "animator.motion.";
    static const std::set<std::string, std::less<>> kMembers{
        "stride", "spin", "slump", "tuck", "flinch", "toss", "tossParts", "legs", "comment"};
    in.OnlyMembers(j, kMembers, "animator.motion");
    in.Read(j, "stride", m.stride, at);
    in.Read(j, "spin", m.spin, at);
    in.Read(j, "slump", m.slump, at);
    in.Read(j, "tuck", m.tuck, at);
    in.Read(j, "flinch", m.flinch, at);
    in.Read(j, "toss", m.toss, at);
    auto names = [&](const char* key, std::vector<std::string>& out) {
        const ContentJson* list = in.Array(j, key, at);
        if (!list) return;
        for (const ContentJson& n : *list) {
            std::string s;
            if (!ContentConvert(n, s)) {
                in.Error(at + "\"" + key + "\" holds texts");
                continue;
            }
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            out.push_back(std::move(s));
        }
    };
    names("tossParts", m.tossParts);
    names("legs", m.legs);
}

// "animator": {"bools": {"run": false}, "floats": {"attackSpeed": 1},
//              "clips": [{"name", "playWhile", "speedParam", "length", "eventAt", "event", "loop"}],
//              "motion": {"stride": "run", "toss": "attack", "tossParts": ["hand"], "legs": ["leg"], ...}}
void ReadAnimator(ContentReader& in, const ContentJson& j, GameObject& o) {
    auto& a = o.Add<Animator>();
    const std::string at = "animator.";
    if (const ContentJson* bools = in.Object(j, "bools", at))
        for (auto it = bools->begin(); it != bools->end(); ++it)
            in.Read(*bools, it.key().c_str(), a.bools[it.key()], "animator.bools.");
    if (const ContentJson* floats = in.Object(j, "floats", at))
        for (auto it = floats->begin(); it != floats->end(); ++it)
            in.Read(*floats, it.key().c_str(), a.floats[it.key()], "animator.floats.");
    if (const ContentJson* clips = in.Array(j, "clips", at))
        for (const ContentJson& c : *clips) {
            const std::string cat = "animator.clips[].";
            if (!c.is_object()) {
                in.Error("animator.clips holds objects");
                continue;
            }
            AnimClip clip;
            clip.name = in.Value(c, "name", "", cat);
            clip.playWhile = in.Value(c, "playWhile", "", cat);
            clip.speedParam = in.Value(c, "speedParam", "", cat);
            clip.length = in.Value(c, "length", 1.0f, cat);
            clip.eventAt = in.Value(c, "eventAt", -1.0f, cat);
            clip.eventName = in.Value(c, "event", "", cat);
            clip.loop = in.Value(c, "loop", true, cat);
            a.clips.push_back(clip);
        }
    if (const ContentJson* m = in.Object(j, "motion", at)) ReadMotion(in, *m, a.motion);
}

// Every animated object in creation order. Objects that get an animator during the walk (a clip
// event's Instantiate) start next frame.
void AdvanceAnimators(Scene& scene) {
    const float dt = scene.deltaTime();
    const std::vector<GameObject*>& animated = scene.ObjectsCarrying(Animator::Kind());
    const std::size_t n = animated.size();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* o = animated[i];
        auto* a = o->Get<Animator>();
        if (!a || !o->activeInHierarchy() || o->destroyed()) continue;
        Obj keep = o->handle();
        a->Advance(dt, [&](const std::string& ev) {
            GameObject* g = keep.get();
            if (!g || g->destroyed()) return;
            const auto& behaviours = g->behaviours();
            for (std::size_t k = 0; k < behaviours.size(); ++k) {
                Behaviour* b = behaviours[k].get();
                if (!b->enabled || !b->started()) continue;
                if (const Registry::Method* m = Registry::Get().FindMethod(b->typeName(), ev)) {
                    (*m)(*b, "");
                    return;
                }
            }
        });
    }
}

} // namespace

nlohmann::json DumpAnimator(const Animator& a) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : a.bools)
        j[k] = v;
    for (auto& [k, v] : a.floats)
        j[k] = DumpNumber(v);
    for (auto& [k, v] : a.layerWeights) {
        std::string key("layer");
        key.append(std::to_string(k));
        j[key] = DumpNumber(v);
    }
    if (!a.layerWeights.count(1)) j["layer1"] = DumpNumber(a.GetLayerWeight(1));
    return j;
}

void RegisterAnimModule() {
    ComponentType t;
    t.name = "animator";
    t.members = {"bools", "floats", "clips", "motion", "comment"};
    t.read = ReadAnimator;
    t.dump = [](const Component& c) { return DumpAnimator(static_cast<const Animator&>(c)); };
    t.listed = true;
    ComponentTypes::Register<Animator>(std::move(t));
    AddFrameHook(FramePhase::AfterTweens, AdvanceAnimators);
}

} // namespace fx
