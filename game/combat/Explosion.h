#pragma once
// The explosion an egg (or a bullet) leaves: during its first 0.1 s it takes a hit point off every
// enemy its trigger volume touches, removes the dead and places splash effects, at most 4 per
// explosion, at most 3 on survivors, and none on kills while 7 or more are alive.
#include "platform/core/Behaviour.h"

class MyCharacterController;

class Explosion : public fx::BehaviourT<Explosion> {
  public:
    FX_BEHAVIOUR(Explosion);

    fx::Obj splash;                                     // splash effect placed where an enemy is hit
    fx::Ref<MyCharacterController> characterController; // found before the first frame
    int count = 0;                                      // splash effects this explosion has placed
    bool gun = false;                                   // a bullet's explosion: its own sound is off

    template <class V> void Reflect(V& v) {
        v("splash", splash);
        v("characterController", characterController);
        v("count", count);
        v("donce", donce);
        v("gun", gun);
    }

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(fx::GameObject& other) override;

  private:
    /// Closes the damage window 0.1 s after the first frame.
    fx::Co startCor();
    void PlaceSplash(const fx::GameObject& at);
    void HideSpentMarker(const fx::GameObject& killed);
    bool donce = false; // the damage window is over
};
