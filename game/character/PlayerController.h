#pragma once
// Rolls its object by torque from the "Horizontal" and "Vertical" input axes.
#include "platform/core/Behaviour.h"

class PlayerController : public fx::BehaviourT<PlayerController> {
  public:
    FX_BEHAVIOUR(PlayerController);

    float Speed = 0; // torque per unit of axis, per second

    template <class V> void Reflect(V& v) { v("Speed", Speed); }

    /// Adds (h, 0, v) x Speed x frame time as torque to the object's rigid body.
    void Update() override;
};
