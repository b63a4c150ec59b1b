/*
 * Start launches the first tween, and each tween's end callback launches the opposite one, so the
 * swing sustains itself; LateUpdate copies the tweened x into the UI anchor.
 */
#include "game/character/HandTranslate.h"

#include "platform/core/Scene.h"
#include "platform/ui/UIElement.h"

namespace {
constexpr float kSwingSeconds = 2.0f;
constexpr float kRightX = 60.0f; // in the parent's local units
// End to end is 105 units, so 52.5 per second; the first swing's speed depends on the starting x.
constexpr float kLeftX = -45.0f;
} // namespace

void HandTranslate::Start() {
    fx::tween::LocalMoveAxis(&go(), 0, kRightX, kSwingSeconds, fx::Ease::Linear, [this] { Left(); });
}

void HandTranslate::LateUpdate() {
    if (auto* ui = go().Get<fx::UIElement>()) ui->anchoredPosition.x = go().localPosition().x;
}

void HandTranslate::Left() {
    fx::tween::LocalMoveAxis(&go(), 0, kLeftX, kSwingSeconds, fx::Ease::Linear, [this] { Right(); });
}

void HandTranslate::Right() {
    fx::tween::LocalMoveAxis(&go(), 0, kRightX, kSwingSeconds, fx::Ease::Linear, [this] { Left(); });
}
