/*
 * Holds the obstacle behaviours in two type lists and derives both the registration and the set of
 * names from them, so the two cannot drift apart. RegisterObstacles adds the listed types to the
 * registry; ObstacleBehaviours hands out the joined names. A new obstacle must join one of the
 * lists to appear in either.
 */
#include "game/GameModule.h"
#include "game/character/MyCharacterController.h"
#include "game/obstacles/BallDontTouchController.h"
#include "game/obstacles/BallScalerController.h"
#include "game/obstacles/BallTouchedController.h"
#include "game/obstacles/BaltaController.h"
#include "game/obstacles/DondurmaController.h"
#include "game/obstacles/FireLavaController.h"
#include "game/obstacles/GateController.h"
#include "game/obstacles/GateReceiverController.h"
#include "game/obstacles/HammerController.h"
#include "game/obstacles/HammerLeftRightController.h"
#include "game/obstacles/HammerUpDownController.h"
#include "game/obstacles/PingPongController.h"
#include "game/obstacles/SizerController.h"
#include "game/obstacles/SpringController.h"
#include "game/obstacles/WheelController.h"
#include "game/obstacles/iceCreamController.h"
#include "platform/core/Registry.h"

#include <set>
#include <string>

namespace game {

namespace {

// Every behaviour of the track obstacles, listed once: registered from here, and named for the
// content validator, which checks that each template carrying one is placed on some track.
template <class... T> struct Kinds {
    // The comma fold calls RegisterBehaviour once per type, in list order.
    static void Register() { (fx::Registry::Get().RegisterBehaviour<T>(), ...); }
    // Reads the static name of each type, so no behaviour object has to exist.
    static std::set<std::string> Names() { return {T::kTypeName...}; }
};
using MovingObstacles =
    Kinds<HammerController, HammerLeftRightController, HammerUpDownController, WheelController,
          PingPongController, SizerController, SpringController, BaltaController>;
using GatesBallsAndZones =
    Kinds<GateController, GateReceiverController, BallScalerController, BallTouchedController,
          BallDontTouchController, DondurmaController, FireLavaController, iceCreamController>;

} // namespace

void RegisterObstacles() {
    MovingObstacles::Register();
    GatesBallsAndZones::Register();
}

const std::set<std::string>& ObstacleBehaviours() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost no rebuild.
    static const std::set<std::string> names = [] {
        std::set<std::string> n = MovingObstacles::Names();
        // Moves the nodes over from the temporary set; a name already in `n` would stay behind, so
        // each name appears once.
        n.merge(GatesBallsAndZones::Names());
        return n;
    }();
    return names;
}

} // namespace game
