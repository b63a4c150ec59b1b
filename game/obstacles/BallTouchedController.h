#pragma once
// A ball of a ball zone: kicked away backwards and up when the character enters the zone. Kicked
// or not, it costs one egg (as a ball) and a flinch (none in force mode) the first time it meets
// the character.
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

namespace fx {
class Rigidbody;
}
class MyCharacterController;

class BallTouchedController : public fx::BehaviourT<BallTouchedController> {
  public:
    FX_BEHAVIOUR(BallTouchedController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"
    bool broken = false;               // kicked away

    // `rb` is a component pointer, which the field list cannot carry; it is the ball's own body.
    template <class V> void Reflect(V& v) {
        v("ch", ch);
        v("broken", broken);
        hurt.Reflect(v);
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(fx::GameObject& other) override;

    /// The kick: a random spin and three random pushes, back (-z), up and sideways.
    void Broke();

  private:
    fx::Rigidbody* rb = nullptr;
    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
