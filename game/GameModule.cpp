#include "game/GameModule.h"

#include "platform/core/ContentLoader.h"
#include "platform/core/Registry.h"

#include <mutex>

namespace game {

namespace {

// The objects the game finds by name, with the behaviour on each that it needs there: the host
// checks them at the start and the state dump shows them.
struct MainObject {
    const char* object;
    const char* behaviour;
};
constexpr MainObject kMainObjects[] = {{"GameSetup", "GameSetup"}, {"Character", "MyCharacterController"}};

// What the state dump shows besides every tagged object: the main behaviours with their objects'
// transforms, the camera's follower, and the animators of the character and of the girl.
void RegisterDump() {
    fx::Registry& r = fx::Registry::Get();
    for (const MainObject& m : kMainObjects) r.RegisterDumpSection({m.behaviour, m.object, true});
    r.RegisterDumpSection({"CameraFollow", "", false});
    r.RegisterDumpAnimators({"Character", ""});
    r.RegisterDumpAnimators({"", "Princess"});
}

void Fill() {
    // Tags that more than one subsystem uses, and the trigger tags of the character's contacts.
    for (const char* t :
         {"Player",          "Enemy",        "Bomb",        "Map",          "Castle",
          "Princess",        "bigCannon",    "castleEnemy", "castleBlocks", "castleFlag",
          "castleDiamond",   "DestroyChild", "wall",        "gunExplode",   "gunExplodeDondurma",
          "explosionBullet", "cannon",       "shortJump",   "die",          "fallDie",
          "fallDieRight",    "obstacle",     "Diamond",     "denge",        "dengeFinish",
          "speedUp",         "speedDown",    "speedUpTemp", "powerupTwo"})
        fx::Registry::Get().RegisterTag(t);
    RegisterFlow();
    RegisterCharacter();
    RegisterCombat();
    RegisterObstacles();
    RegisterServices();
    RegisterScenes();
    RegisterDump();
}

} // namespace

void RegisterGame() {
    // The registry is the process's: behaviour types, bound methods, tags and the dump's sections,
    // the same for every game in it and holding nothing of a run. It is filled once (the dump's
    // sections are a list), by the first host to start; one starting at the same time on another
    // thread waits here until it is full.
    static std::once_flag once;
    std::call_once(once, Fill);
}

std::vector<fx::SceneRequirement> RequiredObjects() {
    // The main objects, and the one object of each follower and service.
    std::vector<fx::SceneRequirement> r;
    for (const MainObject& m : kMainObjects) r.push_back({1, m.object, m.behaviour});
    for (const char* b : {"CameraFollow", "LightFollow", "StartTrigger", "AdMobScript", "CrossMarketingController",
                          "CrossMarketingUIController", "IARManager", "Notifications"})
        r.push_back({1, "", b});
    return r;
}

} // namespace game
