#pragma once
// One wardrobe item, on its preview object.
#include "platform/core/Behaviour.h"

class ClothController : public fx::BehaviourT<ClothController> {
  public:
    FX_BEHAVIOUR(ClothController);
    bool cloth = true; // true: clothing; false: hair
    int index = 0;
    fx::Obj GO;     // the item as worn on the character
    fx::Obj button; // child 0: owned look; child 1: worn marker
    template <class V> void Reflect(V& v) {
        v("cloth", cloth);
        v("index", index);
        v("GO", GO);
        v("button", button);
    }
};
