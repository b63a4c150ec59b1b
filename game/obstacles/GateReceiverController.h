#pragma once
// The plate in front of a gate or a ball pair: each time the character steps on it, it disarms
// its group (the gate at child 0, or both balls at children 0 and 1), ticks and sinks into place.
#include "platform/core/Behaviour.h"

class GateReceiverController : public fx::BehaviourT<GateReceiverController> {
  public:
    FX_BEHAVIOUR(GateReceiverController);

    fx::Obj Tick; // sound played when the plate is stepped on

    template <class V> void Reflect(V& v) { v("Tick", Tick); }

    void OnTriggerEnter(fx::GameObject& other) override;
};
