#pragma once
// The back key (Escape; the system back button on a phone) ends the app in the frame it goes down.
#include "platform/core/Behaviour.h"

class Quit : public fx::BehaviourT<Quit> {
  public:
    FX_BEHAVIOUR(Quit);
    template <class V> void Reflect(V&) {}
    void Update() override;
};
