#pragma once
// The camera behind the character: sideways follow on the physics step; height, depth and the
// run-up, flight and girl framings on the late update.
#include "platform/core/Behaviour.h"

class GameSetup;
class MyCharacterController;

class CameraFollow : public fx::BehaviourT<CameraFollow> {
  public:
    FX_BEHAVIOUR(CameraFollow);

    fx::Obj target; // the character
    float smoothSpeed = 0.05f;
    fx::Vec3 offset{0, 4, -5};
    fx::Obj closest;
    bool force = false;
    fx::Ref<GameSetup> gs;
    bool speedUp = false;
    bool forAWhile = false;
    bool donce = false;
    float camerOffsetGirl = 0;

    template <class V> void Reflect(V& v) {
        v("target", target);
        v("smoothSpeed", smoothSpeed);
        v("offset", offset);
        v("closest", closest);
        v("force", force);
        v("gs", gs);
        v("speedUp", speedUp);
        v("forAWhile", forAWhile);
        v("donce", donce);
        v("camerOffsetGirl", camerOffsetGirl);
    }

    /// Physics step: the sideways follow, closing a share of the gap that shrinks with distance.
    void FixedUpdate() override;
    /// Height and depth during the run, then the girl, run-up and final-flight framings, in order.
    void LateUpdate() override;
    /// Ends the final-flight framing 0.65 s (scaled) after it began: the camera then holds still.
    fx::Co ForAWhile();
};
