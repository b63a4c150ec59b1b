#pragma once
// A spring at the track's side: the first time the character runs into it, it costs one egg, makes
// the character flinch (in force mode too) and shoves it sideways for 0.25 s, steering locked.
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

class MyCharacterController;

class SpringController : public fx::BehaviourT<SpringController> {
  public:
    FX_BEHAVIOUR(SpringController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"
    bool left = false;                 // template setting: push towards world -x (else +x)
    bool forceing = false;             // the push is running

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        v("left", left);
        v("otherGO", otherGO);
        v("forceing", forceing);
        hurt.Reflect(v);
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    /// Lowers "shot" after 0.2 s, and ends the push 0.05 s later.
    fx::Co delay();

    fx::Obj otherGO;     // the character's object while it is pushed
    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
