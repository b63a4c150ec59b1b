#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsBody.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace fx {

namespace {

// A solid pair counts as touching while its manifold holds a point closer than this (metres);
// Bullet keeps resting contacts a little apart or a little inside each other.
constexpr float kTouchDistance = 0.01f;
constexpr float kMinExtent = 1e-4f; // shapes of zero-scaled objects shrink to this, never to nothing

/// Ordered pair of creation ids: the key of a contact, lower id first.
struct PairKey {
    std::uint64_t lo = 0, hi = 0;
    auto operator<=>(const PairKey&) const = default;
};

/// A broadphase pair of a trigger and a dynamic or kinematic body, and its state.
struct TriggerPair {
    PairKey key;
    PhysicsBody* a;
    PhysicsBody* b;
    bool overlapping = false; // at the last contact pass
    bool known = false;       // the pair was there at the last contact pass
    bool gone = false;        // left the broadphase since (it may come back before the next pass)
};

/// A touching solid pair, with its bodies (a body that goes removes its pairs first).
struct SolidPair {
    PairKey key;
    PhysicsBody* a;
    PhysicsBody* b;
};

const PairKey& KeyOfPair(const SolidPair& p) {
    return p.key;
}
const PairKey& KeyOfPair(const PairKey& k) {
    return k;
}

struct PendingEvent {
    PairKey key;
    PhysicsBody* a;
    PhysicsBody* b;
    bool trigger;
};

PhysicsBody* BodyOf(const btCollisionObject* co) {
    return static_cast<PhysicsBody*>(co->getUserPointer());
}

PairKey KeyOf(PhysicsBody*& a, PhysicsBody*& b) {
    if (a->id > b->id) std::swap(a, b);
    return {a->id, b->id};
}

// Bullet runs its narrow phase only where it produces a response: at least one dynamic body and no
// trigger. Trigger pairs get an exact test of our own after the step (see CollectTriggers).
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    int fa = a->getUserIndex(), fb = b->getUserIndex();
    if ((fa | fb) & kBodyTrigger) return;
    if (!((fa | fb) & kBodyDynamic)) return;
    if (!a->isActive() && !b->isActive()) return; // as Bullet would decide, without its calls
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

/// Bullet's dispatcher, keeping each body's list of manifolds: the contacts of the few bodies that
/// moved are read without a walk over every manifold of the world.
class TrackingDispatcher : public btCollisionDispatcher {
  public:
    using btCollisionDispatcher::btCollisionDispatcher;
    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override {
        btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
        for (const btCollisionObject* co : {b0, b1})
            if (PhysicsBody* b = BodyOf(co)) b->manifolds.push_back(m);
        return m;
    }
    /// The objects awake in this step (set by the world before its narrow phase, for that one pass).
    const std::vector<btCollisionObject*>* awake = nullptr;

    /// Bullet's pass over the pairs, without its callback object and function pointer per pair
    /// (the near callback keeps every pair, so none is removed on the way). The near callback skips
    /// a pair of two sleeping bodies, a trigger or no dynamic body: when the world has said which
    /// objects are awake, only their solid pairs are visited, in the order of the pair array (the
    /// order their manifolds are made in).
    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                   btDispatcher* d) override {
        const std::vector<btCollisionObject*>* list = std::exchange(awake, nullptr);
        if (info.m_deterministicOverlappingPairs)
            return btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, d);
        if (list && AwakePairs(*cache, *list)) {
            for (btBroadphasePair* pair : pairs_)
                NearCallback(*pair, *this, info);
            return;
        }
        btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
            NearCallback(pairs[i], *this, info);
    }
    void releaseManifold(btPersistentManifold* m) override {
        for (const btCollisionObject* co : {m->getBody0(), m->getBody1()})
            if (PhysicsBody* b = BodyOf(co)) {
                auto& list = b->manifolds;
                auto it = std::find(list.begin(), list.end(), m);
                if (it == list.end()) continue;
                *it = list.back();
                list.pop_back();
            }
        btCollisionDispatcher::releaseManifold(m);
    }

  private:
    bool AwakePairs(btOverlappingPairCache& cache, const std::vector<btCollisionObject*>& list) {
        pairs_.clear();
        for (btCollisionObject* co : list)
            for (PhysicsBody* p : BodyOf(co)->solidPartners) {
                btBroadphasePair* pair =
                    cache.findPair(co->getBroadphaseHandle(), p->body->getBroadphaseHandle());
                if (!pair) return false; // out of step with the cache: walk them all
                pairs_.push_back(pair);
            }
        std::sort(pairs_.begin(), pairs_.end());
        pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
        return true;
    }
    std::vector<btBroadphasePair*> pairs_;
};

/// Bullet's pair cache, keeping the list of its trigger pairs in step (sorted by key): the trigger
/// contacts walk those, not every pair of the world.
class TriggerPairCache : public btHashedOverlappingPairCache {
  public:
    std::vector<TriggerPair> pairs;

    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
        int before = getNumOverlappingPairs();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(p0, p1);
        if (getNumOverlappingPairs() == before) return pair; // there already, or filtered out
        PhysicsBody* a = nullptr;
        PhysicsBody* b = nullptr;
        if (BothBodies(p0, p1, a, b)) {
            a->pairedWith.push_back(b);
            b->pairedWith.push_back(a);
        }
        if (PhysicsBody* x = IslandBody(p0)) {
            if (PhysicsBody* y = IslandBody(p1)) {
                x->islandPartners.push_back(y);
                y->islandPartners.push_back(x);
            }
        }
        if (SolidBodies(p0, p1, a, b)) {
            a->solidPartners.push_back(b);
            b->solidPartners.push_back(a);
        }
        if (!TriggerBodies(p0, p1, a, b)) return pair;
        PairKey key = KeyOf(a, b);
        auto it = Find(key);
        if (it != pairs.end() && it->key == key) {
            // Back before the contact pass that would have dropped it: its state holds. (A body
            // rebuilt in between keeps its id, so the bodies are taken anew.)
            it->a = a;
            it->b = b;
            it->gone = false;
        } else {
            pairs.insert(it, TriggerPair{key, a, b});
        }
        return pair;
    }
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* d) override {
        int before = getNumOverlappingPairs();
        void* data = btHashedOverlappingPairCache::removeOverlappingPair(p0, p1, d);
        if (getNumOverlappingPairs() == before) return data;
        PhysicsBody* a = nullptr;
        PhysicsBody* b = nullptr;
        if (BothBodies(p0, p1, a, b)) {
            DropPartner(a->pairedWith, b);
            DropPartner(b->pairedWith, a);
        }
        if (PhysicsBody* x = IslandBody(p0)) {
            if (PhysicsBody* y = IslandBody(p1)) {
                DropPartner(x->islandPartners, y);
                DropPartner(y->islandPartners, x);
            }
        }
        if (SolidBodies(p0, p1, a, b)) {
            DropPartner(a->solidPartners, b);
            DropPartner(b->solidPartners, a);
        }
        if (!TriggerBodies(p0, p1, a, b)) return data;
        PairKey key = KeyOf(a, b);
        auto it = Find(key);
        if (it != pairs.end() && it->key == key) it->gone = true; // its bodies may go next
        return data;
    }

    // A body that leaves the world: Bullet cleans, then removes, the pairs of its proxy in one walk
    // each over every pair of the world. These visit the body's own pairs in the order those walks
    // would meet them, so the pair array, and the manifolds freed on the way, end up as they would.
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* d) override {
        // The walk cleans the pairs in the order of the array, and moves none.
        if (!OwnPairs(proxy)) return btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, d);
        std::sort(own_.begin(), own_.end());
        for (btBroadphasePair* pair : own_)
            cleanOverlappingPair(*pair, d);
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* d) override {
        // The walk goes from the front; each removal moves the last pair into the hole, where the
        // walk looks next. So the pairs go lowest index first, and a pair of the proxy that was
        // last goes right after the one whose place it took.
        if (OwnPairs(proxy)) {
            const btBroadphasePair* base = getOverlappingPairArrayPtr();
            index_.clear();
            for (const btBroadphasePair* pair : own_)
                index_.push_back(static_cast<int>(pair - base));
            std::sort(index_.begin(), index_.end());
            std::size_t next = 0;
            while (next < index_.size()) {
                const int i = index_[next];
                const int last = getNumOverlappingPairs() - 1;
                btBroadphasePair& pair = getOverlappingPairArrayPtr()[i];
                if (pair.m_pProxy0 != proxy && pair.m_pProxy1 != proxy) break; // not as expected
                removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, d);
                if (i != last && index_.back() == last && index_.size() - 1 > next)
                    index_.pop_back(); // it is at i now, and goes next
                else
                    ++next;
            }
            auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (next == index_.size() && BodyOf(co)->pairedWith.empty()) return;
        }
        // Out of step with the cache (or a proxy of no body): Bullet's walk does the rest.
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, d);
    }

  private:
    /// The pairs of the proxy's body, from its partners (false when the proxy has no body, or a
    /// partner's pair is not in the cache).
    bool OwnPairs(btBroadphaseProxy* proxy) {
        own_.clear();
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        PhysicsBody* b = co ? BodyOf(co) : nullptr;
        if (!b) return false;
        for (PhysicsBody* p : b->pairedWith) {
            btBroadphasePair* pair = findPair(proxy, p->body->getBroadphaseHandle());
            if (!pair) return false;
            own_.push_back(pair);
        }
        return true;
    }
    std::vector<btBroadphasePair*> own_;
    std::vector<int> index_;
    static bool BothBodies(btBroadphaseProxy* p0, btBroadphaseProxy* p1, PhysicsBody*& a, PhysicsBody*& b) {
        auto* ca = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* cb = static_cast<btCollisionObject*>(p1->m_clientObject);
        a = ca ? BodyOf(ca) : nullptr;
        b = cb ? BodyOf(cb) : nullptr;
        return a && b;
    }
    /// The body of a proxy whose pairs join Bullet's simulation islands (findUnions' test).
    static PhysicsBody* IslandBody(btBroadphaseProxy* p) {
        auto* co = static_cast<btCollisionObject*>(p->m_clientObject);
        return co && co->mergesSimulationIslands() ? BodyOf(co) : nullptr;
    }
    /// The bodies of a pair the narrow phase may run on: no trigger, a dynamic body.
    static bool SolidBodies(btBroadphaseProxy* p0, btBroadphaseProxy* p1, PhysicsBody*& a, PhysicsBody*& b) {
        auto* ca = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* cb = static_cast<btCollisionObject*>(p1->m_clientObject);
        int fa = ca->getUserIndex(), fb = cb->getUserIndex();
        if (((fa | fb) & kBodyTrigger) || !((fa | fb) & kBodyDynamic)) return false;
        a = BodyOf(ca);
        b = BodyOf(cb);
        return a && b;
    }
    static void DropPartner(std::vector<PhysicsBody*>& list, PhysicsBody* partner) {
        auto it = std::find(list.begin(), list.end(), partner);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    }
    static bool TriggerBodies(btBroadphaseProxy* p0, btBroadphaseProxy* p1, PhysicsBody*& a,
                              PhysicsBody*& b) {
        auto* ca = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* cb = static_cast<btCollisionObject*>(p1->m_clientObject);
        int fa = ca->getUserIndex(), fb = cb->getUserIndex();
        if (!((fa | fb) & kBodyTrigger) || !((fa | fb) & kBodyHasRigid)) return false;
        a = BodyOf(ca);
        b = BodyOf(cb);
        return a && b && a->shape.present && b->shape.present;
    }
    std::vector<TriggerPair>::iterator Find(const PairKey& key) {
        return std::lower_bound(pairs.begin(), pairs.end(), key,
                                [](const TriggerPair& p, const PairKey& k) { return p.key < k; });
    }
};

WorldShape WorldShapeOf(const PhysicsBody& b) {
    WorldShape s;
    const btTransform& t = b.body->getWorldTransform();
    s.shape = b.shape.shape;
    s.center = FromBt(t.getOrigin());
    const btMatrix3x3& m = t.getBasis();
    for (int i = 0; i < 3; ++i)
        s.axis[i] = FromBt(m.getColumn(i));
    s.half = b.shape.half;
    s.radius = b.shape.radius;
    return s;
}

/// What the object asks for: kind, trigger flag and world-sized shape.
struct Desired {
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    BodyShape shape;
};

bool AncestorHasRigidbody(const GameObject& o) {
    for (auto* p = o.parent(); p; p = p->parent())
        if (p->Get<Rigidbody>()) return true;
    return false;
}

Desired Describe(const GameObject& o) {
    Desired d;
    auto* rb = o.Get<Rigidbody>();
    auto* col = o.Get<Collider>();
    if (rb)
        d.kind = rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    else
        d.kind = AncestorHasRigidbody(o) ? BodyKind::Kinematic : BodyKind::Static;
    if (col) {
        Vec3 s = glm::abs(o.lossyScale());
        d.trigger = col->isTrigger;
        d.shape.present = true;
        d.shape.shape = col->shape;
        d.shape.half = glm::max(glm::abs(col->size) * s * 0.5f, Vec3(kMinExtent));
        d.shape.radius = std::max(std::fabs(col->radius) * std::max({s.x, s.y, s.z}), kMinExtent);
        d.shape.offset = col->center * o.lossyScale();
    }
    return d;
}

btTransform BodyTransformOf(const GameObject& o, const BodyShape& shape) {
    Quat r = o.rotation();
    Vec3 p = o.position() + r * shape.offset;
    return btTransform(ToBt(r), ToBt(p));
}

/// Activates every sleeping dynamic body whose bounds touch the box: something they rest on or
/// lean against has moved or gone.
struct WakeCallback : btBroadphaseAabbCallback {
    std::vector<PhysicsBody*>* woken = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if ((co->getUserIndex() & kBodyDynamic) && !co->isActive()) {
            co->activate(true);
            woken->push_back(BodyOf(co));
        }
        return true;
    }
};

/// Collects the bodies whose exact shape overlaps a sphere.
struct SphereQuery : btBroadphaseAabbCallback {
    Vec3 center{0};
    float radius = 0;
    bool includeTriggers = true;
    std::vector<PhysicsBody*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* b = BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!b->shape.present || (b->trigger && !includeTriggers)) return true;
        if (ShapeOverlapsSphere(WorldShapeOf(*b), center, radius)) out->push_back(b);
        return true;
    }
};

/// Bullet's world, minus the work of a step on bodies that sleep.
/// - Gravity, motion prediction and the clearing of forces: Bullet walks every body for each of
///   them. Gravity goes to the awake bodies only, and so only they have forces to clear (nothing
///   here pushes a body by force: forces are velocity changes). A sleeping body has no velocity
///   (Bullet zeroes it at the end of every step it sleeps through), so its prediction would only
///   give its own transform again. Its predicted transform is only read for its bounds, once it
///   wakes and before it is predicted again; it is made equal to its transform once, in the first
///   step it sleeps through (a body put to sleep in the middle of a step is not integrated in it).
///   One walk over the bodies finds the awake ones, and the rest work on those.
/// - Kinematic state (the velocity of a kinematic body from its last two transforms): on the
///   kinematic bodies, not on every object of the world.
/// - A quiet step: when every dynamic body sleeps, no kinematic body that Bullet keeps awake has a
///   contact manifold (through one, it would wake what it touches) and there are no constraints,
///   actions or continuous-collision contacts, Bullet's islands all stay asleep and nothing is
///   solved, integrated or put to sleep. Such a step skips the islands, the solver, the
///   integration and the activation update, which would only rebuild the islands and find every
///   one asleep again. In a level most steps between two pushes are quiet.
/// - No body has a motion state, so there is none to synchronise.
class SleepAwareWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::addRigidBody;
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        if (body->isKinematicObject()) kinematic_.push_back(body);
    }
    void removeRigidBody(btRigidBody* body) override {
        std::erase(kinematic_, body);
        std::erase(active_, body);
        std::erase(touched_, body);
        if (BodyOf(body)->listed) std::erase(listed_, body);
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }
    void applyGravity() override {
        // The first of a step's walks over the bodies (after the kinematic state): nothing
        // changes which bodies are awake from here to the prediction.
        slept_.clear();
        for (btRigidBody* body : active_)
            if (!body->isActive()) slept_.push_back(body);
        active_.clear();
        notSleeping_.clear();
        allAsleep_ = true;
        awakeKinematic_.clear();
        awakeBodies_.clear();
        walked_ = applyPending != nullptr;
        if (listAll_) {
            // Every dynamic body may be awake: list them all, the walk drops those asleep.
            listAll_ = false;
            for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
                NoteAwake(m_nonStaticRigidBodies[i]);
        }
        for (btRigidBody* body : kinematic_) {
            Visit(*body);
            if (body->getActivationState() != ISLAND_SLEEPING) awakeKinematic_.push_back(body);
        }
        // The dynamic bodies that may be awake; the others sleep, with no force pending.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < listed_.size(); ++i) {
            btRigidBody* body = listed_[i];
            Visit(*body);
            if (body->getActivationState() == ISLAND_SLEEPING) {
                BodyOf(body)->listed = false;
                continue;
            }
            listed_[kept++] = body;
            notSleeping_.push_back(body);
            allAsleep_ = false;
            if (!body->isActive()) continue;
            body->applyGravity();
            active_.push_back(body);
        }
        listed_.resize(kept);
        stepping_ = true;
    }
    /// A dynamic body that may have woken (by code, or in a step) is walked by the next step.
    void NoteAwake(btRigidBody* body) {
        PhysicsBody* b = BodyOf(body);
        if (b->listed || body->isStaticOrKinematicObject()) return;
        b->listed = true;
        listed_.push_back(body);
    }
    /// The step's first look at a body: forces added since the last step act in this one, once
    /// (and wake the body); whether it is awake.
    void Visit(btRigidBody& body) {
        if (!applyPending) return;
        PhysicsBody* b = BodyOf(&body);
        applyPending(*b, pendingDt);
        b->awake = body.isActive();
        if (b->awake) awakeBodies_.push_back(b);
    }
    void clearForces() override {
        for (btRigidBody* body : active_)
            body->clearForces();
        stepping_ = false;
        applyPending = nullptr;
    }
    /// Set for the next step: the pending forces are applied, and the bodies' `awake` set, in the
    /// step's first walk over the bodies (cleared by the step).
    void (*applyPending)(PhysicsBody&, float) = nullptr;
    void BeginStep() {
        walked_ = false;
        applyPending = nullptr;
    }
    float pendingDt = 0;
    /// After a step: every body that may have moved in it (awake when it began or after it), in no
    /// particular order, or false when the step cannot tell (every body may have).
    bool MayHaveMoved(std::vector<PhysicsBody*>& out) const {
        if (!walked_ || (!quiet_ && !ownIslands_)) return false;
        out = awakeBodies_;
        if (!quiet_)
            for (PhysicsBody* b : members_)
                if (!b->awake) out.push_back(b);
        for (const btRigidBody* k : kinematic_)
            if (!BodyOf(k)->awake) out.push_back(BodyOf(k));
        return true;
    }
    /// A sleeping body whose velocity code set to zero without waking it: Bullet zeroes the
    /// velocities of every sleeping body at the end of a step (one that is not quiet), so this one
    /// is visited then.
    void NoteTouched(btRigidBody* body) {
        if (body->getActivationState() == ISLAND_SLEEPING &&
            std::find(touched_.begin(), touched_.end(), body) == touched_.end())
            touched_.push_back(body);
    }

  protected:
    void saveKinematicState(btScalar timeStep) override {
        // Bullet derives a kinematic body's velocities from its transform at the last save and its
        // transform now. A body that has not moved since a save that found it unmoved too, with the
        // same step, would get the very velocities it holds (nothing else writes them): most
        // kinematic bodies of a level stand still, and that save is skipped.
        for (btRigidBody* body : kinematic_) {
            if (body->getActivationState() == ISLAND_SLEEPING) continue;
            PhysicsBody* b = BodyOf(body);
            const bool unmoved = std::memcmp(&body->getWorldTransform(), &body->getInterpolationWorldTransform(),
                                             sizeof(btTransform)) == 0;
            if (unmoved && b->savedStill && b->savedStep == timeStep) continue;
            body->saveKinematicState(timeStep);
            b->savedStill = unmoved;
            b->savedStep = timeStep;
        }
    }
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (btRigidBody* body : slept_)
            body->setInterpolationWorldTransform(body->getWorldTransform());
        for (btRigidBody* body : active_) {
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }
    void createPredictiveContacts(btScalar timeStep) override {
        // Only awake dynamic bodies make continuous-collision contacts.
        releasePredictiveContacts();
        if (!active_.empty())
            createPredictiveContactsInternal(active_.data(), static_cast<int>(active_.size()), timeStep);
    }
    void calculateSimulationIslands() override {
        // Read after the narrow phase: it may have given an awake kinematic body a manifold.
        quiet_ = allAsleep_ && m_constraints.size() == 0 && m_actions.size() == 0 &&
                 m_predictiveManifolds.size() == 0;
        for (const btRigidBody* k : awakeKinematic_)
            if (quiet_ && !BodyOf(k)->manifolds.empty()) quiet_ = false;
        if (quiet_) return;
        ownIslands_ = m_constraints.size() == 0 && m_predictiveManifolds.size() == 0 &&
                      m_islandManager->getSplitIslands() &&
                      !getDispatchInfo().m_deterministicOverlappingPairs;
        if (ownIslands_)
            FindIslands();
        else
            btDiscreteDynamicsWorld::calculateSimulationIslands();
    }
    void solveConstraints(btContactSolverInfo& info) override {
        if (quiet_) return;
        if (ownIslands_)
            SolveIslands(info);
        else
            btDiscreteDynamicsWorld::solveConstraints(info);
    }
    void integrateTransforms(btScalar timeStep) override {
        if (quiet_) return;
        if (!ownIslands_ || m_applySpeculativeContactRestitution)
            return btDiscreteDynamicsWorld::integrateTransforms(timeStep);
        // Only the bodies of the islands found can be awake now.
        islandBodies_.clear();
        for (PhysicsBody* b : members_)
            islandBodies_.push_back(b->body.get());
        if (!islandBodies_.empty())
            integrateTransformsInternal(islandBodies_.data(), static_cast<int>(islandBodies_.size()),
                                        timeStep);
    }
    void updateActivationState(btScalar timeStep) override {
        if (quiet_) return;
        if (!ownIslands_) {
            btDiscreteDynamicsWorld::updateActivationState(timeStep);
            touched_.clear();
            listAll_ = true; // Bullet's islands may have woken any body
            return;
        }
        // Bullet's pass over every body; a body asleep outside the islands found keeps its state,
        // and its velocities are zero already (unless code zeroed them while it slept: touched_).
        for (btRigidBody* body : islandBodies_) {
            UpdateDeactivation(*body, timeStep);
            if (body->getActivationState() != ISLAND_SLEEPING) NoteAwake(body);
        }
        for (btRigidBody* body : kinematic_)
            UpdateDeactivation(*body, timeStep);
        for (btRigidBody* body : touched_)
            if (BodyOf(body)->islandVisit != visit_) UpdateDeactivation(*body, timeStep);
        touched_.clear();
    }
    void updateAabbs() override {
        if (m_forceUpdateAllAabbs || !stepping_) return btDiscreteDynamicsWorld::updateAabbs();
        // Bullet refreshes the bounds of the active objects, in the order of its object list (the
        // order shapes the broadphase's tree): the awake dynamic and kinematic bodies.
        aabbs_.clear();
        for (btRigidBody* b : active_)
            aabbs_.push_back(b);
        for (const btRigidBody* k : awakeKinematic_)
            if (k->isActive()) aabbs_.push_back(const_cast<btRigidBody*>(k));
        std::sort(aabbs_.begin(), aabbs_.end(), [](const btCollisionObject* x, const btCollisionObject* y) {
            return x->getWorldArrayIndex() < y->getWorldArrayIndex();
        });
        // A kinematic body moved by code in this step's flush had its bounds refreshed there, and
        // nothing has moved it since (it stays in the list: its pairs get the narrow phase).
        for (btCollisionObject* co : aabbs_)
            if (!BodyOf(co)->boundsFresh) updateSingleAabb(co);
        static_cast<TrackingDispatcher*>(m_dispatcher1)->awake = &aabbs_;
    }

  public:
    void synchronizeMotionStates() override {}

  private:
    struct Island {
        std::size_t begin, end; // range in members_
        int key;                // Bullet's island id, up to order: the world index of its root
    };
    struct Edge {
        std::ptrdiff_t index; // in the pair cache's array: the order Bullet unites in
        int a, b;             // local indices of the pair's two bodies
    };
    struct IslandManifold {
        int key;
        btPersistentManifold* manifold;
    };

    /// Bullet's islands (the union-find over the broadphase pairs of two dynamic bodies) that can
    /// matter in this step: those of the bodies not asleep and of the bodies an awake kinematic body
    /// touches (it wakes them). Every other island sleeps through the step untouched. Each island is
    /// found by a walk over its bodies' pairs; its key orders the islands as Bullet's ids would.
    void FindIslands() {
        ++visit_;
        members_.clear();
        islands_.clear();
        for (btRigidBody* b : notSleeping_)
            Grow(BodyOf(b));
        for (const btRigidBody* k : awakeKinematic_)
            for (btPersistentManifold* m : BodyOf(k)->manifolds) {
                const btCollisionObject* other = m->getBody0() == k ? m->getBody1() : m->getBody0();
                if (!other->isStaticOrKinematicObject()) Grow(BodyOf(other));
            }
    }
    void Grow(PhysicsBody* seed) {
        if (seed->islandVisit == visit_) return;
        Island is{members_.size(), 0, 0};
        seed->islandVisit = visit_;
        members_.push_back(seed);
        for (std::size_t i = is.begin; i < members_.size(); ++i)
            for (PhysicsBody* p : members_[i]->islandPartners)
                if (p->islandVisit != visit_) {
                    p->islandVisit = visit_;
                    members_.push_back(p);
                }
        is.end = members_.size();
        is.key = RootKey(is);
        for (std::size_t i = is.begin; i < is.end; ++i)
            members_[i]->islandKey = is.key;
        islands_.push_back(is);
    }
    /// Bullet unites the two bodies of each pair in the order of the pair array, the first body's
    /// root under the second's (path compression moves no root): the same unions give the same root.
    int RootKey(const Island& is) {
        const int n = static_cast<int>(is.end - is.begin);
        for (int i = 0; i < n; ++i)
            members_[is.begin + static_cast<std::size_t>(i)]->islandLocal = i;
        if (n > 1) {
            btOverlappingPairCache* cache = getPairCache();
            const btBroadphasePair* base = cache->getOverlappingPairArrayPtr();
            edges_.clear();
            for (std::size_t i = is.begin; i < is.end; ++i) {
                PhysicsBody* u = members_[i];
                for (PhysicsBody* p : u->islandPartners) {
                    if (p->islandLocal < u->islandLocal) continue;
                    const btBroadphasePair* pair =
                        cache->findPair(u->body->getBroadphaseHandle(), p->body->getBroadphaseHandle());
                    auto* c0 = static_cast<btCollisionObject*>(pair->m_pProxy0->m_clientObject);
                    auto* c1 = static_cast<btCollisionObject*>(pair->m_pProxy1->m_clientObject);
                    edges_.push_back({pair - base, BodyOf(c0)->islandLocal, BodyOf(c1)->islandLocal});
                }
            }
            std::sort(edges_.begin(), edges_.end(),
                      [](const Edge& x, const Edge& y) { return x.index < y.index; });
            parent_.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                parent_[static_cast<std::size_t>(i)] = i;
            auto find = [this](int x) {
                while (parent_[static_cast<std::size_t>(x)] != x)
                    x = parent_[static_cast<std::size_t>(x)];
                return x;
            };
            for (const Edge& e : edges_) {
                int i = find(e.a), j = find(e.b);
                if (i != j) parent_[static_cast<std::size_t>(i)] = j;
            }
            return members_[is.begin + static_cast<std::size_t>(find(0))]->body->getWorldArrayIndex();
        }
        return members_[is.begin]->body->getWorldArrayIndex();
    }
    static int IslandKeyOf(const btPersistentManifold* m) {
        const btCollisionObject* c = m->getBody0();
        if (c->isStaticOrKinematicObject()) c = m->getBody1();
        return BodyOf(c)->islandKey;
    }

    /// Bullet's island pass (btSimulationIslandManager::buildAndProcessIslands with the world's
    /// solver callback) on the islands found: the same activation changes, the same manifolds in
    /// the same order for each island, the same batches handed to the solver.
    void SolveIslands(btContactSolverInfo& info) {
        m_constraintSolver->prepareSolve(getNumCollisionObjects(), m_dispatcher1->getNumManifolds());
        // An island with a body awake wakes the others; one with none falls asleep whole.
        for (const Island& is : islands_) {
            bool allSleeping = true;
            for (std::size_t i = is.begin; i < is.end && allSleeping; ++i) {
                int state = members_[i]->body->getActivationState();
                if (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION) allSleeping = false;
            }
            for (std::size_t i = is.begin; i < is.end; ++i) {
                btRigidBody& body = *members_[i]->body;
                if (allSleeping) {
                    body.setActivationState(ISLAND_SLEEPING);
                } else if (body.getActivationState() == ISLAND_SLEEPING) {
                    body.setActivationState(WANTS_DEACTIVATION);
                    body.setDeactivationTime(0);
                }
            }
        }
        // The manifolds with a body not asleep, in the dispatcher's order: those of the islands'
        // bodies and of the awake kinematic bodies hold them all.
        candidates_.clear();
        for (PhysicsBody* b : members_)
            candidates_.insert(candidates_.end(), b->manifolds.begin(), b->manifolds.end());
        for (const btRigidBody* k : awakeKinematic_) {
            const auto& list = BodyOf(k)->manifolds;
            candidates_.insert(candidates_.end(), list.begin(), list.end());
        }
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const btPersistentManifold* x, const btPersistentManifold* y) {
                      return x->m_index1a < y->m_index1a;
                  });
        candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
        islandManifolds_.resize(0);
        for (btPersistentManifold* m : candidates_) {
            auto* c0 = const_cast<btCollisionObject*>(m->getBody0());
            auto* c1 = const_cast<btCollisionObject*>(m->getBody1());
            if (c0->getActivationState() == ISLAND_SLEEPING && c1->getActivationState() == ISLAND_SLEEPING)
                continue;
            // Kinematic bodies merge no islands but wake what they touch.
            if (c0->isKinematicObject() && c0->getActivationState() != ISLAND_SLEEPING &&
                c0->hasContactResponse())
                c1->activate();
            if (c1->isKinematicObject() && c1->getActivationState() != ISLAND_SLEEPING &&
                c1->hasContactResponse())
                c0->activate();
            if (m_dispatcher1->needsResponse(c0, c1)) islandManifolds_.push_back({IslandKeyOf(m), m});
        }
        // Bullet's own sort (not stable): the same keys in the same order give the same order.
        islandManifolds_.quickSort(
            [](const IslandManifold& x, const IslandManifold& y) { return x.key < y.key; });
        std::sort(islands_.begin(), islands_.end(),
                  [](const Island& x, const Island& y) { return x.key < y.key; });
        // The solver's marks, as Bullet's island pass leaves them.
        for (PhysicsBody* b : members_)
            b->body->setCompanionId(-1);
        for (int i = 0; i < islandManifolds_.size(); ++i) {
            const btPersistentManifold* m = islandManifolds_[i].manifold;
            for (const btCollisionObject* c : {m->getBody0(), m->getBody1()})
                if (c->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(c)->setCompanionId(-2);
        }
        batchBodies_.clear();
        batchManifolds_.clear();
        const int count = islandManifolds_.size();
        int next = 0;
        for (const Island& is : islands_) {
            bool sleeping = true;
            for (std::size_t i = is.begin; i < is.end && sleeping; ++i)
                if (members_[i]->body->isActive()) sleeping = false;
            const int first = next;
            while (next < count && islandManifolds_[next].key == is.key)
                ++next;
            if (sleeping) continue;
            for (std::size_t i = is.begin; i < is.end; ++i)
                batchBodies_.push_back(members_[i]->body.get());
            for (int i = first; i < next; ++i)
                batchManifolds_.push_back(islandManifolds_[i].manifold);
            if (info.m_minimumSolverBatchSize <= 1 ||
                static_cast<int>(batchManifolds_.size()) > info.m_minimumSolverBatchSize)
                SolveBatch(info);
        }
        SolveBatch(info);
        m_constraintSolver->allSolved(info, m_debugDrawer);
    }
    void SolveBatch(btContactSolverInfo& info) {
        m_constraintSolver->solveGroup(
            batchBodies_.empty() ? nullptr : batchBodies_.data(), static_cast<int>(batchBodies_.size()),
            batchManifolds_.empty() ? nullptr : batchManifolds_.data(),
            static_cast<int>(batchManifolds_.size()), nullptr, 0, info, m_debugDrawer, m_dispatcher1);
        batchBodies_.clear();
        batchManifolds_.clear();
    }
    /// Bullet's activation update of one body (btDiscreteDynamicsWorld::updateActivationState).
    static void UpdateDeactivation(btRigidBody& body, btScalar timeStep) {
        body.updateDeactivation(timeStep);
        if (body.wantsSleeping()) {
            if (body.isStaticOrKinematicObject()) {
                body.setActivationState(ISLAND_SLEEPING);
            } else {
                if (body.getActivationState() == ACTIVE_TAG) body.setActivationState(WANTS_DEACTIVATION);
                if (body.getActivationState() == ISLAND_SLEEPING) {
                    body.setAngularVelocity(btVector3(0, 0, 0));
                    body.setLinearVelocity(btVector3(0, 0, 0));
                }
            }
        } else if (body.getActivationState() != DISABLE_DEACTIVATION) {
            body.setActivationState(ACTIVE_TAG);
        }
    }

    bool allAsleep_ = false;  // every dynamic body asleep when the step began
    bool quiet_ = false;      // and nothing that could wake one: this step leaves the bodies alone
    bool ownIslands_ = false; // the islands of this step are found here, not by Bullet's pass
    bool stepping_ = false;   // between the gravity and the clearing of forces of a step
    bool walked_ = false;     // the last step applied the pending forces in its walk
    bool listAll_ = true;     // the next step lists every dynamic body (which may be awake is unknown)
    std::vector<btRigidBody*> listed_; // dynamic bodies that may be awake, each with `listed` set
    std::vector<btRigidBody*> kinematic_;
    std::vector<btRigidBody*> active_;      // dynamic bodies awake when the step began
    std::vector<btRigidBody*> notSleeping_; // dynamic bodies not asleep then (awake or not simulated)
    std::vector<btRigidBody*> slept_;       // awake at the step before, asleep at this one
    std::vector<btRigidBody*> touched_;     // asleep, velocities set by code since the last step
    std::vector<PhysicsBody*> awakeBodies_; // dynamic and kinematic bodies awake when the step began
    std::vector<const btRigidBody*> awakeKinematic_;
    std::vector<btCollisionObject*> aabbs_;
    // The island pass's lists, reused every step.
    std::uint64_t visit_ = 0;
    std::vector<PhysicsBody*> members_; // the bodies of the islands found, island by island
    std::vector<Island> islands_;
    std::vector<Edge> edges_;
    std::vector<int> parent_;
    std::vector<btPersistentManifold*> candidates_;
    btAlignedObjectArray<IslandManifold> islandManifolds_;
    std::vector<btCollisionObject*> batchBodies_;
    std::vector<btPersistentManifold*> batchManifolds_;
    std::vector<btRigidBody*> islandBodies_;
};

} // namespace

float DampingFromDrag(float drag) {
    // Bullet keeps (1 - f)^dt per step; we want 1 / (1 + drag * dt) per fixed step.
    const float dt = static_cast<float>(Scene::kFixedStep);
    if (drag <= 0) return 0;
    float keep = std::pow(1.0f + drag * dt, -1.0f / dt);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

struct PhysicsWorld::Impl {
    // Bullet's default pools (4096 manifolds and algorithms) are zeroed at creation, a large part of
    // the simulator's start-up; a level needs a few hundred, and a full pool falls back to the heap.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo ci;
        ci.m_defaultMaxPersistentManifoldPoolSize = 512;
        ci.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return ci;
    }

    /// Bullet's own allocations (bodies, shapes, broadphase proxies and nodes, pair arrays) come from
    /// the pool, so that a body made and dropped in a running level costs no heap allocation. Set
    /// once, before the first world allocates anything, and never changed.
    struct BulletOnPool {
        BulletOnPool() {
            static const bool installed = (btAlignedAllocSetCustom(PoolAllocateSized, PoolReleaseSized), true);
            (void)installed;
        }
    };

    Impl(PhysicsWorld& w, Scene& s)
        : owner(w), scene(s), config(PoolSizes()), dispatcher(&config), broadphase(&triggerPairs),
          world(&dispatcher, &broadphase, &solver, &config) {
        dispatcher.setNearCallback(NearCallback);
        // Only active objects need their bounds refreshed; sleeping statics are updated by hand
        // when code moves them (Teleport).
        world.setForceUpdateAllAabbs(false);
    }

    PhysicsWorld& owner;
    Scene& scene;
    BulletOnPool bulletOnPool; // before the first Bullet member
    btDefaultCollisionConfiguration config;
    TrackingDispatcher dispatcher;
    TriggerPairCache triggerPairs; // the broadphase's pair cache
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SleepAwareWorld world;

    std::unordered_map<const GameObject*, std::unique_ptr<PhysicsBody>, std::hash<const GameObject*>,
                       std::equal_to<const GameObject*>,
                       PoolAllocator<std::pair<const GameObject* const, std::unique_ptr<PhysicsBody>>>>
        bodies;
    std::vector<PhysicsBody*> moving;    // dynamic and kinematic bodies, in creation order of the bodies
    std::vector<PhysicsBody*> movedList; // the bodies whose `moved` is set
    // From the write-back of a step to its contacts: the bodies awake when it began or after it,
    // those woken since and those moved by code (in creation order once the contacts sort them).
    // All others rest: their transforms and bounds are those of the step before.
    std::vector<PhysicsBody*> unsettled;
    std::vector<btCollisionObject*> awakeBounds; // scratch of UpdateAwakeBounds
    std::vector<PhysicsBody*> maybeMoved;        // scratch of WriteBack
    GameObject* writingBack = nullptr;           // the object whose transform the step is writing
    // Objects reported changed since the last flush, synced together (in creation order) before the
    // next step or query: settings made right after Add<Collider>() are seen, and several moves of
    // one object in a frame cost one update.
    // (A list, duplicates allowed and dropped at the flush: no allocation once it has grown.)
    std::vector<GameObject*> dirty;
    Vec3 appliedGravity{0, -9.81f, 0};

    // Contact state of the previous step, sorted by key; scratch lists reused every step.
    std::vector<SolidPair> solidPrev, solidNow, solidFresh, solidOld;
    std::vector<PendingEvent> events;

    void Flush();
    void Sync(GameObject& o);
    void Create(GameObject& o, const Desired& d);
    void Remove(PhysicsBody& b);
    void Teleport(PhysicsBody& b);
    void ApplySettings(PhysicsBody& b);
    void Wake(const btCollisionObject& co);
    static void ApplyPendingForces(PhysicsBody& b, float dt);
    void UpdateAwakeBounds();
    void WriteBack();
    void CollectTriggers();
    void CollectSolids();
    void MarkMoved(PhysicsBody& b) {
        if (!b.moved) movedList.push_back(&b);
        b.moved = true;
    }
    /// A solid shape that bodies may rest on or lean against: when it appears, moves or goes, the
    /// sleeping bodies around it are woken. Triggers hold nothing up, so a trigger that code moves
    /// every frame lets the bodies inside it sleep.
    static bool Supports(const PhysicsBody& b) { return b.shape.present && !b.trigger; }
    /// The body's transform may have changed in the last step (or by code since the one before).
    static bool Moving(const PhysicsBody& b) {
        return b.moved || (b.kind == BodyKind::Dynamic && (b.awake || b.body->isActive()));
    }
};

void PhysicsWorld::Impl::Wake(const btCollisionObject& co) {
    btVector3 lo, hi;
    co.getCollisionShape()->getAabb(co.getWorldTransform(), lo, hi);
    btVector3 m(0.05f, 0.05f, 0.05f);
    WakeCallback cb;
    cb.woken = &unsettled;
    const std::size_t before = unsettled.size();
    broadphase.aabbTest(lo - m, hi + m, cb);
    for (std::size_t i = before; i < unsettled.size(); ++i)
        world.NoteAwake(unsettled[i]->body.get());
}

void PhysicsWorld::Impl::Create(GameObject& o, const Desired& d) {
    auto rec = std::make_unique<PhysicsBody>();
    PhysicsBody& b = *rec;
    b.obj = &o;
    b.id = o.id();
    b.rb = o.Get<Rigidbody>();
    b.col = o.Get<Collider>();
    b.kind = d.kind;
    b.trigger = d.trigger;
    b.shape = d.shape;

    if (!b.shape.present) {
        b.btShape = std::make_unique<btEmptyShape>();
    } else if (b.shape.shape == ColliderShape::Sphere) {
        b.btShape = std::make_unique<btSphereShape>(b.shape.radius);
    } else {
        auto box = std::make_unique<btBoxShape>(ToBt(b.shape.half));
        // Bullet rounds box corners by the margin (kept inside the half extents); thin boxes need less.
        float minHalf = std::min({b.shape.half.x, b.shape.half.y, b.shape.half.z});
        box->setMargin(std::min(0.04f, minHalf * 0.5f));
        b.btShape = std::move(box);
    }

    float mass = 0;
    btVector3 inertia(0, 0, 0);
    if (b.kind == BodyKind::Dynamic) {
        mass = std::max(b.rb->mass, 1e-4f);
        if (b.shape.present)
            b.btShape->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f); // a 0.5 m ball
    }
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, b.btShape.get(), inertia);
    ci.m_restitution = 0;
    ci.m_friction = b.col ? b.col->friction : 0.6f;
    if (b.rb) {
        ci.m_linearDamping = DampingFromDrag(b.rb->drag);
        ci.m_angularDamping = DampingFromDrag(b.rb->angularDrag);
    }
    b.body = std::make_unique<btRigidBody>(ci);
    btRigidBody& body = *b.body;
    btTransform t = BodyTransformOf(o, b.shape);
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    body.setUserPointer(&b);

    int flags = body.getCollisionFlags();
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (b.kind == BodyKind::Kinematic)
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    if (b.kind == BodyKind::Dynamic && !b.rb->useGravity)
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);

    int user = b.trigger ? kBodyTrigger : 0;
    int group = kGroupStatic, mask = kGroupKinematic | kGroupDynamic;
    if (b.kind == BodyKind::Dynamic) {
        user |= kBodyDynamic | kBodyHasRigid;
        group = kGroupDynamic;
        mask = kGroupAll;
    } else if (b.kind == BodyKind::Kinematic) {
        user |= kBodyHasRigid;
        group = kGroupKinematic;
        mask = kGroupAll;
    }
    if (!b.shape.present) group = mask = 0; // moves, but touches nothing
    body.setUserIndex(user);

    b.world = &owner;
    world.addRigidBody(&body, group, mask);
    switch (b.kind) {
    case BodyKind::Static:
        // Statics sleep: a sleeping body resting on a sleeping static costs no narrow phase.
        body.forceActivationState(ISLAND_SLEEPING);
        break;
    case BodyKind::Kinematic:
        // A kinematic body left to Bullet falls asleep and stops following its object.
        body.forceActivationState(DISABLE_DEACTIVATION);
        break;
    case BodyKind::Dynamic:
        if (b.rb->freezeRotation) body.setAngularFactor(0);
        if (b.rb->useGravity)
            body.setGravity(ToBt(appliedGravity));
        else
            body.setGravity(btVector3(0, 0, 0));
        body.setLinearVelocity(ToBt(b.rb->velocity_));
        body.setAngularVelocity(ToBt(b.rb->angularVelocity_));
        world.NoteAwake(&body);
        break;
    }
    if (b.rb) {
        b.mass = b.rb->mass;
        b.drag = b.rb->drag;
        b.angularDrag = b.rb->angularDrag;
        b.gravity = b.rb->useGravity;
        b.freezeRotation = b.rb->freezeRotation;
        b.rb->body_ = &b;
    }
    if (b.col) b.friction = b.col->friction;
    if (b.kind != BodyKind::Dynamic && Supports(b)) Wake(body);
    if (b.kind != BodyKind::Static) {
        // Keep `moving` in creation order of the objects so that forces and write-backs are
        // applied in a fixed order.
        auto at = std::lower_bound(moving.begin(), moving.end(), b.id,
                                   [](const PhysicsBody* x, std::uint64_t id) { return x->id < id; });
        moving.insert(at, &b);
    }
    MarkMoved(b);
    bodies.emplace(&o, std::move(rec));
}

void PhysicsWorld::Impl::Remove(PhysicsBody& b) {
    Rigidbody* rb = b.obj->Get<Rigidbody>();
    if (rb && rb == b.rb && rb->body_ == &b) {
        // Keep the velocities on the component: a re-added body (reactivated, rebuilt) resumes them.
        if (b.kind == BodyKind::Dynamic) {
            rb->velocity_ = FromBt(b.body->getLinearVelocity());
            rb->angularVelocity_ = FromBt(b.body->getAngularVelocity());
        }
        rb->body_ = nullptr;
    }
    if (b.kind != BodyKind::Dynamic && Supports(b)) Wake(*b.body);
    world.removeRigidBody(b.body.get());
    if (b.solidPairs > 0)
        std::erase_if(solidPrev, [&b](const SolidPair& p) {
            if (p.a != &b && p.b != &b) return false;
            --(p.a == &b ? p.b : p.a)->solidPairs;
            return true;
        });
    std::erase(unsettled, &b);
    if (b.kind != BodyKind::Static) moving.erase(std::find(moving.begin(), moving.end(), &b));
    if (b.moved) movedList.erase(std::find(movedList.begin(), movedList.end(), &b));
    bodies.erase(b.obj);
}

void PhysicsWorld::Impl::Teleport(PhysicsBody& b) {
    btRigidBody& body = *b.body;
    btTransform t = BodyTransformOf(*b.obj, b.shape);
    bool isStatic = b.kind == BodyKind::Static;
    if (isStatic && Supports(b)) Wake(body);
    switch (b.kind) {
    case BodyKind::Dynamic:
        // A teleport keeps the velocity.
        body.setCenterOfMassTransform(t);
        body.activate(true);
        world.NoteAwake(&body);
        break;
    case BodyKind::Kinematic:
        // Bullet derives the kinematic velocity from the last step's transform to this one.
        body.setWorldTransform(t);
        break;
    case BodyKind::Static:
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        break;
    }
    world.updateSingleAabb(&body);
    if (b.kind == BodyKind::Kinematic) b.boundsFresh = true;
    if (isStatic && Supports(b)) Wake(body);
    MarkMoved(b);
}

void PhysicsWorld::Impl::ApplySettings(PhysicsBody& b) {
    btRigidBody& body = *b.body;
    if (b.col && b.col->friction != b.friction) {
        b.friction = b.col->friction;
        body.setFriction(b.friction);
    }
    if (!b.rb) return;
    Rigidbody& rb = *b.rb;
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        body.setDamping(DampingFromDrag(b.drag), DampingFromDrag(b.angularDrag));
    }
    if (b.kind != BodyKind::Dynamic) return;
    if (rb.mass != b.mass) {
        b.mass = rb.mass;
        float mass = std::max(b.mass, 1e-4f);
        btVector3 inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
        if (b.shape.present) b.btShape->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
    }
    if (rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        int f = body.getFlags();
        body.setFlags(b.gravity ? (f & ~BT_DISABLE_WORLD_GRAVITY) : (f | BT_DISABLE_WORLD_GRAVITY));
        body.setGravity(b.gravity ? ToBt(appliedGravity) : btVector3(0, 0, 0));
        body.activate(true);
        world.NoteAwake(&body);
    }
    if (rb.freezeRotation != b.freezeRotation) {
        b.freezeRotation = rb.freezeRotation;
        body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
        if (b.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::Sync(GameObject& o) {
    auto* rb = o.Get<Rigidbody>();
    auto* col = o.Get<Collider>();
    bool want = o.inScene() && !o.destroyed() && o.activeInHierarchy() && (rb || col);
    auto it = bodies.find(&o);
    if (!want) {
        if (it != bodies.end()) Remove(*it->second);
        return;
    }
    Desired d = Describe(o);
    if (it == bodies.end()) {
        Create(o, d);
        return;
    }
    PhysicsBody& b = *it->second;
    bool rebuild = b.rb != rb || b.col != col || (rb && rb->body_ != &b) || b.kind != d.kind ||
                   b.trigger != d.trigger || !b.shape.SameGeometry(d.shape);
    if (rebuild) {
        Remove(b);
        Create(o, d);
        return;
    }
    b.shape.offset = d.shape.offset;
    ApplySettings(b);
    Teleport(b);
}

void PhysicsWorld::Impl::Flush() {
    if (dirty.empty()) return;
    std::sort(dirty.begin(), dirty.end(),
              [](const GameObject* a, const GameObject* b) { return a->id() < b->id(); });
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    for (GameObject* o : dirty)
        Sync(*o);
    dirty.clear();
}

void PhysicsWorld::Impl::ApplyPendingForces(PhysicsBody& b, float dt) {
    if (!b.rb) return;
    auto& p = b.rb->pending_;
    if (!p.any) return;
    if (b.kind == BodyKind::Dynamic) {
        btRigidBody& body = *b.body;
        btVector3 dv = (ToBt(p.force) * dt + ToBt(p.impulse)) * body.getInvMass() + ToBt(p.accel) * dt +
                       ToBt(p.velChange);
        btVector3 dw = body.getInvInertiaTensorWorld() * (ToBt(p.torque) * dt + ToBt(p.angImpulse)) +
                       ToBt(p.angAccel) * dt + ToBt(p.angVelChange);
        body.setLinearVelocity(body.getLinearVelocity() + dv * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() + dw * body.getAngularFactor());
        body.activate(true);
        b.world->NoteAwake(b);
    }
    p = {}; // a kinematic body ignores forces
}

// Bullet's bounds refresh (btCollisionWorld::updateAabbs) walks every object for the awake ones;
// those are among the unsettled bodies, updated here in the order of Bullet's object list, as it
// would (the order shapes the broadphase's tree).
void PhysicsWorld::Impl::UpdateAwakeBounds() {
    awakeBounds.clear();
    for (PhysicsBody* b : unsettled)
        if (b->body->isActive()) awakeBounds.push_back(b->body.get());
    std::sort(awakeBounds.begin(), awakeBounds.end(),
              [](const btCollisionObject* x, const btCollisionObject* y) {
                  return x->getWorldArrayIndex() < y->getWorldArrayIndex();
              });
    for (btCollisionObject* co : awakeBounds)
        world.updateSingleAabb(co);
}

void PhysicsWorld::Impl::WriteBack() {
    unsettled.clear();
    // The bodies that may have moved, in creation order (the order of `moving`), or all of them.
    const std::vector<PhysicsBody*>* list = &moving;
    if (world.MayHaveMoved(maybeMoved)) {
        std::sort(maybeMoved.begin(), maybeMoved.end(),
                  [](const PhysicsBody* x, const PhysicsBody* y) { return x->id < y->id; });
        list = &maybeMoved;
    }
    for (PhysicsBody* b : *list) {
        // A body that fell asleep during this step still moved in it.
        bool active = b->awake || b->body->isActive();
        if (active) unsettled.push_back(b);
        if (b->kind != BodyKind::Dynamic || !active) continue;
        const btTransform& t = b->body->getWorldTransform();
        Quat r = FromBt(t.getRotation());
        Vec3 p = FromBt(t.getOrigin()) - r * b->shape.offset;
        // The scene forwards these moves to OnObjectChanged; `writingBack` makes the body ignore
        // its own echo while children with colliders still follow.
        writingBack = b->obj;
        if (!b->freezeRotation) b->obj->setRotation(r);
        b->obj->setPosition(p);
        writingBack = nullptr;
    }
}

// Trigger pairs come from the broadphase (refreshed after the step, so it matches the new
// positions). A pair is tested exactly when one side moved; pairs of two resting bodies keep the
// previous answer, so sleeping bodies inside a static trigger cost nothing.
void PhysicsWorld::Impl::CollectTriggers() {
    auto& pairs = triggerPairs.pairs;
    std::erase_if(pairs, [](const TriggerPair& p) { return p.gone; });
    for (TriggerPair& p : pairs) {
        bool was = p.known && p.overlapping;
        bool now = (p.known && !Moving(*p.a) && !Moving(*p.b))
                       ? was
                       : ShapesOverlap(WorldShapeOf(*p.a), WorldShapeOf(*p.b));
        if (now && !was) events.push_back({p.key, p.a, p.b, true});
        p.overlapping = now;
        p.known = true;
    }
}

// Solid pairs: Bullet's contact manifolds, which exist only for pairs with a dynamic body.
// A touching pair of two resting bodies keeps its state without a look at its manifold: neither
// bounds changed, so the broadphase keeps the pair and Bullet keeps its manifold (a body that goes
// takes its pairs with it, see Remove). In a level most touching pairs are bodies asleep on the
// ground, and only the manifolds of the unsettled bodies are read.
void PhysicsWorld::Impl::CollectSolids() {
    solidFresh.clear();
    // The pairs of the unsettled bodies at the last pass (sorted by key, as solidPrev is): every
    // pair read below has an unsettled body.
    solidOld.clear();
    const bool anyOld = std::any_of(unsettled.begin(), unsettled.end(),
                                    [](const PhysicsBody* u) { return u->solidPairs > 0; });
    if (anyOld)
        for (const SolidPair& p : solidPrev)
            if (p.a->unsettledNow || p.b->unsettledNow) solidOld.push_back(p);
    const std::size_t firstSolid = events.size();
    auto inPrev = [this](const PairKey& key) {
        return std::binary_search(solidOld.begin(), solidOld.end(), key,
                                  [](const auto& x, const auto& y) { return KeyOfPair(x) < KeyOfPair(y); });
    };
    // A manifold of two unsettled bodies is read twice, with the same answer (dropped below).
    for (PhysicsBody* u : unsettled)
        for (btPersistentManifold* m : u->manifolds) {
            const btCollisionObject* ca = m->getBody0();
            const btCollisionObject* cb = m->getBody1();
            int fa = ca->getUserIndex(), fb = cb->getUserIndex();
            if (((fa | fb) & kBodyTrigger) || !((fa | fb) & kBodyDynamic)) continue;
            PhysicsBody* a = BodyOf(ca);
            PhysicsBody* b = BodyOf(cb);
            PairKey key = KeyOf(a, b);
            bool touching = false;
            if (!a->awake && !b->awake) {
                // Bullet's narrow phase skips a pair with both bodies asleep when the step began,
                // so its points, and the answer, are those of the step before.
                touching = inPrev(key);
            } else {
                for (int c = 0; c < m->getNumContacts() && !touching; ++c)
                    touching = m->getContactPoint(c).getDistance() <= kTouchDistance;
            }
            if (!touching) continue;
            solidFresh.push_back({key, a, b});
            if (!inPrev(key)) events.push_back({key, a, b, false});
        }
    auto byKey = [](const SolidPair& x, const SolidPair& y) { return x.key < y.key; };
    std::sort(solidFresh.begin(), solidFresh.end(), byKey);
    // A pair read twice (or with two manifolds) would have been listed, and reported, twice.
    solidFresh.erase(std::unique(solidFresh.begin(), solidFresh.end(),
                                 [](const SolidPair& x, const SolidPair& y) { return x.key == y.key; }),
                     solidFresh.end());
    // The pairs of the unsettled bodies are the ones just read; the others are kept as they were.
    // Most steps find the same pairs again, and the list stays as it is.
    auto same = [](const SolidPair& x, const SolidPair& y) {
        return x.key == y.key && x.a == y.a && x.b == y.b;
    };
    if (std::equal(solidOld.begin(), solidOld.end(), solidFresh.begin(), solidFresh.end(), same))
        solidFresh.clear();
    else if (anyOld)
        std::erase_if(solidPrev, [](const SolidPair& p) {
            if (!p.a->unsettledNow && !p.b->unsettledNow) return false;
            --p.a->solidPairs;
            --p.b->solidPairs;
            return true;
        });
    if (!solidFresh.empty()) {
        for (const SolidPair& p : solidFresh) {
            ++p.a->solidPairs;
            ++p.b->solidPairs;
        }
        solidNow.clear();
        std::merge(solidPrev.begin(), solidPrev.end(), solidFresh.begin(), solidFresh.end(),
                   std::back_inserter(solidNow), byKey);
        std::swap(solidPrev, solidNow);
    }
    auto first = events.begin() + static_cast<std::ptrdiff_t>(firstSolid);
    std::sort(first, events.end(),
              [](const PendingEvent& x, const PendingEvent& y) { return x.key < y.key; });
    events.erase(std::unique(first, events.end(),
                             [](const PendingEvent& x, const PendingEvent& y) { return x.key == y.key; }),
                 events.end());
}

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(*this, scene)) {
    impl_->world.setGravity(ToBt(gravity));
    impl_->appliedGravity = gravity;
}

PhysicsWorld::~PhysicsWorld() {
    // The scene reports every object destroyed before it drops its world, so this is empty then;
    // a world replaced while objects live unbinds their rigid bodies (they keep their velocities).
    while (!impl_->bodies.empty())
        impl_->Remove(*impl_->bodies.begin()->second);
}

void PhysicsWorld::Step(float dt, std::vector<ContactEvent>& began) {
    Impl& m = *impl_;
    if (gravity != m.appliedGravity) {
        m.appliedGravity = gravity;
        m.world.setGravity(ToBt(gravity));
        for (PhysicsBody* b : m.moving)
            if (b->kind == BodyKind::Dynamic && b->gravity) {
                b->body->setGravity(ToBt(gravity));
                b->body->activate(true);
                m.world.NoteAwake(b->body.get());
            }
    }
    // Bodies created, rebuilt and moved by code since the last step.
    m.Flush();
    m.world.BeginStep();
    if (btFuzzyZero(dt)) {
        // Bullet makes no step of it: the forces wait for no walk over the bodies.
        for (PhysicsBody* b : m.moving) {
            m.ApplyPendingForces(*b, dt);
            b->awake = b->body->isActive();
        }
    } else {
        m.world.applyPending = &Impl::ApplyPendingForces;
        m.world.pendingDt = dt;
    }
    // maxSubSteps 0: exactly one Bullet step of dt, no interpolation.
    m.world.stepSimulation(dt, 0, dt);
    m.WriteBack();
    m.Flush(); // colliders under the moved bodies follow them
    m.unsettled.insert(m.unsettled.end(), m.movedList.begin(), m.movedList.end());
    std::sort(m.unsettled.begin(), m.unsettled.end(),
              [](const PhysicsBody* x, const PhysicsBody* y) { return x->id < y->id; });
    m.unsettled.erase(std::unique(m.unsettled.begin(), m.unsettled.end()), m.unsettled.end());
    // Bullet's own broadphase pass ran before the bodies moved; refresh it for the exact tests.
    m.UpdateAwakeBounds();
    m.world.computeOverlappingPairs();

    m.events.clear();
    for (PhysicsBody* b : m.unsettled)
        b->unsettledNow = true;
    m.CollectTriggers();
    m.CollectSolids();
    for (PhysicsBody* b : m.unsettled)
        b->unsettledNow = false;
    std::sort(m.events.begin(), m.events.end(), [](const PendingEvent& x, const PendingEvent& y) {
        return x.key != y.key ? x.key < y.key : x.trigger > y.trigger;
    });
    for (const PendingEvent& e : m.events)
        began.push_back({e.a->obj->handle(), e.b->obj->handle(), e.trigger});
    for (PhysicsBody* b : m.movedList) {
        b->moved = false;
        b->boundsFresh = false;
    }
    m.movedList.clear();
}

void PhysicsWorld::OnObjectChanged(GameObject& o) {
    Impl& m = *impl_;
    if (&o == m.writingBack) return;
    if (m.dirty.empty() || m.dirty.back() != &o) m.dirty.push_back(&o);
}

void PhysicsWorld::OnObjectDestroyed(GameObject& o) {
    auto& dirty = impl_->dirty;
    dirty.erase(std::remove(dirty.begin(), dirty.end(), &o), dirty.end());
    auto it = impl_->bodies.find(&o);
    if (it != impl_->bodies.end()) impl_->Remove(*it->second);
}

std::vector<GameObject*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, bool includeTriggers) const {
    impl_->Flush();
    std::vector<PhysicsBody*> hits;
    SphereQuery q;
    q.center = center;
    q.radius = std::max(radius, 0.0f);
    q.includeTriggers = includeTriggers;
    q.out = &hits;
    btVector3 r(q.radius, q.radius, q.radius);
    impl_->broadphase.aabbTest(ToBt(center) - r, ToBt(center) + r, q);
    std::sort(hits.begin(), hits.end(),
              [](const PhysicsBody* x, const PhysicsBody* y) { return x->id < y->id; });
    std::vector<GameObject*> out;
    out.reserve(hits.size());
    for (auto* b : hits)
        out.push_back(b->obj);
    return out;
}

std::optional<float> PhysicsWorld::GroundBelow(Vec3 from, float maxDrop, const GameObject* ignore) const {
    impl_->Flush();
    struct Solid : btCollisionWorld::ClosestRayResultCallback {
        const GameObject* skip;
        Solid(const btVector3& a, const btVector3& b, const GameObject* s)
            : ClosestRayResultCallback(a, b), skip(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
            if (auto* b = static_cast<const PhysicsBody*>(co->getUserPointer()))
                for (const GameObject* p = skip; p; p = p->parent())
                    if (b->obj == p) return false;
            return ClosestRayResultCallback::needsCollision(proxy);
        }
    };
    btVector3 a = ToBt(from), b = ToBt(from - Vec3(0, std::max(maxDrop, 0.0f), 0));
    Solid cb(a, b, ignore);
    // Seen as a moving body would see them: statics accept only those.
    cb.m_collisionFilterGroup = kGroupDynamic;
    cb.m_collisionFilterMask = kGroupAll;
    impl_->world.rayTest(a, b, cb);
    if (!cb.hasHit()) return std::nullopt;
    return cb.m_hitPointWorld.y();
}

void PhysicsWorld::NoteZeroVelocity(PhysicsBody& b) {
    impl_->world.NoteTouched(b.body.get());
}

void PhysicsWorld::NoteAwake(PhysicsBody& b) {
    impl_->world.NoteAwake(b.body.get());
}

int PhysicsWorld::bodyCount() const {
    impl_->Flush();
    return static_cast<int>(impl_->bodies.size());
}

void PhysicsWorld::DebugShapes(const std::function<void(const GameObject&, ColliderShape, Mat4 world,
                                                        Vec3 halfExtentsOrRadius, bool trigger)>& fn) const {
    impl_->Flush();
    std::vector<const PhysicsBody*> list;
    for (auto& [obj, b] : impl_->bodies)
        if (b->shape.present) list.push_back(b.get());
    std::sort(list.begin(), list.end(),
              [](const PhysicsBody* x, const PhysicsBody* y) { return x->id < y->id; });
    for (const PhysicsBody* b : list) {
        const btTransform& t = b->body->getWorldTransform();
        Mat4 world = glm::mat4_cast(FromBt(t.getRotation()));
        world[3] = Vec4(FromBt(t.getOrigin()), 1);
        Vec3 ext = b->shape.shape == ColliderShape::Box ? b->shape.half : Vec3(b->shape.radius);
        fn(*b->obj, b->shape.shape, world, ext, b->trigger);
    }
}

PhysicsWorld* PhysicsOf(Scene& scene) {
    return dynamic_cast<PhysicsWorld*>(scene.physics());
}

} // namespace fx
