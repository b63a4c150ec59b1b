#include "platform/core/Scene.h"

#include "platform/core/Behaviour.h"
#include "platform/core/ComponentTypes.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

namespace fx {

namespace {
// Waits compare clocks with a little slack so that six frames of 1/60 s pass a 0.1 s wait.
constexpr double kTimeEps = 1e-7;
} // namespace

Scene::Scene() {
    // Room for what a busy frame queues (destroys, tweens, sounds of placed copies), so that the
    // first busy frame of a run does not grow these lists.
    constexpr std::size_t kRoom = 64;
    destroyNow_.reserve(kRoom);
    destroyLater_.reserve(kRoom);
    destroyBatch_.reserve(kRoom);
    tweens_.reserve(kRoom);
    tweenCompletions_.reserve(kRoom);
    pendingWake_.reserve(kRoom);
    dueScratch_.reserve(kRoom);
    pendingStart_.reserve(kRoom);
    startBatch_.reserve(kRoom);
    startKeep_.reserve(kRoom);
}

Scene::~Scene() {
    tearingDown_ = true;
    // Sequences first: their frames may hold handles into objects.
    for (auto& s : sequences_)
        if (s.h) s.h.destroy();
    sequences_.clear();
    tweens_.clear();
    if (physics_)
        for (auto& o : objects_) physics_->OnObjectDestroyed(*o);
    physics_.reset();
    objects_.clear();
    for (Listed& l : listed_) l.objects.clear();
    templateRoots_.clear();
    templates_.clear();
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* Scene::NewObject(const std::string& name, GameObject* parent, bool inScene) {
    // The object and its handles' count in one pooled block.
    auto o = std::allocate_shared<GameObject>(PoolAllocator<GameObject>(), this, name);
    o->id_ = nextId_++;
    GameObject* raw = o.get();
    if (inScene)
        objects_.push_back(std::move(o));
    else
        templates_.push_back(std::move(o));
    if (!inScene && !parent) templateRoots_.push_back(raw);
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    }
    return raw;
}

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
    assert(!parent || parent->inScene());
    GameObject* o = NewObject(name, parent, true);
    EnterScene(o);
    return o;
}

GameObject* Scene::CreateTemplate(const std::string& name, GameObject* parent) {
    assert(!parent || !parent->inScene());
    return NewObject(name, parent, false);
}

void Scene::EnterScene(GameObject* root) {
    // Mark the subtree as in the scene, index tags, register behaviours in creation order.
    std::vector<GameObject*> stack = std::move(walkScratch_);
    std::vector<GameObject*> order = std::move(orderScratch_);
    stack.clear();
    order.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    for (GameObject* o : order) {
        o->inScene_ = true;
        byTag_[o->tag_].push_back(o);
        for (auto& b : o->behaviours_) behaviours_.push_back(b.get());
        NoteListedKinds(*o);
    }
    root->RecomputeActive(root->parent_ ? root->parent_->activeInHierarchy_ : true);
    for (GameObject* o : order)
        if (physics_ && !trial_ && Physical(*o)) physics_->OnObjectChanged(*o);
    walkScratch_ = std::move(stack);
    orderScratch_ = std::move(order);
    AwakeTree(root);
}

void Scene::AwakeTree(GameObject* o) {
    // Awake runs once per behaviour, when its object is first active in the scene; Start is queued.
    if (!o->activeInHierarchy_ || loading_) return;
    for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
        Behaviour* b = o->behaviours_[i].get();
        if (!b->awoken_) {
            b->awoken_ = true;
            b->Awake();
            if (!b->startQueued_) {
                b->startQueued_ = true;
                pendingStart_.push_back(b);
            }
        }
        if (o->destroyed_) return;
    }
    for (std::size_t i = 0; i < o->children_.size(); ++i) AwakeTree(o->children_[i]);
}

std::size_t NewSceneStateSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Scene::SetPhysics(std::unique_ptr<PhysicsBackend> p) {
    physics_ = std::move(p);
    physicsKinds_ = physics_ ? physics_->Kinds() : std::vector<ComponentKind>{};
}

bool Scene::IsPhysicsKind(ComponentKind k) const {
    return std::find(physicsKinds_.begin(), physicsKinds_.end(), k) != physicsKinds_.end();
}

bool Scene::Physical(const GameObject& o) const {
    for (ComponentKind k : physicsKinds_)
        if (o.components_[k]) return true;
    return false;
}

bool Scene::WantsWake(const GameObject& o) {
    for (ComponentKind k : ComponentTypes::Waking())
        if (const Component* c = o.components_[k].get(); c && ComponentTypes::Of(k).wakes(*c)) return true;
    return false;
}

void Scene::WakeComponents(GameObject& o) {
    for (ComponentKind k : ComponentTypes::Waking())
        if (Component* c = o.components_[k].get(); c && ComponentTypes::Of(k).wakes(*c))
            ComponentTypes::Of(k).wake(*c);
}

void Scene::OnActivated(GameObject& o) {
    if (physics_ && !trial_ && Physical(o)) physics_->OnObjectChanged(o);
    if (o.activeInHierarchy_ && o.inScene_ && !suppressAwake_ && !loading_) {
        // Awake only this object's behaviours here; RecomputeActive visits the children itself.
        for (std::size_t i = 0; i < o.behaviours_.size(); ++i) {
            Behaviour* b = o.behaviours_[i].get();
            if (!b->awoken_) {
                b->awoken_ = true;
                b->Awake();
                if (!b->startQueued_) {
                    b->startQueued_ = true;
                    pendingStart_.push_back(b);
                }
            }
        }
    }
    // A component that asks to be woken (a play-on-awake sound) is woken each time its object
    // becomes active, after the object's own Awake (which may switch it off, as a silent
    // explosion does).
    if (o.activeInHierarchy_ && o.inScene_ && !o.destroyed_ && WantsWake(o)) {
        if (suppressAwake_)
            pendingWake_.push_back(o.handle());
        else if (!loading_) // the loader adds components after the object: EndLoading wakes them
            WakeComponents(o);
    }
}

void Scene::WakePending(std::size_t from) {
    if (pendingWake_.size() <= from) return;
    std::vector<Obj> due = std::move(dueScratch_);
    due.assign(pendingWake_.begin() + static_cast<std::ptrdiff_t>(from), pendingWake_.end());
    pendingWake_.resize(from);
    for (const Obj& h : due)
        if (GameObject* o = h.get(); o && o->activeInHierarchy_) WakeComponents(*o);
    due.clear();
    dueScratch_ = std::move(due);
}

void Scene::OnTagChanged(GameObject& o, const std::string& oldTag) {
    auto& v = byTag_[oldTag];
    v.erase(std::remove(v.begin(), v.end(), &o), v.end());
    auto& n = byTag_[o.tag_];
    // Keep creation order within the tag list.
    n.insert(std::upper_bound(n.begin(), n.end(), &o, [](GameObject* a, GameObject* b) { return a->id_ < b->id_; }),
             &o);
}

void Scene::OnTransformChanged(GameObject& o) {
    if (physics_ && !trial_ && Physical(o)) physics_->OnObjectChanged(o);
}

void Scene::OnBehaviourAdded(GameObject& o, Behaviour& b) {
    behaviours_.push_back(&b);
    if (o.activeInHierarchy_ && !b.awoken_ && !loading_) {
        b.awoken_ = true;
        b.Awake();
        b.startQueued_ = true;
        pendingStart_.push_back(&b);
    }
}

void Scene::CloneMap::Clear() {
    objects.clear();
    objectsBySource.clear();
    behaviours.clear();
    behavioursBySource.clear();
}

void Scene::CloneMap::Seal() {
    objectsBySource.assign(objects.begin(), objects.end());
    behavioursBySource.assign(behaviours.begin(), behaviours.end());
    std::sort(objectsBySource.begin(), objectsBySource.end());
    std::sort(behavioursBySource.begin(), behavioursBySource.end());
}

namespace {
template <class P, class K> auto FindPair(const std::vector<P>& sorted, K* key) -> decltype(sorted[0].second) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key, [](const P& p, K* k) { return p.first < k; });
    return it != sorted.end() && it->first == key ? it->second : nullptr;
}
} // namespace

GameObject* Scene::CloneMap::Find(GameObject* src) const {
    return FindPair(objectsBySource, src);
}
Behaviour* Scene::CloneMap::Find(Behaviour* src) const {
    return FindPair(behavioursBySource, src);
}

GameObject* Scene::CloneTree(GameObject* src, GameObject* parent, CloneMap& map, bool inScene) {
    GameObject* c = NewObject(src->name_, nullptr, inScene);
    if (parent) {
        c->parent_ = parent;
        parent->children_.push_back(c);
    }
    FillClone(src, c, map, inScene);
    return c;
}

void Scene::FillClone(GameObject* src, GameObject* c, CloneMap& map, bool inScene) {
    map.objects.emplace_back(src, c);
    c->tag_ = src->tag_;
    c->activeSelf_ = src->activeSelf_;
    c->localPos_ = src->localPos_;
    c->localRot_ = src->localRot_;
    c->localScale_ = src->localScale_;
    c->worldDirty_ = true;
    for (int k = 0; k < ComponentTypes::count(); ++k)
        if (src->components_[k]) {
            c->components_[k] = src->components_[k]->Clone();
            c->components_[k]->owner_ = c;
        }
    for (auto& b : src->behaviours_) {
        auto nb = b->Clone();
        nb->go_ = c;
        map.behaviours.emplace_back(b.get(), nb.get());
        c->behaviours_.push_back(std::move(nb));
    }
    c->behaviours_.reserve(src->behaviours_.size());
    c->children_.reserve(src->children_.size());
    for (GameObject* ch : src->children_) CloneTree(ch, c, map, inScene);
}

void Scene::RegisterSubtree(GameObject* root) {
    std::vector<GameObject*> stack = std::move(walkScratch_);
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->inScene_ = true;
        byTag_[o->tag_].push_back(o);
        for (auto& b : o->behaviours_) behaviours_.push_back(b.get());
        NoteListedKinds(*o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    walkScratch_ = std::move(stack);
}

void Scene::CopyInto(GameObject* templ, GameObject* target) {
    assert(target->behaviours_.empty() && target->children_.empty());
    CloneMap map;
    const bool inScene = target->inScene_;
    std::string oldTag = target->tag_;
    if (inScene) {
        auto& tl = byTag_[oldTag];
        tl.erase(std::remove(tl.begin(), tl.end(), target), tl.end());
        target->inScene_ = false; // re-registered below with its new tag and behaviours
    }
    FillClone(templ, target, map, inScene);
    RemapCopy(map);
    if (inScene) {
        RegisterSubtree(target);
        // Keep tag lists in creation order (the target is older than its new children).
        for (auto& [tag, list] : byTag_)
            std::stable_sort(list.begin(), list.end(), [](GameObject* a, GameObject* b) { return a->id_ < b->id_; });
        suppressAwake_ = true;
        target->RecomputeActive(target->parent_ ? target->parent_->activeInHierarchy_ : true);
        suppressAwake_ = false;
    }
    target->MarkTransformDirty();
}

namespace {
// Points handles that referred inside the source hierarchy at the copy.
class Remapper : public FieldVisitor {
  public:
    explicit Remapper(const Scene::CloneMap& m) : map_(m) {}
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, Vec2&) override {}
    void Field(const char*, Vec3&) override {}
    void Field(const char*, Color&) override {}
    void Field(const char*, Ease&) override {}
    void Field(const char*, Material*&) override {}
    void Field(const char*, Vec3List&) override {}
    void Field(const char*, Obj& v) override { Remap(v); }
    void Field(const char*, std::vector<Obj>& v) override {
        for (auto& o : v) Remap(o);
    }
    void FieldRef(const char*, RefBase& r, const char*) override { RemapRef(r); }
    void FieldRefList(const char*, RefListAccess list) override {
        for (std::size_t i = 0; i < list.size(); ++i) RemapRef(list.at(i));
    }

  private:
    void Remap(Obj& o) {
        if (GameObject* c = map_.Find(o.get())) o = c->handle();
    }
    void RemapRef(RefBase& r) {
        if (Behaviour* c = map_.Find(r.getBase())) r = RefBase(c);
    }
    const Scene::CloneMap& map_;
};
} // namespace

GameObject* Scene::Instantiate(GameObject* templ, Vec3 pos, Quat rot, GameObject* parent) {
    // An Awake may place copies of its own: each call plays only the sounds of its own copy.
    const std::size_t sounds = pendingWake_.size();
    GameObject* c = CloneIntoScene(templ, parent);
    if (!c) return nullptr;
    c->setPosition(pos);
    c->setRotation(rot);
    AwakeTree(c);
    WakePending(sounds);
    return c;
}

GameObject* Scene::Instantiate(GameObject* templ, GameObject* parent) {
    const std::size_t sounds = pendingWake_.size();
    GameObject* c = CloneIntoScene(templ, parent);
    if (c) AwakeTree(c);
    WakePending(sounds);
    return c;
}

void Scene::RemapCopy(CloneMap& map) {
    map.Seal();
    Remapper rm(map);
    auto mapObj = [&map](GameObject* o) -> GameObject* { return map.Find(o); };
    for (auto& [src, dst] : map.objects) {
        for (auto& b : dst->behaviours_) b->VisitFields(rm);
        for (auto& c : dst->components_)
            if (c) c->RemapHandles(mapObj);
    }
}

GameObject* Scene::CopyAsTemplate(GameObject* templ, GameObject* parent) {
    CloneMap map = std::move(cloneScratch_);
    map.Clear();
    GameObject* c = CloneTree(templ, parent, map, false);
    RemapCopy(map);
    cloneScratch_ = std::move(map);
    return c;
}

void Scene::EndLoading() {
    loading_ = false;
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->parent_) roots.push_back(o.get());
    for (GameObject* r : roots) AwakeTree(r);
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyed_) WakeComponents(*o);
}

void Scene::BeginTrial() {
    trial_ = true;
    loading_ = true;
    trialFirstId_ = nextId_;
    trialTemplates_ = templates_.size();
    trialRoots_ = templateRoots_.size();
    trialSky_ = sky;
    for (auto& st : states_)
        if (st) st->BeginTrial();
}

void Scene::EndTrial() {
    // The trial's objects go as a destroy would take them; none was awoken, so no OnDestroy runs.
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (o->id_ >= trialFirstId_ && (!o->parent_ || o->parent_->id_ < trialFirstId_)) roots.push_back(o.get());
    for (GameObject* r : roots) DestroyNow(r);
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    pendingWake_.erase(
        std::remove_if(pendingWake_.begin(), pendingWake_.end(), [](const Obj& h) { return !h.get(); }),
        pendingWake_.end());
    templateRoots_.resize(trialRoots_);
    templates_.resize(trialTemplates_);
    // What the modules keep (the materials) goes back to what it was.
    for (auto& st : states_)
        if (st) st->EndTrial();
    sky = trialSky_;
    nextId_ = trialFirstId_;
    loading_ = false;
    trial_ = false;
}

GameObject* Scene::CloneIntoScene(GameObject* templ, GameObject* parent) {
    if (!templ) {
        LogWarning("Instantiate: no template");
        return nullptr;
    }
    CloneMap map = std::move(cloneScratch_);
    map.Clear();
    GameObject* c = CloneTree(templ, nullptr, map);
    RemapCopy(map);
    cloneScratch_ = std::move(map);
    // Into the scene without waking: the caller places the copy first, so Awake sees its place.
    RegisterSubtree(c);
    if (parent) {
        c->parent_ = parent;
        parent->children_.push_back(c);
    }
    c->MarkTransformDirty();
    // A copy is active when its template's root is: templates are "inactive" only by being outside.
    suppressAwake_ = true;
    c->RecomputeActive(parent ? parent->activeInHierarchy_ : true);
    suppressAwake_ = false;
    return c;
}

void Scene::Destroy(GameObject* o, float delay) {
    if (!o || o->destroyed_) return;
    if (!o->inScene_) {
        LogWarning("Destroy of a template ignored: " + o->name_);
        return;
    }
    if (delay > 0.0f) {
        destroyLater_.emplace_back(time_ + delay, o->handle());
        return;
    }
    if (o->destroyQueued_) return;
    o->destroyQueued_ = true;
    destroyNow_.push_back(o);
}

GameObject* Scene::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_) out.push_back(o);
    return out;
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_) out.push_back(o.get());
    return out;
}

GameObject* Scene::FindTemplate(const std::string& name) const {
    for (GameObject* o : templateRoots_)
        if (!o->parent_ && o->name_ == name) return o;
    return nullptr;
}

void Scene::NoteTemplateRoot(GameObject* o) {
    auto at = std::lower_bound(templateRoots_.begin(), templateRoots_.end(), o,
                               [](const GameObject* a, const GameObject* b) { return a->id_ < b->id_; });
    if (at == templateRoots_.end() || *at != o) templateRoots_.insert(at, o);
}

// ---------------------------------------------------------------------------------------------
// The frame

void Scene::Frame(double realSeconds) {
    LogBook::Scope keep(log_); // what the frame logs is this game's
    // Time: a hitch never runs away with the fixed steps.
    unscaledDelta_ = std::min(std::max(realSeconds, 0.0), kMaxFrame);
    deltaTime_ = unscaledDelta_ * static_cast<double>(timeScale);
    ++frame_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDelta_;
    clock_.time = time_;
    clock_.frame = frame_;

    // 1. Input was fed by the host before this call; the modules take theirs (UI buttons their
    //    presses); results of worker threads arrive here.
    RunFrameHooks(FramePhase::Input);
    DrainPosted();
    // 2. Start of behaviours that have not started (objects created since the last frame).
    RunPendingStarts();
    // 3. Fixed steps: FixedUpdate, one physics step, the contacts that began in it.
    RunFixedSteps();
    // 4. Update. Objects created during the fixed steps are started before Update reaches them.
    RunPendingStarts();
    ForEachBehaviour([](Behaviour* b) { b->Update(); });
    // 5. Timed sequences resume (after Update, so they see this frame's state).
    ResumeSequences();
    // 6. Tweens advance; their completion actions run here. Then the modules' hooks of this phase:
    //    animators advance, and their clip events (the throw clip's Throw) call into the game here.
    AdvanceTweens();
    RunFrameHooks(FramePhase::AfterTweens);
    // 7. LateUpdate: followers read the positions that Update, sequences and tweens left.
    ForEachBehaviour([](Behaviour* b) { b->LateUpdate(); });
    // 8. End-of-frame destroys (and delayed ones that are due), then a requested scene load:
    //    last, so that nothing of the old scene runs after its objects are gone.
    ProcessDestroys();
    if (pendingScene_ >= 0) SwitchScene();
    // 9. Rendering is the host's, after this returns.
}

template <class F> void Scene::ForEachBehaviour(F&& f) {
    // Behaviours added during the walk are not reached in this pass.
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->enabled) continue;
        GameObject* o = b->go_;
        if (!o->activeInHierarchy_ || o->destroyed_) continue;
        f(b);
    }
}

void Scene::RunPendingStarts() {
    // Starting may create objects that need starting too; loop until none is left that can start.
    std::size_t guard = 0;
    std::vector<Behaviour*> batch = std::move(startBatch_);
    std::vector<Behaviour*> keep = std::move(startKeep_);
    while (!pendingStart_.empty() && guard++ < 64) {
        batch.clear();
        keep.clear();
        batch.swap(pendingStart_);
        for (Behaviour* b : batch) {
            GameObject* o = b->go_;
            if (o->destroyed_) continue;
            if (!o->activeInHierarchy_ || !b->enabled) {
                keep.push_back(b);
                continue;
            }
            b->started_ = true;
            b->Start();
        }
        // Those waiting for activation stay queued; re-add them behind any new ones.
        bool onlyWaiting = pendingStart_.empty();
        pendingStart_.insert(pendingStart_.end(), keep.begin(), keep.end());
        if (onlyWaiting) break;
    }
    batch.clear();
    keep.clear();
    startBatch_ = std::move(batch);
    startKeep_ = std::move(keep);
}

void Scene::RunFixedSteps() {
    fixedAccumulator_ += deltaTime_;
    while (fixedAccumulator_ + kTimeEps >= fixedStep) {
        fixedAccumulator_ -= fixedStep;
        RunPendingStarts();
        ForEachBehaviour([](Behaviour* b) { b->FixedUpdate(); });
        if (physics_) {
            contacts_.clear();
            physics_->Step(static_cast<float>(fixedStep), contacts_);
            DispatchContacts();
        }
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Scene::DispatchContacts() {
    auto send = [this](GameObject* self, GameObject* other, bool trigger) {
        if (!self->activeInHierarchy_ || self->destroyed_) return;
        // Copy: a handler may add behaviours. (Handlers never dispatch contacts themselves, so one
        // scratch list serves every call.)
        std::vector<Behaviour*>& bs = contactReceivers_;
        bs.clear();
        for (auto& b : self->behaviours_) bs.push_back(b.get());
        for (Behaviour* b : bs) {
            if (!b->enabled || !b->started_ || !self->activeInHierarchy_) continue;
            if (trigger)
                b->OnTriggerEnter(*other);
            else
                b->OnCollisionEnter(*other);
        }
    };
    for (const ContactEvent& c : contacts_) {
        GameObject* a = c.a.get();
        GameObject* b = c.b.get();
        if (!a || !b) continue;
        send(a, b, c.trigger);
        send(b, a, c.trigger);
    }
}

SequenceHandle Scene::StartSequence(Behaviour* owner, Co co) {
    Co::Handle h = co.release();
    if (!h) return {};
    std::uint64_t id = nextSeq_++;
    // Its waits read this scene's clock. It runs at once up to its first wait.
    h.promise().clock = &clock_;
    h.resume();
    if (h.done()) {
        h.destroy();
        return SequenceHandle(id);
    }
    sequences_.push_back(SeqEntry{id, owner ? owner->gameObject()->handle() : Obj(), owner, h});
    return SequenceHandle(id);
}

void Scene::StopSequence(SequenceHandle hd) {
    for (auto& s : sequences_)
        if (s.id == hd.id() && s.h) {
            s.h.destroy();
            s.h = {};
        }
}

void Scene::StopAllSequences(Behaviour* owner) {
    for (auto& s : sequences_)
        if (s.ownerBehaviour == owner && s.h) {
            s.h.destroy();
            s.h = {};
        }
}

std::size_t Scene::liveSequences() const {
    std::size_t n = 0;
    for (auto& s : sequences_)
        if (s.h) ++n;
    return n;
}

bool Scene::StepSequence(Co::Handle h) {
    Wait& w = h.promise().wait;
    if (w.kind == Wait::Kind::Child) {
        auto child = Co::Handle::from_address(w.child.address());
        if (!child.done()) StepSequence(child);
        if (!child.done()) return false;
        w.kind = Wait::Kind::None;
        h.resume();
        return h.done();
    }
    if (w.frame >= frame_) return false; // never resumes in the frame in which it began to wait
    bool ready = false;
    switch (w.kind) {
    case Wait::Kind::None:
    case Wait::Kind::Frame: ready = true; break;
    case Wait::Kind::Seconds: ready = time_ + kTimeEps >= w.until; break;
    case Wait::Kind::Until: ready = w.condition && w.condition(); break;
    case Wait::Kind::Child: break;
    }
    if (!ready) return false;
    w.kind = Wait::Kind::None;
    h.resume();
    return h.done();
}

void Scene::ResumeSequences() {
    // Delayed calls share the phase.
    if (!delayed_.empty()) {
        std::vector<Delayed> due;
        for (auto it = delayed_.begin(); it != delayed_.end();) {
            if (it->frame < frame_ && time_ + kTimeEps >= it->at) {
                due.push_back(std::move(*it));
                it = delayed_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& d : due) d.fn();
    }
    // Sequences started during this walk are appended and first resume in a later frame.
    const std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Co::Handle h = sequences_[i].h;
        if (!h) continue;
        if (sequences_[i].ownerBehaviour) {
            GameObject* o = sequences_[i].owner.get();
            if (!o || o->destroyed_) {
                h.destroy();
                sequences_[i].h = {};
                continue;
            }
            // Like the engine's coroutines, a sequence pauses while its object is inactive.
            if (!o->activeInHierarchy_) continue;
        }
        if (StepSequence(h)) {
            // The entry may have moved if the step started new sequences.
            for (auto& s : sequences_)
                if (s.h == h) {
                    s.h.destroy();
                    s.h = {};
                    break;
                }
        }
    }
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](const SeqEntry& s) { return !s.h; }),
                     sequences_.end());
}

void Scene::DelayedCall(float seconds, std::function<void()> fn) {
    delayed_.push_back(Delayed{time_ + seconds, frame_, std::move(fn)});
}

void Scene::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(postMutex_);
    posted_.push_back(std::move(fn));
}

void Scene::DrainPosted() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        run.swap(posted_);
    }
    for (auto& f : run) f();
}

// ---------------------------------------------------------------------------------------------
// Tweens

TweenHandle Scene::StartTween(TweenSpec desc) {
    GameObject* o = desc.target.get();
    if (!o) return {};
    TweenEntry t;
    t.id = nextTween_++;
    t.start = time_;
    t.frame = frame_;
    switch (desc.property) {
    case TweenProperty::Position:
    case TweenProperty::PositionAxis: t.from = o->position(); break;
    case TweenProperty::LocalPosition:
    case TweenProperty::LocalPositionAxis: t.from = o->localPosition(); break;
    case TweenProperty::LocalScale:
    case TweenProperty::LocalScaleAxis: t.from = o->localScale(); break;
    case TweenProperty::Rotation:
        t.fromRot = o->rotation();
        t.toRot = Euler(desc.to);
        break;
    case TweenProperty::LocalRotation:
        t.fromRot = o->localRotation();
        t.toRot = Euler(desc.to);
        break;
    }
    t.desc = std::move(desc);
    TweenHandle h(t.id);
    tweens_.push_back(std::move(t));
    return h;
}

void Scene::KillTweens(GameObject* o) {
    for (auto& t : tweens_)
        if (t.desc.target.get() == o) t.dead = true;
}

std::size_t Scene::liveTweens() const {
    std::size_t n = 0;
    for (auto& t : tweens_)
        if (!t.dead) ++n;
    return n;
}

void Scene::ApplyTween(TweenEntry& t, float p) {
    GameObject* o = t.desc.target.get();
    if (!o) return;
    float e = Evaluate(t.desc.ease, p);
    auto axisOf = [&](Vec3 cur) {
        Vec3 v = cur;
        v[t.desc.axis] = t.from[t.desc.axis] + (t.desc.to[t.desc.axis] - t.from[t.desc.axis]) * e;
        return v;
    };
    switch (t.desc.property) {
    case TweenProperty::Position: o->setPosition(LerpUnclamped(t.from, t.desc.to, e)); break;
    case TweenProperty::LocalPosition: o->setLocalPosition(LerpUnclamped(t.from, t.desc.to, e)); break;
    case TweenProperty::PositionAxis: o->setPosition(axisOf(o->position())); break;
    case TweenProperty::LocalPositionAxis: o->setLocalPosition(axisOf(o->localPosition())); break;
    case TweenProperty::LocalScale: o->setLocalScale(LerpUnclamped(t.from, t.desc.to, e)); break;
    case TweenProperty::LocalScaleAxis: o->setLocalScale(axisOf(o->localScale())); break;
    case TweenProperty::Rotation:
    case TweenProperty::LocalRotation: {
        Quat b = t.toRot;
        if (glm::dot(t.fromRot, b) < 0) b = -b; // the shorter way
        Quat q = glm::normalize(glm::slerp(t.fromRot, b, e));
        if (t.desc.property == TweenProperty::Rotation)
            o->setRotation(q);
        else
            o->setLocalRotation(q);
        break;
    }
    }
}

void Scene::AdvanceTweens() {
    const std::size_t n = tweens_.size();
    // Completion actions never advance tweens themselves, so the scratch list is free here.
    std::vector<std::function<void()>>& completions = tweenCompletions_;
    completions.clear();
    for (std::size_t i = 0; i < n; ++i) {
        TweenEntry& t = tweens_[i];
        if (t.dead) continue;
        GameObject* o = t.desc.target.get();
        if (!o || o->destroyed_) {
            t.dead = true;
            continue;
        }
        if (t.frame >= frame_) continue; // first moves in the frame after it was made
        double elapsed = time_ - t.start;
        float dur = t.desc.duration;
        if (dur <= 0) {
            ApplyTween(t, 1.0f);
            t.dead = true;
            if (t.desc.onComplete) completions.push_back(std::move(t.desc.onComplete));
            continue;
        }
        double p = elapsed / dur;
        if (t.desc.yoyo) {
            double cycle = std::fmod(p, 2.0);
            float q = static_cast<float>(cycle <= 1.0 ? cycle : 2.0 - cycle);
            ApplyTween(t, q);
            continue;
        }
        if (p + kTimeEps >= 1.0) {
            ApplyTween(t, 1.0f);
            t.dead = true;
            if (t.desc.onComplete) completions.push_back(std::move(t.desc.onComplete));
        } else {
            ApplyTween(t, static_cast<float>(p));
        }
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const TweenEntry& t) { return t.dead; }),
                  tweens_.end());
    // Completion actions run after the walk: they may start or kill tweens.
    for (auto& f : completions) f();
    completions.clear();
}

void Scene::RunFrameHooks(FramePhase phase) {
    for (void (*hook)(Scene&) : FrameHooks(phase)) hook(*this);
}

void Scene::NoteListed(GameObject& o, ComponentKind k) {
    if (!o.inScene_ || !o.components_[k]) return;
    Listed& l = listed_[k];
    if (!l.objects.empty() && (l.objects.back() == &o || l.objects.back()->id() > o.id())) l.unsorted = true;
    l.objects.push_back(&o);
}

void Scene::NoteListedKinds(GameObject& o) {
    for (ComponentKind k : ComponentTypes::Listed()) NoteListed(o, k);
}

const std::vector<GameObject*>& Scene::ObjectsCarrying(ComponentKind k) {
    Listed& l = listed_[k];
    if (l.unsorted) {
        l.unsorted = false;
        std::sort(l.objects.begin(), l.objects.end(),
                  [](const GameObject* x, const GameObject* y) { return x->id() < y->id(); });
        l.objects.erase(std::unique(l.objects.begin(), l.objects.end()), l.objects.end());
    }
    return l.objects;
}

// ---------------------------------------------------------------------------------------------
// Destroys

void Scene::ProcessDestroys() {
    for (auto it = destroyLater_.begin(); it != destroyLater_.end();) {
        GameObject* o = it->second.get();
        if (!o) {
            it = destroyLater_.erase(it);
        } else if (time_ + kTimeEps >= it->first) {
            Destroy(o);
            it = destroyLater_.erase(it);
        } else {
            ++it;
        }
    }
    // OnDestroy may destroy more; those go in the same pass.
    std::size_t guard = 0;
    while (!destroyNow_.empty() && guard++ < 16) {
        // Held by handle: an object queued after its parent (or other ancestor) is freed with it.
        // (The batch's list is kept between frames: ProcessDestroys never runs inside itself.)
        std::vector<Obj>& batch = destroyBatch_;
        batch.clear();
        for (GameObject* o : destroyNow_) batch.push_back(o->handle());
        destroyNow_.clear();
        for (const Obj& h : batch)
            if (GameObject* o = h.get()) DestroyNow(o);
        batch.clear();
    }
    if (behavioursDirty_) {
        behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                           [](Behaviour* b) { return b->go_->destroyed_; }),
                            pendingStart_.end());
        behavioursDirty_ = false;
    }
}

void Scene::SwitchScene() {
    const int index = pendingScene_;
    pendingScene_ = -1;
    // Sequences first: their frames may hold handles into the objects about to go.
    for (auto& q : sequences_)
        if (q.h) q.h.destroy();
    sequences_.clear();
    tweens_.clear();
    delayed_.clear();
    destroyLater_.clear();
    for (auto& st : states_)
        if (st) st->OnSceneSwitch();
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->parent_ && !o->destroyed_) roots.push_back(o.get());
    for (GameObject* r : roots) Destroy(r);
    // OnDestroy may ask for more destroys (or start sequences); those go too.
    ProcessDestroys();
    for (auto& q : sequences_)
        if (q.h) q.h.destroy();
    sequences_.clear();
    tweens_.clear();
    delayed_.clear();
    pendingStart_.clear();
    sceneIndex_ = index;
    if (!sceneLoader) {
        LogWarning("LoadScene(" + std::to_string(index) + "): this scene has no scene list");
        return;
    }
    if (!sceneLoader(index)) LogWarning("LoadScene(" + std::to_string(index) + "): the scene did not load cleanly");
}

void Scene::DestroyNow(GameObject* root) {
    if (root->destroyed_) return;
    // Collect the subtree (children first is not needed: OnDestroy order is parent then children).
    // OnDestroy may destroy more objects (a nested call): each call keeps its own lists.
    std::vector<GameObject*> order, stack;
    if (!destroyScratch_.empty()) {
        order.swap(destroyScratch_.back().first);
        stack.swap(destroyScratch_.back().second);
        destroyScratch_.pop_back();
    }
    order.clear();
    stack.assign(1, root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_) continue;
        order.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    for (GameObject* o : order) {
        for (auto& b : o->behaviours_)
            if (b->awoken_) b->OnDestroy();
    }
    for (GameObject* o : order) {
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
        if (physics_ && !trial_ && Physical(*o)) physics_->OnObjectDestroyed(*o);
        auto& tl = byTag_[o->tag_];
        tl.erase(std::remove(tl.begin(), tl.end(), o), tl.end());
        for (auto& b : o->behaviours_) {
            auto bi = std::find(behaviours_.begin(), behaviours_.end(), b.get());
            if (bi != behaviours_.end()) *bi = nullptr;
            StopAllSequences(b.get());
        }
        behavioursDirty_ = true;
    }
    if (root->parent_) {
        auto& sib = root->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), root), sib.end());
        root->parent_ = nullptr;
    }
    // Free: drop the scene's strong references; weak handles now test empty. The scene holds no
    // object destroyed before this call, so its destroyed ones are exactly this subtree.
    for (auto& t : tweens_)
        if (GameObject* o = t.desc.target.get(); o && o->destroyed_) t.dead = true;
    for (ComponentKind k : ComponentTypes::Listed())
        std::erase_if(listed_[k].objects, [](const GameObject* o) { return o->destroyed_; });
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::shared_ptr<GameObject>& p) { return p->destroyed_; }),
                   objects_.end());
    destroyScratch_.emplace_back(std::move(order), std::move(stack));
}

} // namespace fx
