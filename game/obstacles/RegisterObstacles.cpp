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

namespace game {

void RegisterObstacles() {
    auto& r = fx::Registry::Get();
    // Moving obstacles.
    r.RegisterBehaviour<HammerController>();
    r.RegisterBehaviour<HammerLeftRightController>();
    r.RegisterBehaviour<HammerUpDownController>();
    r.RegisterBehaviour<WheelController>();
    r.RegisterBehaviour<PingPongController>();
    r.RegisterBehaviour<SizerController>();
    r.RegisterBehaviour<SpringController>();
    r.RegisterBehaviour<BaltaController>();
    // Gates, balls and hazard zones.
    r.RegisterBehaviour<GateController>();
    r.RegisterBehaviour<GateReceiverController>();
    r.RegisterBehaviour<BallScalerController>();
    r.RegisterBehaviour<BallTouchedController>();
    r.RegisterBehaviour<BallDontTouchController>();
    r.RegisterBehaviour<DondurmaController>();
    r.RegisterBehaviour<FireLavaController>();
    r.RegisterBehaviour<iceCreamController>();
}

} // namespace game
