#pragma once
// A gate bar that pulses across the track (x scale 5.5 in 0.1 s, back to 1 in 0.5 s) until its plate
// disarms it. Disarmed or not, it costs one egg and a flinch (none in force mode) the first time
// the character runs into it.
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

class MyCharacterController;

class GateController : public fx::BehaviourT<GateController> {
  public:
    FX_BEHAVIOUR(GateController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"
    bool broken = false;               // disarmed: the pulse has stopped

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        v("broken", broken);
        hurt.Reflect(v);
    }

    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

    /// Disarms the gate: the pulse stops and the bar goes back to x scale 1 in 0.05 s.
    void Broke();

  private:
    void ScaleUp();
    void ScaleDown();

    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
