#include "game/combat/Explosion.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/EnemyController.h"
#include "game/combat/Splash.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/render/model/VisualFx.h"

namespace {

constexpr const char* kWho = "Explosion";
constexpr float kDamageWindow = 0.1f;
// Kills splash only while fewer than 7 splash effects are alive and this explosion placed < 4.
constexpr int kKillSplashCap = 7;
constexpr int kKillSplashPerExplosion = 4;
// Survivors splash while this explosion has placed at most 2 (so at most 3 on survivors).
constexpr int kWoundSplashPerExplosion = 2;
constexpr float kSplashSeconds = 1.0f;

} // namespace

void Explosion::Awake() {
    if (!gun) return;
    if (auto* s = go().Get<fx::AudioSource>()) {
        // The flag keeps the source from starting later, and Stop ends it if it is already
        // playing.
        s->playOnAwake = false;
        s->Stop();
    }
}

void Explosion::Start() {
    MyCharacterController* mc = game::FindBehaviour<MyCharacterController>(scene(), "Character");
    if (!mc) {
        Destroy(&go());
        return;
    }
    characterController = mc;
    // The picture's side of the blast (debris, a light shake); a bullet's is smaller.
    fx::FxBlast(scene(), go().position(), gun ? 0.5f : 1.0f);
    StartCoroutine(startCor());
}

fx::Co Explosion::startCor() {
    co_await fx::WaitSeconds(kDamageWindow);
    donce = true;
}

void Explosion::OnTriggerEnter(fx::GameObject& other) {
    if (donce || !other.CompareTag("Enemy")) return;
    EnemyController* e = other.GetBehaviour<EnemyController>();
    MyCharacterController* mc = characterController.get();
    if (!e || !mc) {
        game::WarnMissing(kWho, "EnemyController on an \"Enemy\" or the character");
        return;
    }
    e->Damage();
    if (e->size <= 0) {
        if (mc->splashes < kKillSplashCap && count < kKillSplashPerExplosion) PlaceSplash(other);
        // Seen on this frame: the enemy flashes and is flung away from the blast.
        fx::FxKill(scene(), other, go().position());
        Destroy(&other);
        HideSpentMarker(other);
    } else if (count <= kWoundSplashPerExplosion) {
        PlaceSplash(other);
    }
}

// Once no enemy of the group is left alive, its reach ring (the group root's child 1) goes from
// the picture at once instead of lying on the track like a hazard. Drawing only.
void Explosion::HideSpentMarker(const fx::GameObject& killed) {
    const fx::GameObject* holder = killed.parent();
    const fx::GameObject* root = holder ? holder->parent() : nullptr;
    const fx::GameObject* marker = root ? root->child(1) : nullptr;
    if (!marker || marker->GetBehaviour<EnemyController>()) return;
    bool alive = false;
    auto walk = [&](auto&& self, const fx::GameObject& o) -> void {
        if (const EnemyController* e = o.GetBehaviour<EnemyController>(); e && e->size > 0) alive = true;
        for (const fx::GameObject* k : o.children())
            if (!alive) self(self, *k);
    };
    walk(walk, *root);
    if (!alive) fx::FxVanish(scene(), *marker);
}

void Explosion::PlaceSplash(const fx::GameObject& at) {
    if (!splash) {
        game::WarnMissing(kWho, "splash");
        return;
    }
    fx::GameObject* s = Instantiate(splash.get(), at.position());
    Destroy(s, kSplashSeconds);
    if (auto* sp = s->GetBehaviour<Splash>()) sp->characterController = characterController.get();
    if (MyCharacterController* mc = characterController.get()) mc->splashes += 1;
    count += 1;
}
