/*
 * Reads both axes each frame and passes them, scaled, to the rigid body; without a body it does
 * nothing.
 */
#include "game/character/PlayerController.h"

#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

void PlayerController::Update() {
    auto* rb = go().Get<fx::Rigidbody>();
    if (!rb) return;
    const float h = input().GetAxis("Horizontal");
    const float v = input().GetAxis("Vertical");
    rb->AddTorque(fx::Vec3(h * Speed * deltaTime(), 0, v * Speed * deltaTime()));
}
