#pragma once
// A castle cannon (tagged "bigCannon"): fires cannon balls down the track while `canAttack` is set.
// The level build marks some cannons to fire fire balls by castle number. The interval is drawn
// once from a range that narrows with the level; from level 4 on the first ball leaves at once.
#include "platform/core/Behaviour.h"

class GameSetup;

class CannonController : public fx::BehaviourT<CannonController> {
  public:
    FX_BEHAVIOUR(CannonController);
    fx::Obj instantiatePos;     // where balls and the muzzle flash appear
    fx::Obj cannonBall;         // template of the ball
    fx::Obj muzzle;             // template of the muzzle flash
    float instantiateTimer = 0; // seconds since the last shot
    bool canAttack = false;     // fires only while set
    fx::Ref<GameSetup> gs;      // found by the scene name "GameSetup"
    bool fireBall = false;      // balls from this cannon are fire balls

    template <class V> void Reflect(V& v) {
        v("instantiatePos", instantiatePos);
        v("cannonBall", cannonBall);
        v("muzzle", muzzle);
        v("instantiateTimer", instantiateTimer);
        v("time", time);
        v("canAttack", canAttack);
        v("gs", gs);
        v("fireBall", fireBall);
    }

    /// Finds the game controller and draws the firing interval by level.
    void Start() override;
    /// Fires a ball and a muzzle flash whenever the interval has passed, while `canAttack`.
    void Update() override;

  private:
    float time = 0; // firing interval in seconds, drawn at set-up
};
