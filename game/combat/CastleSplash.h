#pragma once
// On each castle enemy: it dances once the castle has exploded, and its removal counts as a kill
// that decides whether the castle is won (unless the castle was skipped). Removed after the blast,
// it leaves a splash effect.
#include "platform/core/Behaviour.h"

class MyCharacterController;

class CastleSplash : public fx::BehaviourT<CastleSplash> {
  public:
    FX_BEHAVIOUR(CastleSplash);

    fx::Obj splash;                      // splash effect placed where the enemy is removed
    bool flag = false;                   // no splash on removal
    fx::Ref<MyCharacterController> mchc; // found before the first frame by the name "Character"

    template <class V> void Reflect(V& v) {
        v("splash", splash);
        v("flag", flag);
        v("mchc", mchc);
    }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
};
