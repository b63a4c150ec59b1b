#pragma once
// A block that bounces up to world y 4 and back (0.5 s each way, easing out) while sliding to world
// x 2 and back (1 s each way), forever. It costs one egg and a flinch, in force mode too, the
// first time the character runs into it.
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

class MyCharacterController;

class PingPongController : public fx::BehaviourT<PingPongController> {
  public:
    FX_BEHAVIOUR(PingPongController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        hurt.Reflect(v);
    }

    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
