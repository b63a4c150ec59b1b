/*
 * Enters the combat behaviours in the shared registry, along with one method that can be called by
 * its text name. A behaviour added to this folder needs its own line here to be registered with
 * the others.
 */
#include "game/GameModule.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/AreaCollider.h"
#include "game/combat/BombCollect.h"
#include "game/combat/BombController.h"
#include "game/combat/Bullet.h"
#include "game/combat/CannonBall.h"
#include "game/combat/CannonController.h"
#include "game/combat/CastleBlocks.h"
#include "game/combat/CastleController.h"
#include "game/combat/CastleSplash.h"
#include "game/combat/EnemyController.h"
#include "game/combat/Explosion.h"
#include "game/combat/FollowingBomb.h"
#include "game/combat/FollowingHeal.h"
#include "game/combat/PhysicsExplosion.h"
#include "game/combat/PowerUp.h"
#include "game/combat/Splash.h"
#include "game/combat/TimedRemoval.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Registry.h"

namespace game {

// The method entry at the end casts the behaviour it is given to BombCollect without a check, so
// "BombCollect.Trigger" must be called on a BombCollect and nothing else. Its string argument is
// ignored.
void RegisterCombat() {
    // Bound as a reference, so the entries go into the registry that Get hands out and not into a
    // local copy.
    auto& r = fx::Registry::Get();
    // Castle and cannons (level build data).
    r.RegisterBehaviour<CastleController>();
    r.RegisterBehaviour<CannonController>();
    // Eggs, explosions, bullets and splashes.
    r.RegisterBehaviour<BombController>();
    r.RegisterBehaviour<Explosion>();
    r.RegisterBehaviour<PhysicsExplosion>();
    r.RegisterBehaviour<Bullet>();
    r.RegisterBehaviour<Splash>();
    // Effects that end by themselves.
    r.RegisterBehaviour<TimedRemoval>();
    // Enemies.
    r.RegisterBehaviour<EnemyController>();
    r.RegisterBehaviour<AreaCollider>();
    // Castle pieces and cannon balls.
    r.RegisterBehaviour<CastleBlocks>();
    r.RegisterBehaviour<CastleSplash>();
    r.RegisterBehaviour<CannonBall>();
    // Collectibles.
    r.RegisterBehaviour<BombCollect>();
    r.RegisterBehaviour<FollowingHeal>();
    r.RegisterBehaviour<FollowingBomb>();
    r.RegisterBehaviour<PowerUp>();
    // The start trigger wakes pickups through this call.
    r.RegisterMethod("BombCollect.Trigger",
                     [](fx::Behaviour& b, const std::string&) { static_cast<BombCollect&>(b).Trigger(); });
}

} // namespace game
