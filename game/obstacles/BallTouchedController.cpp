/*
 * Kicks the ball with one burst of forces, then goes on pushing it backwards from Update for as
 * long as `broken` is set. A contact with the character is handled apart from the kick.
 */
#include "game/obstacles/BallTouchedController.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

namespace {
constexpr const char* kWho = "BallTouchedController";
constexpr float kSpinDegreesPerSecond = 250.0f; // one turn of the kick, about each own axis
constexpr float kDrift = 12.0f;                 // backwards, once per frame while kicked
} // namespace

void BallTouchedController::Start() {
    rb = go().Get<fx::Rigidbody>();
    if (!rb) game::WarnMissing(kWho, "Rigidbody");
    ch = game::FindCharacter(scene(), kWho);
}

void BallTouchedController::Update() {
    // Start warns about a missing body but carries on, so `rb` has to be tested here as well.
    if (broken && rb) rb->AddForce(fx::Vec3(0, 0, -kDrift));
}

void BallTouchedController::Broke() {
    go().Rotate(fx::Vec3(kSpinDegreesPerSecond * deltaTime()));
    broken = true;
    // Whole-number strengths: back 600..799, up 100..199, left -50..49.
    fx::Random& r = scene().random();
    const float back = static_cast<float>(r.Range(600, 800));
    const float up = static_cast<float>(r.Range(100, 200));
    const float left = static_cast<float>(r.Range(-50, 50));
    // The three strengths are drawn before this test, so a ball without a body still takes its
    // numbers from the scene's random sequence.
    if (!rb) return;
    rb->AddForce(fx::Vec3(0, 0, -back));
    rb->AddForce(fx::Vec3(0, up, 0));
    // The sign is flipped: a draw of -50 pushes 50 towards +x, and 49 pushes 49 towards -x.
    rb->AddForce(fx::Vec3(-left, 0, 0));
}

void BallTouchedController::OnTriggerEnter(fx::GameObject& other) {
    game::HurtOnContact(*this, other, ch, hurt, true, false, kWho);
}
