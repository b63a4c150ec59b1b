#pragma once
// A floating egg-count text ("+1", "-2") that keeps its place just behind the character's z.
#include "platform/core/Behaviour.h"

class TextController : public fx::BehaviourT<TextController> {
  public:
    FX_BEHAVIOUR(TextController);

    fx::Obj toFollow; // set by Count when the text is spawned

    template <class V> void Reflect(V& v) { v("toFollow", toFollow); }

    /// Keeps x and y, and sits 0.4 units behind the followed object's z.
    void Update() override;
};
