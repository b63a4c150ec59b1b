#pragma once
// Marks an ice cream's model; it has no fields and does nothing.
#include "platform/core/Behaviour.h"

class iceCreamController : public fx::BehaviourT<iceCreamController> {
  public:
    FX_BEHAVIOUR(iceCreamController);

    template <class V> void Reflect(V&) {}
};
