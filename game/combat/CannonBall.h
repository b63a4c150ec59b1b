#pragma once
// A cannon ball: shot down the track (-z) with a small random sideways drift, costing the character
// two eggs when it meets it, or three and a shove back for a fire ball, once. Gone after 10 s or
// as soon as the run is over.
#include "platform/core/Behaviour.h"

namespace fx {
class Rigidbody;
}
class MyCharacterController;

class CannonBall : public fx::BehaviourT<CannonBall> {
  public:
    FX_BEHAVIOUR(CannonBall);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"
    bool fireBall = false;             // copied from the cannon right after the ball is created

    // `rb` is a component pointer, which the field list cannot carry; it is the ball's own body.
    template <class V> void Reflect(V& v) {
        v("ch", ch);
        v("donce", donce);
        v("range", range);
        v("fireBall", fireBall);
        v("mycc", mycc);
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    /// Lowers the character's "shot" parameter 0.2 s after the hit.
    fx::Co delay();

    fx::Rigidbody* rb = nullptr;
    bool donce = false;                  // already hit the character
    float range = 0;                     // sideways factor in -0.1..0.1
    fx::Ref<MyCharacterController> mycc; // the character hit
};
