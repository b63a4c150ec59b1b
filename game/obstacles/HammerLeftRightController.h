#pragma once
// A hammer spinning about its own y axis (sweeping left and right) at 100 degrees a second. It costs one egg
// and a flinch (none in force mode) the first time the character runs into it.
#include "platform/core/Behaviour.h"

class MyCharacterController;

class HammerLeftRightController : public fx::BehaviourT<HammerLeftRightController> {
  public:
    FX_BEHAVIOUR(HammerLeftRightController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        v("donce", donce);
        v("mycc", mycc);
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    bool donce = false;                  // has hurt the character; never reset
    fx::Ref<MyCharacterController> mycc; // the character that flinched
};
