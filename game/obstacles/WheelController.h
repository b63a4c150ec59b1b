#pragma once
// A wheel rolling across the track: it spins about its own z axis at -100 degrees a second while
// sliding to world x -1.8 and back to +1.8, 2 s each way, forever. It costs one egg and a flinch
// (none in force mode) the first time the character runs into it.
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"

class MyCharacterController;

class WheelController : public fx::BehaviourT<WheelController> {
  public:
    FX_BEHAVIOUR(WheelController);

    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        hurt.Reflect(v);
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    /// Slides to world x -1.8 over 2 s, then runs RightMove.
    void LeftMove();
    /// Slides to world x +1.8 over 2 s, then runs LeftMove.
    void RightMove();

    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
