#pragma once
// The trigger volume of an enemy group: during the first 0.1 s after it appears it adds every
// enemy it touches to the group leader's list, so that marking the leader marks the group.
#include "platform/core/Behaviour.h"

class AreaCollider : public fx::BehaviourT<AreaCollider> {
  public:
    FX_BEHAVIOUR(AreaCollider);

    template <class V> void Reflect(V& v) { v("donce", donce); }

    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    /// Closes the collection window 0.1 s after the first frame.
    fx::Co StartCor();
    bool donce = false; // the collection window is over
};
