#pragma once
// A hammer spinning about its own y axis at 100 degrees a second.
#include "game/obstacles/SpinningHammer.h"

class HammerLeftRightController : public SpinningHammer<HammerLeftRightController> {
  public:
    FX_BEHAVIOUR(HammerLeftRightController);
    inline static const fx::Vec3 kSpin{0, 100, 0}; // degrees per second about the object's own axes
};
