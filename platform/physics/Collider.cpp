#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace fx {

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger) return;
    isTrigger = trigger;
    // The world rebuilds the body with the new response flag and broadphase filter.
    GameObject* o = owner();
    if (o && o->inScene() && o->scene() && o->scene()->physics()) o->scene()->physics()->OnObjectChanged(*o);
}

} // namespace fx
