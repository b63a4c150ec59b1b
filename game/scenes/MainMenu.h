#pragma once
// The loader scene's behaviour: a short wait, then the game scene (build index 1) replaces it.
#include "platform/core/Behaviour.h"

class MainMenu : public fx::BehaviourT<MainMenu> {
  public:
    FX_BEHAVIOUR(MainMenu);
    template <class V> void Reflect(V&) {}
    void Start() override;

  private:
    fx::Co LoadGame();
};
