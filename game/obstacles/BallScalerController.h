#pragma once
// One of a pair of pulsing balls (scale 1.8 in 0.2 s, back to 1 in 1 s) that their plate disarms.
// Disarmed or not, it costs one egg and a flinch (none in force mode) the first time the character
// runs into it.
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

class MyCharacterController;

class BallScalerController : public fx::BehaviourT<BallScalerController> {
  public:
    FX_BEHAVIOUR(BallScalerController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"
    bool broken = false;               // disarmed: the pulse has stopped

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        v("broken", broken);
        hurt.Reflect(v);
    }

    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

    /// Disarms the ball: the pulse stops and it shrinks to scale 0.8 in 0.05 s.
    void Broke();

  private:
    void ScaleUp();
    void ScaleDown();

    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
