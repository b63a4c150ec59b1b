#pragma once
// The hand of the drag hint, swinging from side to side without end: to x 60, then -45, then 60...
#include "platform/core/Behaviour.h"

class HandTranslate : public fx::BehaviourT<HandTranslate> {
  public:
    FX_BEHAVIOUR(HandTranslate);

    template <class V> void Reflect(V&) {}

    /// Starts the first swing, to local x 60 over 2 s.
    void Start() override;
    /// A UI hand is laid out by its anchored position: it follows the tweened local x.
    void LateUpdate() override;
    /// Swings to local x -45 over 2 s, then runs Right().
    void Left();
    /// Swings to local x 60 over 2 s, then runs Left().
    void Right();
};
