#pragma once
// The heal effect of an egg pickup: stays on the character, and when it goes the character's count
// of live heal effects drops by one.
#include "platform/core/Behaviour.h"

class FollowingHeal : public fx::BehaviourT<FollowingHeal> {
  public:
    FX_BEHAVIOUR(FollowingHeal);

    fx::Obj target; // the object followed; set by the pickup that places the effect

    template <class V> void Reflect(V& v) { v("target", target); }

    void Update() override;
    void OnDestroy() override;
};
