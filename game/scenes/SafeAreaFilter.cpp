#include "game/scenes/SafeAreaFilter.h"

#include "game/SceneRefs.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIElement.h"

void SafeAreaFilter::Start() {
    auto* e = go().Get<fx::UIElement>();
    if (!e) {
        game::WarnMissing("SafeAreaFilter", "UI rectangle");
        return;
    }
    // The safe area is x, y, width, height in pixels with the origin at the bottom left, as the
    // platform reports it; anchors are fractions of the parent (y up).
    const fx::Vec4 a = scene().safeArea;
    const fx::Vec2 screen = scene().screenSize;
    if (screen.x <= 0 || screen.y <= 0) return;
    e->anchorMin = fx::Vec2(a.x / screen.x, a.y / screen.y);
    e->anchorMax = fx::Vec2((a.x + a.z) / screen.x, (a.y + a.w) / screen.y);
}
