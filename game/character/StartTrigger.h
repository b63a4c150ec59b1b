#pragma once
// A trigger volume that travels with the character and wakes the enemies and egg pickups it
// reaches, so that nothing far ahead acts before the character gets near.
#include "platform/core/Behaviour.h"

class StartTrigger : public fx::BehaviourT<StartTrigger> {
  public:
    FX_BEHAVIOUR(StartTrigger);

    fx::Obj character;

    template <class V> void Reflect(V& v) { v("character", character); }

    /// Places the volume at the character's position.
    void Update() override;
    /// Wakes an enemy ("Enemy") or an egg pickup ("Bomb") that the volume reaches.
    void OnTriggerEnter(fx::GameObject& other) override;
};
