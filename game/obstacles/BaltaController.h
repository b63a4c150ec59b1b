#pragma once
// A swinging axe: it turns about the world z axis to +45 degrees, back upright, to -45 degrees and
// upright again, 1 s each, forever (`leftStart` picks the first swing). It costs one egg and a
// flinch, in force mode too, the first time the character runs into it.
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

class MyCharacterController;

class BaltaController : public fx::BehaviourT<BaltaController> {
  public:
    FX_BEHAVIOUR(BaltaController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"
    bool leftStart = false;            // template setting: the first swing goes to +45 degrees

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        v("leftStart", leftStart);
        v("left", left);
        hurt.Reflect(v);
    }

    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    /// Swings to +45 degrees over 1 s, then upright.
    void LeftMove();
    /// Swings to -45 degrees over 1 s, then upright.
    void RightMove();
    /// Swings upright over 1 s, then to the side it did not come from.
    void MoveMid();

    bool left = false;   // the last swing went to +45 degrees
    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
