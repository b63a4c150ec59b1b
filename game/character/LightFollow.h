#pragma once
// The directional light rides along with the character so its shadows stay in view.
#include "platform/core/Behaviour.h"

class LightFollow : public fx::BehaviourT<LightFollow> {
  public:
    FX_BEHAVIOUR(LightFollow);

    fx::Obj character; // found by the name "Character" on the first frame

    template <class V> void Reflect(V& v) { v("character", character); }

    /// Looks up the character by name.
    void Start() override;
    /// Places the light at the character's position.
    void Update() override;
};
