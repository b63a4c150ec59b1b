#pragma once
// A hammer spinning about its own x axis at 100 degrees a second.
#include "game/obstacles/SpinningHammer.h"

class HammerController : public SpinningHammer<HammerController> {
  public:
    FX_BEHAVIOUR(HammerController);
    inline static const fx::Vec3 kSpin{100, 0, 0}; // degrees per second about the object's own axes
};
