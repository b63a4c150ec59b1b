/*
 * Builds object and behaviour references from plain pointers, and forwards the behaviour helpers
 * to the scene of their object, so those helpers may be called only once the behaviour is
 * attached.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Scene.h"

namespace fx {

Obj::Obj(GameObject* o) {
    if (o) {
        // shared_from_this needs an object already held by a shared_ptr.
        p_ = o->shared_from_this();
        raw_ = o;
    }
}

RefBase::RefBase(Behaviour* b) {
    // A null or unattached behaviour leaves the reference empty.
    if (b && b->gameObject()) {
        obj_ = Obj(b->gameObject());
        b_ = b;
    }
}

Scene& Behaviour::scene() const { return *go_->scene(); }
float Behaviour::deltaTime() const { return go_->scene()->deltaTime(); }
Input& Behaviour::input() const { return go_->scene()->input(); }
SequenceHandle Behaviour::StartCoroutine(Co co) { return go_->scene()->StartSequence(this, std::move(co)); }
GameObject* Behaviour::Instantiate(GameObject* templ, Vec3 pos, Quat rot, GameObject* parent) {
    return go_->scene()->Instantiate(templ, pos, rot, parent);
}
void Behaviour::Destroy(GameObject* o, float delaySeconds) { go_->scene()->Destroy(o, delaySeconds); }
GameObject* Behaviour::FindByName(const std::string& n) const { return go_->scene()->Find(n); }

} // namespace fx
