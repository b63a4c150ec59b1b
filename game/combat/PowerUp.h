#pragma once
// A power-up pickup's look: touched by the character it shows its pickup effect and vanishes. The
// power-up itself is granted by the character's own contact handler, from the object's tag.
#include "platform/core/Behaviour.h"

class PowerUp : public fx::BehaviourT<PowerUp> {
  public:
    FX_BEHAVIOUR(PowerUp);

    fx::Obj pickupEffect; // effect shown on pickup; it ends by itself

    template <class V> void Reflect(V& v) { v("pickupEffect", pickupEffect); }

    void OnTriggerEnter(fx::GameObject& other) override;
};
