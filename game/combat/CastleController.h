#pragma once
// A castle's list of parts. The template holds every part inactive; the level build activates the
// first ones by castle number and counts them as the castle's enemies to defeat.
#include "platform/core/Behaviour.h"

#include <vector>

class CastleController : public fx::BehaviourT<CastleController> {
  public:
    FX_BEHAVIOUR(CastleController);
    std::vector<fx::Obj> parts;
    template <class V> void Reflect(V& v) { v("parts", parts); }
};
