/*
 * Turns trigger contacts during a short window into hit points lost, kills and splash effects.
 * Start needs the character and removes the explosion without it; otherwise it launches the
 * coroutine that closes the window by setting donce. Each accepted contact calls
 * EnemyController::Damage first and then reads the lowered size to choose between the kill rule
 * and the survivor rule.
 */
#include "game/combat/Explosion.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/EnemyController.h"
#include "game/combat/Splash.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"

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
        // With 6 alive and 3 placed here, a kill still splashes and makes it 7 and 4, and both
        // limits then refuse the next.
        if (mc->splashes < kKillSplashCap && count < kKillSplashPerExplosion) PlaceSplash(other);
        Destroy(&other);
    } else if (count <= kWoundSplashPerExplosion) {
        // Kill splashes raise the same count, so three of them leave none for survivors.
        PlaceSplash(other);
    }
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
