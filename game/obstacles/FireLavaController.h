#pragma once
// A lava pool: the first time the character steps in, it costs one egg, makes the character flinch
// (in force mode too) and hisses, however long the character stays in it.
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

class MyCharacterController;

class FireLavaController : public fx::BehaviourT<FireLavaController> {
  public:
    FX_BEHAVIOUR(FireLavaController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"
    fx::Obj lavaSound;                 // sound played on the contact

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        v("lavaSound", lavaSound);
        hurt.Reflect(v);
    }

    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
