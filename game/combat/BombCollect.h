#pragma once
// An egg pickup (tag "Bomb"; its first child is the visible model). Once the start trigger reaches
// it, the model pulses and spins; the character running through it gets one egg, and a heal effect
// follows the character for 1 s (at most 3 alive at a time).
#include "platform/core/Behaviour.h"

class BombCollect : public fx::BehaviourT<BombCollect> {
  public:
    FX_BEHAVIOUR(BombCollect);

    bool triggered = false; // set by the start trigger; the model spins while set
    fx::Obj character;      // the character that collected it
    fx::Obj heal;           // heal effect template placed on collection

    template <class V> void Reflect(V& v) {
        v("triggered", triggered);
        v("donce", donce);
        v("character", character);
        v("heal", heal);
    }

    void Update() override;
    void OnTriggerEnter(fx::GameObject& other) override;
    void OnDestroy() override;

    /// Starts the pulse (called by the start trigger right after it sets `triggered`).
    void Trigger();
    /// Scales the model to 1.3 over 0.3 s, then ScaleDown.
    void ScaleUp();
    /// Scales the model to 1.5 over 0.3 s, then ScaleUp again.
    void ScaleDown();

  private:
    bool donce = false; // collected
};
