// The content loader on one arbitrary file: it loads or refuses with messages naming the file and
// the object, and never throws or crashes. A probe behaviour declares a field of every type the
// loader sets (the game's behaviours use the same types), and the game's common tags are known.
#include "platform/core/Behaviour.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/host/EngineModules.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Platform.h"
#include "platform/storage/MemoryPrefs.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class Probe : public fx::BehaviourT<Probe> {
  public:
    FX_BEHAVIOUR(Probe);
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string text;
    fx::Vec2 size{0};
    fx::Vec3 offset{0};
    fx::Color color;
    fx::Ease ease = fx::Ease::Linear;
    fx::Obj target;
    fx::Material* material = nullptr;
    std::vector<fx::Obj> targets;
    fx::Vec3List points;
    fx::Ref<Probe> other;
    std::vector<fx::Ref<Probe>> others;
    fx::Obj slots[2];

    template <class V> void Reflect(V& v) {
        v("flag", flag);
        v("count", count);
        v("speed", speed);
        v("text", text);
        v("size", size);
        v("offset", offset);
        v("color", color);
        v("ease", ease);
        v("target", target);
        v("material", material);
        v("targets", targets);
        v("points", points);
        v("other", other);
        v("others", others);
        v("slots", slots);
    }
    void Poke(const std::string&) {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fx::SetLogToStderr(false);
    fx::RegisterEngineModules();
    fx::Registry& r = fx::Registry::Get();
    r.RegisterBehaviour<Probe>();
    r.RegisterMethod("Probe.Poke",
                     [](fx::Behaviour& b, const std::string& arg) { static_cast<Probe&>(b).Poke(arg); });
    for (const char* tag : {"Player", "Enemy", "Bomb", "Map", "Castle", "castleEnemy", "castleBlocks"})
        r.RegisterTag(tag);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fx::MemoryPrefs prefs;
    fx::Platform platform;
    platform.prefs = &prefs;
    fx::Scene scene;
    scene.SetPhysics(std::make_unique<fx::PhysicsWorld>(scene));
    scene.SetPlatform(&platform);
    fx::ContentLoader loader(scene);
    loader.AddDocument(text, "fuzz.json");
    if (!loader.Finish()) {
        // Every refusal names the file it came from; a failure of the loader itself is a finding.
        if (loader.errors().empty()) std::abort();
        for (const fx::ContentError& e : loader.errors())
            if (e.file != "fuzz.json" || e.message.empty() ||
                e.message.rfind(fx::ContentLoader::kInternalError, 0) == 0)
                std::abort();
    }
    // The loaded scene runs a frame: whatever the loader accepted is usable.
    scene.Frame(1.0 / 60.0);
    fx::ClearRecentLog();
    return 0;
}
