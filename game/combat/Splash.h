#pragma once
// On every splash effect: when the effect goes, the character's count of live splash effects
// drops by one. Whoever places the effect sets `characterController` and counts it up.
#include "platform/core/Behaviour.h"

class MyCharacterController;

class Splash : public fx::BehaviourT<Splash> {
  public:
    FX_BEHAVIOUR(Splash);

    fx::Ref<MyCharacterController> characterController;

    template <class V> void Reflect(V& v) { v("characterController", characterController); }

    void OnDestroy() override;
};
