#pragma once
// Keeps its object half a unit below another one (the power-up pickup effect on the character).
#include "platform/core/Behaviour.h"

class FollowingBomb : public fx::BehaviourT<FollowingBomb> {
  public:
    FX_BEHAVIOUR(FollowingBomb);

    fx::Obj target; // the object followed

    template <class V> void Reflect(V& v) { v("target", target); }

    void Update() override;
};
