#pragma once
// A hammer spinning about its own z axis at -100 degrees a second.
#include "game/obstacles/SpinningHammer.h"

class HammerUpDownController : public SpinningHammer<HammerUpDownController> {
  public:
    FX_BEHAVIOUR(HammerUpDownController);
    inline static const fx::Vec3 kSpin{0, 0, -100}; // degrees per second about the object's own axes
};
