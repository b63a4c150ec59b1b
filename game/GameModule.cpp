/*
 * Fills the registry with the shared tags, then lets each subsystem register its own part.
 */
#include "game/GameModule.h"

#include "platform/core/Registry.h"

namespace game {

void RegisterGame() {
    // The flag lasts as long as the process, so a second host started in it finds the
    // registrations made and skips them. It is set before the work, so a nested call returns at
    // once too.
    static bool done = false;
    if (done) return;
    done = true;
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

} // namespace game
