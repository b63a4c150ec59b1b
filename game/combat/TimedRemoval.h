#pragma once
// On effects that end by themselves (bursts, blasts, pickup glows): the copy removes itself
// `seconds` of scaled time after it starts, so effects placed on every hit do not pile up.
#include "platform/core/Behaviour.h"

class TimedRemoval : public fx::BehaviourT<TimedRemoval> {
  public:
    FX_BEHAVIOUR(TimedRemoval);

    float seconds = 1.0f; // lifetime of the copy, scaled seconds from its first frame

    template <class V> void Reflect(V& v) { v("seconds", seconds); }

    /// Schedules the removal of the whole effect.
    void Start() override;
};
