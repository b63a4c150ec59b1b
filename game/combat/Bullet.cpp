#include "game/combat/Bullet.h"

#include "game/SceneRefs.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

#include <cstring>

namespace {

constexpr float kKickUp = 125.0f;
constexpr float kForwardForce = 80.0f; // per frame, not per physics step
constexpr float kLifeSeconds = 5.0f;
constexpr float kExplosionSeconds = 3.0f;

// Reads one bool field of a behaviour by name through its field list, so the bullet can ask an
// ice cream whether it was hit without depending on the obstacle's class.
class BoolFieldReader : public fx::FieldVisitor {
  public:
    explicit BoolFieldReader(const char* name) : name_(name) {}
    bool found = false, value = false;
    void Field(const char* n, bool& v) override {
        if (std::strcmp(n, name_) == 0) {
            found = true;
            value = v;
        }
    }
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, fx::Vec2&) override {}
    void Field(const char*, fx::Vec3&) override {}
    void Field(const char*, fx::Color&) override {}
    void Field(const char*, fx::Ease&) override {}
    void Field(const char*, fx::Obj&) override {}
    void Field(const char*, fx::Material*&) override {}
    void Field(const char*, std::vector<fx::Obj>&) override {}
    void Field(const char*, std::vector<fx::Vec3>&) override {}
    void FieldRef(const char*, fx::RefBase&, const char*) override {}
    void FieldRefList(const char*, fx::RefListAccess) override {}

  private:
    const char* name_;
};

// True when the object's ice cream (DondurmaController) has already been hit (its `donce`).
bool IceCreamAlreadyHit(const fx::GameObject& o) {
    for (auto& b : o.behaviours()) {
        if (std::strcmp(b->typeName(), "DondurmaController") != 0) continue;
        BoolFieldReader r("donce");
        b->VisitFields(r);
        return r.found && r.value;
    }
    return false; // an ice cream without its behaviour counts as not hit
}

} // namespace

void Bullet::Start() {
    rb = go().Get<fx::Rigidbody>();
    if (rb)
        rb->AddForce(fx::kUp * kKickUp);
    else
        game::WarnMissing("Bullet", "Rigidbody");
    Destroy(&go(), kLifeSeconds);
}

void Bullet::Update() {
    if (rb) rb->AddForce(fx::kForward * kForwardForce);
}

void Bullet::OnTriggerEnter(fx::GameObject& other) {
    const bool hit = other.CompareTag("Enemy") || other.CompareTag("Map") || other.CompareTag("gunExplode") ||
                     (other.CompareTag("gunExplodeDondurma") && !IceCreamAlreadyHit(other));
    if (!hit) return;
    if (explode) {
        fx::GameObject* e = Instantiate(explode.get(), go().position());
        Destroy(e, kExplosionSeconds);
    } else {
        game::WarnMissing("Bullet", "explode");
    }
    Destroy(&go());
}
