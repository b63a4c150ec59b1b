#include "game/character/CameraFollow.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Scene.h"

#include <algorithm>

namespace {
constexpr const char* kWho = "CameraFollow";
constexpr fx::Vec3 kGirlOffset{0, 2, -7};
// Above this height the character has left for its finish: the flight framing stops.
constexpr float kFlightCeiling = 38.0f;
constexpr float kAimAboveCharacter = 1.5f;
constexpr float kFlightTurnRate = 12.0f;
constexpr float kGirlTurnRate = 2.0f;
constexpr double kFlightFramingSeconds = 0.65;
} // namespace

static MyCharacterController* CharacterOf(const fx::Obj& target) {
    fx::GameObject* t = target.get();
    MyCharacterController* c = t ? t->GetBehaviour<MyCharacterController>() : nullptr;
    if (!c) game::WarnMissing(kWho, "target");
    return c;
}

void CameraFollow::FixedUpdate() {
    MyCharacterController* ch = CharacterOf(target);
    if (!ch || !gs) return;
    if (ch->droppingDown || force || !gs->gameStarted) return;
    fx::GameObject& cam = go();
    const fx::Vec3 goal = target->position() + offset;
    const fx::Vec3 p = cam.position();
    // The share closed per step is 4 x smoothSpeed over the whole distance, counted as at least 1.
    const float d = std::max(fx::Distance(p, goal), 1.0f);
    const float t = fx::Clamp01(4 * smoothSpeed / d);
    cam.setPosition(fx::Vec3(p.x + (goal.x - p.x) * t, p.y, p.z));
}

void CameraFollow::LateUpdate() {
    MyCharacterController* ch = CharacterOf(target);
    if (!ch) return;
    // 1. While the character falls the camera stays where it was.
    if (ch->droppingDown) return;
    fx::GameObject& cam = go();
    const fx::Vec3 c = target->position();
    const bool started = gs && gs->gameStarted;

    // 2. Run: the height is smoothed, the depth is exact.
    if (!force && started) {
        const fx::Vec3 p = cam.position();
        const float y = p.y + (c.y + offset.y - p.y) * fx::Clamp01(2 * smoothSpeed);
        cam.setPosition(fx::Vec3(p.x, y, c.z + offset.z));
    }

    // 3. Girl finish: behind the cage, turning to look at it.
    if (ch->saveTheGirl) {
        offset = kGirlOffset;
        const fx::Vec3 p = cam.position();
        const float k = fx::Clamp01(2 * smoothSpeed);
        cam.setPosition(fx::Vec3(p.x, p.y + (c.y + offset.y - p.y) * k, p.z + (c.z + offset.z - p.z) * k));
        if (fx::GameObject* cage = ch->cagePos.get()) {
            const fx::Vec3 cp = cage->position();
            const fx::Vec3 aim(cp.x + camerOffsetGirl, cp.y, cp.z);
            const fx::Quat look = fx::LookRotation(aim - cam.position(), fx::kUp);
            cam.setRotation(fx::Slerp(cam.rotation(), look, kGirlTurnRate * deltaTime()));
        } else {
            game::WarnMissing(kWho, "cagePos");
        }
    }

    // 4. Run-up: height and depth locked to the character.
    if (speedUp) {
        const fx::Vec3 p = cam.position();
        cam.setPosition(fx::Vec3(p.x, c.y + offset.y, c.z + offset.z));
    }

    // 5. Final flight: the camera glides after the character and turns towards the castle, until
    //    ForAWhile ends it.
    if (force && !forAWhile && c.y <= kFlightCeiling) {
        if (!donce) {
            donce = true;
            StartCoroutine(ForAWhile());
        }
        const fx::Vec3 p = cam.position();
        cam.setPosition(p + (c + offset - p) * fx::Clamp01(smoothSpeed));
        if (fx::GameObject* cl = closest.get()) {
            const fx::Vec3 cp = cl->position();
            const fx::Vec3 aim(cp.x, c.y + kAimAboveCharacter, cp.z);
            const fx::Quat look = fx::LookRotation(aim - cam.position(), fx::kUp);
            cam.setRotation(fx::Slerp(cam.rotation(), look, kFlightTurnRate * deltaTime()));
        } else {
            game::WarnMissing(kWho, "closest");
        }
    }
}

fx::Co CameraFollow::ForAWhile() {
    co_await fx::WaitSeconds(kFlightFramingSeconds);
    forAWhile = true;
}
