#include "platform/core/Input.h"

namespace fx {

float Input::GetAxis(const std::string& axis) const {
    auto it = axes_.find(axis);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::BeginFrame() {
    down_ = false;
    up_ = false;
    keysDown_.clear();
    if (releasePending_) {
        // The finger lifted last frame: the touch is gone now.
        touches_.clear();
        releasePending_ = false;
    }
    for (auto& t : touches_) t.deltaPosition = Vec2(0);
}

void Input::KeyDown(const std::string& key) {
    if (observer_) observer_->OnKey(key);
    keysDown_.insert(key);
}

void Input::PointerDown(Vec2 p) {
    if (observer_) observer_->OnPointer(InputObserver::Pointer::Down, p);
    down_ = true;
    held_ = true;
    pos_ = p;
    touches_.clear();
    touches_.push_back(Touch{0, p, Vec2(0)});
}

void Input::PointerMove(Vec2 p) {
    if (observer_) observer_->OnPointer(InputObserver::Pointer::Move, p);
    if (held_ && !touches_.empty()) {
        touches_[0].deltaPosition += p - pos_;
        touches_[0].position = p;
    }
    pos_ = p;
}

void Input::PointerUp(Vec2 p) {
    if (observer_) observer_->OnPointer(InputObserver::Pointer::Up, p);
    InputObserver* o = observer_;
    observer_ = nullptr; // the up carries its own position: no separate move line
    PointerMove(p);
    observer_ = o;
    up_ = true;
    held_ = false;
    // Like a finger, the touch is still reported in the frame it lifts.
    releasePending_ = true;
}

} // namespace fx
