#pragma once
// Tweens: animations of a scene object's position, scale or rotation towards a target over a time
// in seconds of scaled time, with an ease curve, an optional endless yoyo loop and an optional
// completion action. A tween starts from the value its property has when it is created and first
// moves in the tween phase of the next frame.
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <functional>
#include <string>

namespace fx {

enum class Ease : int {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InExpo, OutExpo, InOutExpo, InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic, InBounce, OutBounce, InOutBounce,
};

/// The eased value of t in 0..1 (0 at 0 and 1 at 1 for every curve).
float Evaluate(Ease e, float t);
/// Name of an ease ("OutCubic"), and its inverse; unknown names give Linear and false.
const char* EaseName(Ease e);
bool ParseEase(const std::string& name, Ease& out);

enum class TweenProperty {
    Position, LocalPosition, PositionAxis, LocalPositionAxis, LocalScale, LocalScaleAxis, Rotation, LocalRotation,
};

struct TweenSpec {
    Obj target;
    TweenProperty property = TweenProperty::Position;
    int axis = 0;          // for the one-axis kinds: 0 x, 1 y, 2 z
    Vec3 to{0};            // target value; Euler angles in degrees for rotations
    float duration = 0;    // seconds of scaled time
    Ease ease = Ease::Linear;
    bool yoyo = false;     // endless back-and-forth loop; never completes
    std::function<void()> onComplete;
};

/// Handle to a live tween.
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }

  private:
    std::uint64_t id_ = 0;
};

} // namespace fx

namespace fx {

class GameObject;

/// Convenience starters, named after what they animate. Each returns the live tween's handle.
/// `loopYoyo` makes the tween go back and forth forever (it then never completes).
namespace tween {
TweenHandle Move(GameObject* o, Vec3 to, float seconds, Ease e = Ease::Linear, std::function<void()> done = {},
                 bool loopYoyo = false);
TweenHandle MoveAxis(GameObject* o, int axis, float to, float seconds, Ease e = Ease::Linear,
                     std::function<void()> done = {}, bool loopYoyo = false);
TweenHandle LocalMove(GameObject* o, Vec3 to, float seconds, Ease e = Ease::Linear, std::function<void()> done = {},
                      bool loopYoyo = false);
TweenHandle LocalMoveAxis(GameObject* o, int axis, float to, float seconds, Ease e = Ease::Linear,
                          std::function<void()> done = {}, bool loopYoyo = false);
TweenHandle Scale(GameObject* o, Vec3 to, float seconds, Ease e = Ease::Linear, std::function<void()> done = {},
                  bool loopYoyo = false);
TweenHandle ScaleAxis(GameObject* o, int axis, float to, float seconds, Ease e = Ease::Linear,
                      std::function<void()> done = {}, bool loopYoyo = false);
/// World rotation to Euler angles in degrees, the shorter way.
TweenHandle Rotate(GameObject* o, Vec3 euler, float seconds, Ease e = Ease::Linear, std::function<void()> done = {},
                   bool loopYoyo = false);
TweenHandle LocalRotate(GameObject* o, Vec3 euler, float seconds, Ease e = Ease::Linear,
                        std::function<void()> done = {}, bool loopYoyo = false);
/// Cancels every tween of the object; their completion actions do not run.
void Kill(GameObject* o);
} // namespace tween

} // namespace fx
