/*
 * Keeps an object's place in a tree of parents and children, its transform, its active state and
 * the components and behaviours it owns. Local position, rotation and scale are the source of
 * truth; a change marks the whole subtree dirty, and world values are rebuilt on the next read,
 * parents first. Active state flows down the tree in the same way, but at once. While the object
 * is in a scene, changes to its tag, transform and attachments are passed on to that scene.
 */
#include "platform/core/GameObject.h"

#include "platform/core/ComponentTypes.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cassert>

namespace fx {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}
GameObject::~GameObject() = default;

void GameObject::setTag(const std::string& t) {
    if (t == tag_) return;
    std::string old = tag_;
    tag_ = t;
    if (inScene_ && scene_) scene_->OnTagChanged(*this, old);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root has no parent to ask, so being in the scene stands in for an active parent.
    RecomputeActive(parent_ ? parent_->activeInHierarchy_ : inScene_);
}

void GameObject::RecomputeActive(bool parentActive) {
    bool now = inScene_ && !destroyed_ && activeSelf_ && parentActive;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    // The new state is stored before the scene hears of it, and the scene is told of switching off
    // as well as on. Parents are reported before their children.
    if (changed && scene_) scene_->OnActivated(*this);
    for (auto* c : children_) c->RecomputeActive(now);
}

GameObject* GameObject::child(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(i)];
}

void GameObject::SetParent(GameObject* p, bool keepWorld) {
    if (p == parent_) return;
    assert(p != this);
    // World values are read while the old parent is still linked, since they are computed through
    // it.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (!p && !inScene_ && scene_) scene_->NoteTemplateRoot(this);
    if (keepWorld) {
        Vec3 ps = p ? p->lossyScale() : Vec3(1);
        // World scale 2 under a parent of scale 4 gives local scale 0.5; the floor keeps a zero
        // parent scale from dividing by zero.
        localScale_ = ws / glm::max(ps, Vec3(1e-6f));
        MarkTransformDirty();
        setPosition(wp);
        setRotation(wr);
    } else {
        MarkTransformDirty();
    }
    RecomputeActive(p ? p->activeInHierarchy_ : inScene_);
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The object is already out of the list, so the largest valid index is one less than before:
    // among three siblings, 10 becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

int GameObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// Searches depth first, so a match deep under the first child wins over a direct child further on.
// The object itself is not tested.
GameObject* GameObject::FindChild(const std::string& n) const {
    for (auto* c : children_) {
        if (c->name_ == n) return c;
        if (auto* g = c->FindChild(n)) return g;
    }
    return nullptr;
}

void GameObject::MarkTransformDirty() {
    worldDirty_ = true;
    ++transformVersion_;
    // The walk does not stop at objects already dirty, so each one's version rises on every change
    // above it.
    for (auto* c : children_) c->MarkTransformDirty();
    if (inScene_ && scene_) scene_->OnTransformChanged(*this);
}

void GameObject::setLocalPosition(Vec3 p) {
    localPos_ = p;
    MarkTransformDirty();
}
void GameObject::setLocalRotation(Quat q) {
    localRot_ = glm::normalize(q);
    MarkTransformDirty();
}
void GameObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    MarkTransformDirty();
}

void GameObject::RefreshWorld() const {
    if (!worldDirty_) return;
    Mat4 local = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1), localScale_);
    if (parent_) {
        world_ = parent_->localToWorld() * local;
        // Rotation is combined from the quaternions instead of being taken out of the matrix,
        // where scale is mixed in.
        worldRot_ = glm::normalize(parent_->rotation() * localRot_);
    } else {
        world_ = local;
        worldRot_ = localRot_;
    }
    worldDirty_ = false;
}

const Mat4& GameObject::localToWorld() const {
    RefreshWorld();
    return world_;
}

Vec3 GameObject::position() const {
    RefreshWorld();
    return Vec3(world_[3]);
}

Quat GameObject::rotation() const {
    RefreshWorld();
    return worldRot_;
}

Vec3 GameObject::lossyScale() const {
    Vec3 s = localScale_;
    // Multiplies axis by axis and ignores the rotations in between, so it is only approximate
    // under a rotated parent with uneven scale.
    for (auto* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void GameObject::setPosition(Vec3 p) {
    if (parent_) {
        // Undoes the parent's transform: with an unrotated parent at x = 10 and scale 2, world x =
        // 14 becomes local x = 2.
        Mat4 inv = glm::inverse(parent_->localToWorld());
        localPos_ = Vec3(inv * Vec4(p, 1));
    } else {
        localPos_ = p;
    }
    MarkTransformDirty();
}

void GameObject::setRotation(Quat q) {
    localRot_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    MarkTransformDirty();
}

// Multiplying on the right turns about the object's own axes; RotateWorld multiplies on the left
// to turn about the world's.
void GameObject::Rotate(Vec3 e) { setLocalRotation(localRot_ * Euler(e)); }

void GameObject::RotateWorld(Vec3 e) { setRotation(Euler(e) * rotation()); }

void GameObject::LookAt(Vec3 worldPoint, Vec3 up) { setRotation(LookRotation(worldPoint - position(), up)); }

void GameObject::AttachComponent(ComponentKind k, std::unique_ptr<Component> c) {
    // The owner is set before the scene or physics is told, as both are handed this object. c must
    // not be null.
    c->owner_ = this;
    components_[k] = std::move(c);
    if (inScene_ && scene_ && ComponentTypes::Of(k).listed) scene_->NoteListed(*this, k);
    if (inScene_ && scene_ && scene_->physics() && scene_->IsPhysicsKind(k))
        scene_->physics()->OnObjectChanged(*this);
}

Behaviour& GameObject::AttachBehaviour(std::unique_ptr<Behaviour> b) {
    b->go_ = this;
    // Taken before the move empties b; it stays valid when the list grows, because only the owning
    // pointers move.
    Behaviour& ref = *b;
    behaviours_.push_back(std::move(b));
    if (inScene_ && scene_) scene_->OnBehaviourAdded(*this, ref);
    return ref;
}

} // namespace fx
