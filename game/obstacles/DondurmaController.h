#pragma once
// An ice cream standing on the track at an angle: the first time the character or a bullet's
// explosion hits it, it turns to zero rotation and is harmless from then on. The character pays one
// egg and flinches (none in force mode); an explosion costs nothing. Bullets explode on it until
// then (its object is tagged "gunExplodeDondurma").
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

class MyCharacterController;

class DondurmaController : public fx::BehaviourT<DondurmaController> {
  public:
    FX_BEHAVIOUR(DondurmaController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"
    // `hurt.donce`: hit and turned; bullets read it (a template setting, normally false).
    game::OnceHurt hurt;

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        hurt.Reflect(v);
    }

    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    /// Turns the ice cream to zero world rotation over 0.1 s.
    void TurnUpright();
};
