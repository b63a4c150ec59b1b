#include "game/GameModule.h"

#include "platform/core/ContentLoader.h"
#include "platform/core/Registry.h"

#include <mutex>

namespace game {

namespace {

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
}

} // namespace

void RegisterGame() {
    // The registry is the process's: names of behaviour types, methods and tags, the same for every
    // game in it and holding nothing of a run (filling it again would change nothing). It is filled
    // once, by the first host to start; one starting at the same time on another thread waits here
    // until it is full.
    static std::once_flag once;
    std::call_once(once, Fill);
}

std::vector<fx::SceneRequirement> RequiredObjects() {
    // The objects the game finds by name, and the one object of each follower and service.
    std::vector<fx::SceneRequirement> r{{1, "GameSetup", "GameSetup"}, {1, "Character", "MyCharacterController"}};
    for (const char* b : {"CameraFollow", "LightFollow", "StartTrigger", "AdMobScript", "CrossMarketingController",
                          "CrossMarketingUIController", "IARManager", "Notifications"})
        r.push_back({1, "", b});
    return r;
}

} // namespace game
