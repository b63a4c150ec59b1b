#pragma once
// A bar across the track that grows to 3.5 times its width over 2 s and shrinks back over 1 s,
// forever. It costs one egg and a flinch (none in force mode) the first time the character runs
// into it, and notes "trigger" in the log.
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

class MyCharacterController;

class SizerController : public fx::BehaviourT<SizerController> {
  public:
    FX_BEHAVIOUR(SizerController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        hurt.Reflect(v);
    }

    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    /// Grows the local x scale to 3.5 over 2 s, then runs RightMove.
    void LeftMove();
    /// Shrinks the local x scale to 1 over 1 s, then runs LeftMove.
    void RightMove();

    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
