/*
 * Forwards device events to Input while following one press through held_, holder_ and upPending_.
 * Up and Tap may park a release, and the next BeginFrame delivers it. BeginFrame therefore has to
 * run before each frame's events, which it also opens or closes through modal_.
 */
#include "platform/input/InputGate.h"

#include "platform/core/Input.h"

namespace fx {

void InputGate::BeginFrame(bool modal) {
    pressedThisFrame_ = false;
    // Runs before the modal test and clears held_, so a parked release is not followed by a second
    // lift.
    if (upPending_) {
        in_.PointerUp(upAt_);
        upPending_ = false;
        held_ = false;
    }
    if (modal && held_) {
        // The cover came up under a held finger: the game sees it lift where it was, and the
        // source's own release later finds nothing held.
        in_.PointerUp(at_);
        held_ = false;
    }
    modal_ = modal;
}

bool InputGate::Down(Source source, Vec2 p, bool overPanel) {
    if (modal_ || overPanel || held_ || upPending_) return false;
    in_.PointerDown(p);
    held_ = true;
    holder_ = source;
    at_ = p;
    pressedThisFrame_ = true;
    return true;
}

void InputGate::Move(Source source, Vec2 p, bool overPanel) {
    if (modal_ || upPending_) return;
    // A held pointer ignores overPanel, so a drag may cross a panel; only hovering is stopped
    // there.
    if (held_ ? holder_ != source : overPanel) return;
    in_.PointerMove(p);
    if (held_) at_ = p;
}

void InputGate::Up(Source source, Vec2 p) {
    if (!held_ || holder_ != source || upPending_) return;
    if (pressedThisFrame_) {
        upPending_ = true;
        upAt_ = p;
        return;
    }
    in_.PointerUp(p);
    held_ = false;
}

bool InputGate::Tap(Source source, Vec2 p) {
    if (!Down(source, p)) return false;
    upPending_ = true;
    upAt_ = p;
    return true;
}

bool InputGate::Key(const std::string& key) {
    if (modal_) return false;
    in_.KeyDown(key);
    return true;
}

void InputGate::Axis(const std::string& name, float value) {
    in_.SetAxis(name, modal_ ? 0.0f : value);
}

} // namespace fx
