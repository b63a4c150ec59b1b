#pragma once
// A ball zone: each time the character enters it, every ball under it is kicked away and removed
// 3 s later, and the zone ticks.
#include "platform/core/Behaviour.h"

class BallDontTouchController : public fx::BehaviourT<BallDontTouchController> {
  public:
    FX_BEHAVIOUR(BallDontTouchController);

    fx::Obj Tick; // sound played when the zone is entered

    template <class V> void Reflect(V& v) { v("Tick", Tick); }

    void OnTriggerEnter(fx::GameObject& other) override;
};
