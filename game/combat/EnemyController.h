#pragma once
// A track enemy. It stands still until the character's travelling start trigger wakes it; then,
// while the run is on, it chases the character within 10 units, attacks within 1.5 and, on
// reaching it, costs one egg (two for a tougher enemy) and vanishes in a splash. Explosions take
// its hit points; the group leader's list lets one egg mark the whole group.
//
// Layout: the enemy object (this behaviour, tag "Enemy") sits under a holder object that shrinks
// on every hit; holders are children of the group root, whose child 0 is the leader's holder and
// whose child 1 is the area marker.
#include "platform/core/Behaviour.h"
#include "platform/core/Tween.h"

#include <vector>

class MyCharacterController;
class GameSetup;

class EnemyController : public fx::BehaviourT<EnemyController> {
  public:
    FX_BEHAVIOUR(EnemyController);

    bool getting = false; // an egg is on its way to this enemy or to its group's leader
    fx::Obj character;    // found before the first frame by the name "Character"
    fx::Obj anim;         // object with the animator ("run", "attack", "dance"); empty: this object
    std::vector<fx::Ref<EnemyController>> enemyControllers; // the group, filled on the leader only
    fx::Obj splash;                                         // splash effect placed on reaching the character
    float speed = 1.5f;     // chase speed, units per second; 12 once within 1.5 of the character
    bool triggered = false; // woken by the start trigger; nothing happens before
    int size = 1;           // hit points
    fx::Ease easeType = fx::Ease::Linear; // ease of the holder's shrink on a hit

    template <class V> void Reflect(V& v) {
        v("getting", getting);
        v("character", character);
        v("ch", ch);
        v("anim", anim);
        v("enemyControllers", enemyControllers);
        v("splash", splash);
        v("speed", speed);
        v("gs", gs);
        v("triggered", triggered);
        v("donce", donce);
        v("damageOnce", damageOnce);
        v("size", size);
        v("easeType", easeType);
    }

    void Awake() override;
    void Start() override;
    void Update() override;

    /// One hit point less; the holder shrinks by 0.5 per axis over 0.1 s.
    void Damage();
    /// Marks (or clears) this enemy and the one-hit-point members of its group as having an egg
    /// on the way; enemies with more hit points are never marked.
    void MakeGetting(bool make);

  private:
    /// Places a splash effect at the enemy and counts it on the character.
    void PlaceSplash();

    fx::Ref<MyCharacterController> ch;
    fx::Ref<GameSetup> gs;
    bool donce = false;      // the dance has been started
    bool damageOnce = false; // this enemy has already hurt the character
};
