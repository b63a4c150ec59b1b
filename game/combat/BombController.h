#pragma once
// The thrown egg: it flies 0.5 s along a quadratic arc to 0.5 past its aim point, tumbling, and
// places an explosion at the aim point once it is within 1.0 of the arc's end. An egg that touches
// a breakable wall blasts the walls around it away instead and leaves no explosion.
#include "platform/core/Behaviour.h"

#include <vector>

class BombController : public fx::BehaviourT<BombController> {
  public:
    FX_BEHAVIOUR(BombController);

    fx::Obj explode;                             // explosion template placed on arrival
    fx::Vec3 target{0};                          // aim point, set by the thrower before the first frame
    fx::Vec3List point{3, fx::Vec3(0)}; // arc: start, raised midpoint, end
    fx::Obj targetGO;                            // the enemy whose mark is cleared on arrival
    bool toWall = false;                         // no arc and no arrival: only a wall ends it

    template <class V> void Reflect(V& v) {
        v("explode", explode);
        v("target", target);
        v("point", point);
        v("targetGO", targetGO);
        v("toWall", toWall);
        v("donce", donce);
        v("count", count);
        v("radius", radius);
        v("power", power);
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(fx::GameObject& other) override;
    void OnCollisionEnter(fx::GameObject& other) override;

    /// The wall blast: pushes every "wall" with a rigid body within 0.75 and lets it fall and
    /// shrink away, then removes the egg.
    void Bomb();

  private:
    /// Shrinks the wall to nothing over 0.5 s, then waits 1 s.
    fx::Co destroyWalls(fx::Obj wall);

    bool donce = false;   // arrival handled
    float count = 0;      // flight progress; the arc parameter is this clamped to 0..1
    float radius = 0.75f; // reach of the wall blast
    float power = 250;    // strength of the wall blast
};
