#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIElement.h"

#include <functional>

namespace fx {

namespace {

// Maps an element's local canvas coordinates (y up) to screen canvas coordinates: p -> o + k * p.
struct Xform {
    Vec2 o{0}, k{1};
    Vec2 operator()(Vec2 p) const { return o + k * p; }
};

struct Laid {
    GameObject* obj;
    Vec4 rect; // canvas units, y up: x, y, w, h (after scales)
};

Vec4 LocalRect(const UIElement& e, Vec4 parent) {
    float ax0 = parent.x + parent.z * e.anchorMin.x, ax1 = parent.x + parent.z * e.anchorMax.x;
    float ay0 = parent.y + parent.w * e.anchorMin.y, ay1 = parent.y + parent.w * e.anchorMax.y;
    Vec2 size{(ax1 - ax0) + e.sizeDelta.x, (ay1 - ay0) + e.sizeDelta.y};
    Vec2 ref{ax0 + (ax1 - ax0) * e.pivot.x, ay0 + (ay1 - ay0) * e.pivot.y};
    Vec2 pivotPos = ref + e.anchoredPosition;
    Vec2 min = pivotPos - size * e.pivot;
    return {min.x, min.y, size.x, size.y};
}

void Walk(GameObject* o, Vec4 parentRect, Xform px, bool activeOnly, std::vector<Laid>& out) {
    if (activeOnly && !o->activeInHierarchy()) return;
    auto* e = o->Get<UIElement>();
    if (!e) return;
    Vec4 r = LocalRect(*e, parentRect);
    Vec2 pivot{r.x + r.z * e->pivot.x, r.y + r.w * e->pivot.y};
    Vec2 s{o->localScale().x, o->localScale().y};
    // Own scale about the pivot, then the parent's mapping.
    Xform x{px.o + px.k * (pivot - pivot * s), px.k * s};
    Vec2 a = x(Vec2(r.x, r.y)), b = x(Vec2(r.x + r.z, r.y + r.w));
    out.push_back(Laid{o, Vec4(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y))});
    for (GameObject* c : o->children()) Walk(c, r, x, activeOnly, out);
}

std::vector<Laid> Layout(const Scene& scene, bool activeOnly) {
    Vec2 canvas = scene.screenSize / CanvasInfo::ScaleFor(scene.screenSize, CanvasInfo{}.reference);
    Vec4 root{0, 0, canvas.x, canvas.y};
    std::vector<Laid> out;
    for (GameObject* o : scene.AllObjects()) {
        if (!o->Get<UIElement>()) continue;
        GameObject* p = o->parent();
        if (p && p->Get<UIElement>()) continue; // laid out from its root
        Walk(o, root, Xform{}, activeOnly, out);
    }
    return out;
}

Vec4 ToPixels(const Scene& scene, Vec4 r) {
    float cs = CanvasInfo::ScaleFor(scene.screenSize, CanvasInfo{}.reference);
    float canvasH = scene.screenSize.y / cs;
    return {r.x * cs, (canvasH - (r.y + r.w)) * cs, r.z * cs, r.w * cs};
}

} // namespace

void UIElement::RemapHandles(const std::function<GameObject*(GameObject*)>& map) {
    if (GameObject* t = clickTarget.get())
        if (GameObject* n = map(t)) clickTarget = Obj(n);
}

Vec4 ScreenRect(const Scene& scene, const GameObject& o) {
    for (const Laid& l : Layout(scene, false))
        if (l.obj == &o) return ToPixels(scene, l.rect);
    return Vec4(0);
}

std::vector<LaidElement> LayoutAll(const Scene& scene, bool activeOnly) {
    std::vector<LaidElement> out;
    for (const Laid& l : Layout(scene, activeOnly)) out.push_back(LaidElement{l.obj, ToPixels(scene, l.rect)});
    return out;
}

std::vector<GameObject*> DrawOrder(Scene& scene) {
    std::vector<GameObject*> out;
    for (const Laid& l : Layout(scene, true)) out.push_back(l.obj);
    return out;
}

std::vector<GameObject*> RaycastAll(Scene& scene, Vec2 point) {
    std::vector<GameObject*> hits;
    auto laid = Layout(scene, true);
    for (auto it = laid.rbegin(); it != laid.rend(); ++it) {
        auto* e = it->obj->Get<UIElement>();
        if (!e->raycastTarget) continue;
        Vec4 r = ToPixels(scene, it->rect);
        if (r.z <= 0 || r.w <= 0) continue;
        if (point.x >= r.x && point.x <= r.x + r.z && point.y >= r.y && point.y <= r.y + r.w) hits.push_back(it->obj);
    }
    return hits;
}

namespace {
// The nearest button at or above the topmost element under the point.
GameObject* ButtonAt(Scene& scene, Vec2 point, bool& anyHit) {
    auto hits = RaycastAll(scene, point);
    anyHit = !hits.empty();
    if (hits.empty()) return nullptr;
    for (GameObject* o = hits.front(); o; o = o->parent()) {
        auto* e = o->Get<UIElement>();
        if (!e) break;
        if (e->isButton) return o;
    }
    return nullptr;
}

void Press(GameObject* o) {
    auto* e = o->Get<UIElement>();
    if (e->onClick) {
        auto fn = e->onClick;
        fn();
    } else if (GameObject* t = e->clickTarget.get()) {
        if (!CallMethod(*t, e->clickMethod, e->clickArg)) LogWarning("button " + o->name() + ": no " + e->clickMethod);
    }
}
} // namespace

void ProcessUIPointer(Scene& scene) {
    Input& in = scene.input();
    bool any = false;
    if (in.GetMouseButtonDown(0)) scene.uiPressed = Obj(ButtonAt(scene, in.mousePosition(), any));
    if (in.GetMouseButtonUp(0)) {
        GameObject* pressed = scene.uiPressed.get();
        scene.uiPressed = Obj();
        if (pressed && ButtonAt(scene, in.mousePosition(), any) == pressed) Press(pressed);
    }
}

bool Click(Scene& scene, Vec2 point) {
    bool any = false;
    GameObject* b = ButtonAt(scene, point, any);
    if (b) Press(b);
    return any;
}

} // namespace fx
