#pragma once
// A block that bounces up to world y 4 and back (0.5 s each way, easing out) while sliding to world
// x 2 and back (1 s each way), forever. It costs one egg and a flinch, in force mode too, the
// first time the character runs into it.
#include "platform/core/Behaviour.h"

class MyCharacterController;

class PingPongController : public fx::BehaviourT<PingPongController> {
  public:
    FX_BEHAVIOUR(PingPongController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        v("donce", donce);
        v("mycc", mycc);
    }

    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    bool donce = false;                  // has hurt the character; never reset
    fx::Ref<MyCharacterController> mycc; // the character that flinched
};
