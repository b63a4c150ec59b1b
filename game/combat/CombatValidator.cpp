/*
 * Walks a scene's objects, their children and the objects their behaviours' fields refer to, and
 * lists where they lack what the combat code relies on. ValidateCombatContent drives the walk from
 * a work list; ObjCollector reads the references out of a behaviour's fields, and Checker applies
 * the rules and gathers the messages. The result is a sorted list of lines of the form "path:
 * fault", empty when no rule is broken. A template is reached through the field that holds it, so
 * it meets the same rules as a placed object.
 */
#include "game/combat/CombatValidator.h"

#include "game/combat/AreaCollider.h"
#include "game/combat/BombCollect.h"
#include "game/combat/BombController.h"
#include "game/combat/Bullet.h"
#include "game/combat/CannonBall.h"
#include "game/combat/CannonController.h"
#include "game/combat/CastleSplash.h"
#include "game/combat/EnemyController.h"
#include "game/combat/Explosion.h"
#include "game/combat/FollowingHeal.h"
#include "game/combat/PowerUp.h"
#include "game/combat/Splash.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <set>

namespace {

// Collects every object a behaviour's fields point at (templates included).
class ObjCollector : public fx::FieldVisitor {
  public:
    // May hold the same object more than once; the walk drops repeats.
    std::vector<fx::GameObject*> found;
    // Overloads for plain values and materials stay empty because these lead to no game object.
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, fx::Vec2&) override {}
    void Field(const char*, fx::Vec3&) override {}
    void Field(const char*, fx::Color&) override {}
    void Field(const char*, fx::Ease&) override {}
    void Field(const char*, fx::Obj& v) override { Add(v.get()); }
    void Field(const char*, fx::Material*&) override {}
    void Field(const char*, std::vector<fx::Obj>& v) override {
        for (auto& o : v)
            Add(o.get());
    }
    void Field(const char*, fx::Vec3List&) override {}
    // A typed reference names a behaviour, so the object that carries it is what gets collected.
    void FieldRef(const char*, fx::RefBase& r, const char*) override { Add(r.object().get()); }
    void FieldRefList(const char*, fx::RefListAccess list) override {
        for (std::size_t i = 0; i < list.size(); ++i)
            Add(list.at(i).object().get());
    }

  private:
    // Unset fields stop here, so the walk can use what it takes from `found` without a null test.
    void Add(fx::GameObject* o) {
        if (o) found.push_back(o);
    }
};

// Builds the path from the object up to its root by putting each ancestor in front: c under b
// under a gives "a/b/c".
std::string PathOf(const fx::GameObject* o) {
    std::string p = o->name();
    for (const fx::GameObject* a = o->parent(); a; a = a->parent())
        p = a->name() + "/" + p;
    return p;
}

// Gathers the faults of the whole walk in `out`; one instance serves all objects, and a fault
// never stops the checks that follow it.
struct Checker {
    std::vector<std::string> out;

    void Fault(const fx::GameObject* o, const std::string& what) { out.push_back(PathOf(o) + ": " + what); }

    // False for a null object and for one without a collider, so callers need only one test.
    static bool TriggerOn(const fx::GameObject* o) {
        const auto* c = o ? o->Get<fx::Collider>() : nullptr;
        return c && c->isTrigger;
    }
    static bool BoxOn(const fx::GameObject* o) {
        const auto* c = o ? o->Get<fx::Collider>() : nullptr;
        return c && c->shape == fx::ColliderShape::Box;
    }
    // Looks only at the template's own top object: a behaviour on one of its children does not
    // count. An unset field fails too.
    template <class T> static bool Carries(const fx::Obj& templ) { return templ && templ->GetBehaviour<T>(); }

    // A castle piece the blast throws loose: gravity and solidity change on its own body and box.
    void Loose(const fx::GameObject* o, const char* what) {
        if (!o->Get<fx::Rigidbody>())
            Fault(o, std::string(what) + " needs a rigid body for the castle blast");
        // The shape matters here, not just the presence of a collider: a sphere is reported as
        // well.
        if (!BoxOn(o)) Fault(o, std::string(what) + " needs a box collider for the castle blast");
    }

    // The rule groups are independent, so an object with several behaviours or tags runs through
    // several of them and can add several faults.
    void Check(const fx::GameObject* o) {
        // Tag and behaviour are tested both ways, because the triggers find enemies by tag and
        // then ask for the EnemyController.
        if (auto* e = o->GetBehaviour<EnemyController>()) {
            if (!o->CompareTag("Enemy")) Fault(o, "an EnemyController must be tagged \"Enemy\"");
            if (!TriggerOn(o)) Fault(o, "an enemy needs a trigger collider");
            if (!o->Get<fx::Rigidbody>()) Fault(o, "an enemy needs a rigid body so that its contacts fire");
            if (!o->parent()) Fault(o, "an enemy needs a holder object as its parent");
            // The animator is expected on the object set in `anim`, or on the enemy itself when
            // that field is empty.
            const fx::GameObject* a = e->anim ? e->anim.get() : o;
            if (!a || !a->Get<fx::Animator>())
                Fault(o, "an enemy needs an animator (\"run\", \"attack\", \"dance\")");
            if (!Carries<Splash>(e->splash)) Fault(o, "the enemy's splash must be a template with Splash");
            if (e->size < 1) Fault(o, "an enemy needs at least one hit point");
        } else if (o->CompareTag("Enemy")) {
            Fault(o, "an \"Enemy\" needs an EnemyController");
        }
        if (o->GetBehaviour<AreaCollider>()) {
            // The same path that AreaCollider takes to its leader: up to the parent, then down to
            // child 0 of child 0.
            const fx::GameObject* root = o->parent();
            const fx::GameObject* holder = root ? root->child(0) : nullptr;
            const fx::GameObject* leader = holder ? holder->child(0) : nullptr;
            if (!leader || !leader->GetBehaviour<EnemyController>())
                Fault(o, "the area volume's parent needs the leader's EnemyController at child 0 of child 0");
            // Children in the order holder, marker, volume pass. With holder, volume the volume
            // itself is child 1 and is reported.
            if (!root || !root->child(1) || root->child(1) == o)
                Fault(o, "the group root's child 1 must be the area marker, not the area volume");
            if (!TriggerOn(o)) Fault(o, "the area volume needs a trigger collider");
        }
        if (auto* b = o->GetBehaviour<BombCollect>()) {
            if (!o->CompareTag("Bomb")) Fault(o, "an egg pickup must be tagged \"Bomb\"");
            // BombCollect scales and spins child 0, and without it the pulse does not start.
            if (!o->child(0)) Fault(o, "an egg pickup needs its model as the first child");
            if (!TriggerOn(o)) Fault(o, "an egg pickup needs a trigger collider");
            if (!Carries<FollowingHeal>(b->heal))
                Fault(o, "the pickup's heal must be a template with FollowingHeal");
        }
        if (auto* b = o->GetBehaviour<BombController>()) {
            if (!Carries<Explosion>(b->explode))
                Fault(o, "the egg's explode must be a template with Explosion");
            // The collider may be a trigger or solid, since BombController answers both kinds of
            // contact with a wall.
            if (!o->Get<fx::Collider>() || !o->Get<fx::Rigidbody>())
                Fault(o, "an egg needs a collider and a rigid body to meet walls");
        }
        if (auto* x = o->GetBehaviour<Explosion>()) {
            if (!TriggerOn(o)) Fault(o, "an explosion needs a trigger collider (its reach)");
            if (!o->Get<fx::Rigidbody>())
                Fault(o, "an explosion needs a rigid body so that its contacts fire");
            if (!Carries<Splash>(x->splash))
                Fault(o, "the explosion's splash must be a template with Splash");
        }
        if (auto* b = o->GetBehaviour<Bullet>()) {
            if (!o->Get<fx::Rigidbody>()) Fault(o, "a bullet needs a rigid body");
            if (!TriggerOn(o)) Fault(o, "a bullet needs a trigger collider");
            if (!Carries<Explosion>(b->explode))
                Fault(o, "the bullet's explode must be a template with Explosion");
        }
        if (o->GetBehaviour<CannonBall>()) {
            if (!o->Get<fx::Rigidbody>() || !o->Get<fx::Collider>())
                Fault(o, "a cannon ball needs a rigid body and a collider");
            // Needed for ordinary balls too, as the template does not tell which cannon will turn
            // it into a fire ball.
            if (!o->child(0)) Fault(o, "a cannon ball needs its fire look as the first child");
        }
        if (auto* c = o->GetBehaviour<CannonController>()) {
            if (!o->CompareTag("bigCannon")) Fault(o, "a CannonController must be tagged \"bigCannon\"");
            if (!Carries<CannonBall>(c->cannonBall))
                Fault(o, "the cannon's cannonBall must be a template with CannonBall");
            // Only presence is tested here and on the next line: the cannon asks for no behaviour
            // on the flash and reads only a position from the other.
            if (!c->muzzle) Fault(o, "the cannon needs a muzzle template");
            if (!c->instantiatePos) Fault(o, "the cannon needs an instantiatePos");
        }
        // Goes by the tag alone, so a tagged cannon without a CannonController is tested as well.
        if (o->CompareTag("bigCannon")) Loose(o, "a \"bigCannon\"");
        if (auto* s = o->GetBehaviour<CastleSplash>()) {
            // With `flag` set, the removal places no splash, so an empty field is then no fault.
            if (!s->flag && !s->splash) Fault(o, "a castle enemy without flag needs a splash template");
        }
        // Without a collider the enemy passes here; its body is tested below, from the
        // "DestroyChild" that holds it.
        if (o->CompareTag("castleEnemy") && o->Get<fx::Collider>() && !o->Get<fx::Rigidbody>())
            Fault(o, "a \"castleEnemy\" the blast can reach needs a rigid body");
        if (o->CompareTag("wall")) Loose(o, "a \"wall\"");
        if (o->CompareTag("DestroyChild")) {
            if (!o->Get<fx::Collider>())
                Fault(o, "a \"DestroyChild\" needs a collider for the blast to find it");
            // Only direct children are looked at. Those with other tags are passed over, so
            // decoration may hang here without a body or box.
            for (const fx::GameObject* k : o->children()) {
                if (k->CompareTag("castleBlocks") || k->CompareTag("castleFlag") ||
                    k->CompareTag("castleDiamond") || k->CompareTag("bigCannon")) {
                    Loose(k, k->tag().c_str());
                } else if (k->CompareTag("castleEnemy")) {
                    // The loose part of an enemy lies two levels down, so the body and box are
                    // looked for there and not on the tagged object.
                    const fx::GameObject* holder = k->child(0);
                    const fx::GameObject* body = holder ? holder->child(0) : nullptr;
                    if (!body)
                        Fault(k, "a castle enemy needs its body at child 0 of child 0");
                    else
                        Loose(body, "a castle enemy's body");
                    if (!k->GetBehaviour<CastleSplash>()) Fault(k, "a castle enemy needs a CastleSplash");
                }
            }
        }
        if (auto* p = o->GetBehaviour<PowerUp>())
            if (!p->pickupEffect) Fault(o, "a power-up needs a pickupEffect template");
    }
};

} // namespace

// Visits each reachable object once. A cannon placed in the scene, for example, leads through its
// cannonBall field to the ball template, which is then tested by the CannonBall rules.
std::vector<std::string> ValidateCombatContent(fx::Scene& scene) {
    Checker checker;
    // References can form loops, such as a child's field pointing back at its parent. Without this
    // set the walk would not end, and a template shared by ten objects would be reported ten
    // times.
    std::set<const fx::GameObject*> seen;
    std::vector<fx::GameObject*> todo = scene.AllObjects();
    while (!todo.empty()) {
        fx::GameObject* o = todo.back();
        todo.pop_back();
        // insert reports false for an object already in the set, which skips its checks, children
        // and fields.
        if (!seen.insert(o).second) continue;
        checker.Check(o);
        for (fx::GameObject* c : o->children())
            todo.push_back(c);
        // A collector is made for each behaviour, so references found earlier are not queued
        // again.
        for (auto& b : o->behaviours()) {
            ObjCollector refs;
            b->VisitFields(refs);
            for (fx::GameObject* r : refs.found)
                todo.push_back(r);
        }
    }
    // The walk takes the newest entry first, so faults arrive in an order that depends on the
    // references. Sorting puts them in order of path, which keeps two runs easy to compare.
    std::sort(checker.out.begin(), checker.out.end());
    return checker.out;
}
