/*
 * Packs each short tween call into a TweenSpec and hands it to the target's own scene, which holds
 * the running tween; no state is kept here.
 */
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace fx::tween {

namespace {
// When `o` is null or its scene() is null, no tween starts: the handle returned has id 0 and
// `done` is dropped without being called.
TweenHandle Go(GameObject* o, TweenProperty p, int axis, Vec3 to, float s, Ease e, std::function<void()> done,
               bool yoyo) {
    if (!o || !o->scene()) return {};
    // The spec is filled by position, so these values must stay in the order in which TweenSpec
    // declares its fields.
    return o->scene()->StartTween(TweenSpec{o->handle(), p, axis, to, s, e, yoyo, std::move(done)});
}
// Puts `v` in one component and zero in the others: axis 1 with 3 gives (0, 3, 0). `axis` indexes
// the vector directly, so it must be 0, 1 or 2.
Vec3 Axis(int axis, float v) {
    Vec3 t(0);
    t[axis] = v;
    return t;
}
} // namespace

// The axis 0 is a filler, since TweenSpec uses that field for the one-axis kinds.
TweenHandle Move(GameObject* o, Vec3 to, float s, Ease e, std::function<void()> d, bool y) {
    return Go(o, TweenProperty::Position, 0, to, s, e, std::move(d), y);
}
TweenHandle MoveAxis(GameObject* o, int axis, float to, float s, Ease e, std::function<void()> d, bool y) {
    return Go(o, TweenProperty::PositionAxis, axis, Axis(axis, to), s, e, std::move(d), y);
}
TweenHandle LocalMove(GameObject* o, Vec3 to, float s, Ease e, std::function<void()> d, bool y) {
    return Go(o, TweenProperty::LocalPosition, 0, to, s, e, std::move(d), y);
}
TweenHandle LocalMoveAxis(GameObject* o, int axis, float to, float s, Ease e, std::function<void()> d, bool y) {
    return Go(o, TweenProperty::LocalPositionAxis, axis, Axis(axis, to), s, e, std::move(d), y);
}
TweenHandle Scale(GameObject* o, Vec3 to, float s, Ease e, std::function<void()> d, bool y) {
    return Go(o, TweenProperty::LocalScale, 0, to, s, e, std::move(d), y);
}
TweenHandle ScaleAxis(GameObject* o, int axis, float to, float s, Ease e, std::function<void()> d, bool y) {
    return Go(o, TweenProperty::LocalScaleAxis, axis, Axis(axis, to), s, e, std::move(d), y);
}
// The angles are passed on in degrees; no quaternion is made here.
TweenHandle Rotate(GameObject* o, Vec3 euler, float s, Ease e, std::function<void()> d, bool y) {
    return Go(o, TweenProperty::Rotation, 0, euler, s, e, std::move(d), y);
}
TweenHandle LocalRotate(GameObject* o, Vec3 euler, float s, Ease e, std::function<void()> d, bool y) {
    return Go(o, TweenProperty::LocalRotation, 0, euler, s, e, std::move(d), y);
}
void Kill(GameObject* o) {
    if (o && o->scene()) o->scene()->KillTweens(o);
}

} // namespace fx::tween
