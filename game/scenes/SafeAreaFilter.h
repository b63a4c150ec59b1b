#pragma once
// Fits its own UI rectangle to the screen area not covered by notches and rounded corners, once,
// when it starts (its parent is expected to cover the whole screen).
#include "platform/core/Behaviour.h"

class SafeAreaFilter : public fx::BehaviourT<SafeAreaFilter> {
  public:
    FX_BEHAVIOUR(SafeAreaFilter);
    template <class V> void Reflect(V&) {}
    void Start() override;
};
