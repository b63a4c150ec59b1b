#pragma once
// A delayed shove: 3 s after its first frame it pushes every loose physics object within `radius`
// away from itself, once. The character is never pushed.
#include "platform/core/Behaviour.h"

class PhysicsExplosion : public fx::BehaviourT<PhysicsExplosion> {
  public:
    FX_BEHAVIOUR(PhysicsExplosion);

    float radius = 5;
    float power = 500;

    template <class V> void Reflect(V& v) {
        v("radius", radius);
        v("power", power);
    }

    void Start() override;

  private:
    /// Waits 3 s, then pushes.
    fx::Co Bomb();
};
