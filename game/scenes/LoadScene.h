#pragma once
// A loader that opens the game scene (build index 1) in the frame it starts.
#include "platform/core/Behaviour.h"

class LoadScene : public fx::BehaviourT<LoadScene> {
  public:
    FX_BEHAVIOUR(LoadScene);
    template <class V> void Reflect(V&) {}
    void Start() override;
};
