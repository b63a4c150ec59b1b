#pragma once
// A bullet of the character's cannon power-up: kicked up once, pushed forward every frame, and
// exploding on an enemy, the track, a gun target or an ice cream not yet hit. Gone after 5 s.
#include "platform/core/Behaviour.h"

namespace fx {
class Rigidbody;
}

class Bullet : public fx::BehaviourT<Bullet> {
  public:
    FX_BEHAVIOUR(Bullet);

    fx::Obj explode; // explosion template placed where the bullet hits

    // `rb` is a component pointer, which the field list cannot carry; it is the bullet's own body.
    template <class V> void Reflect(V& v) { v("explode", explode); }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    fx::Rigidbody* rb = nullptr; // the bullet's own rigid body, looked up at set-up
};
