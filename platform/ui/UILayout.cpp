#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIElement.h"

#include <algorithm>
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

// A child's size in a horizontal row: the row's child size, or the child's own where it is zero.
Vec2 RowChildSize(const UIHorizontalLayout& l, const UIElement& c) {
    return {l.childSize.x > 0 ? l.childSize.x : c.sizeDelta.x, l.childSize.y > 0 ? l.childSize.y : c.sizeDelta.y};
}

// Children that take a place in a row: active ones with a rectangle.
bool InRow(const GameObject* c) { return c->activeSelf() && c->Get<UIElement>(); }

float RowWidth(const GameObject& o, const UIHorizontalLayout& l) {
    float w = l.padding.x + l.padding.y;
    int n = 0;
    for (const GameObject* c : o.children())
        if (InRow(c)) {
            w += RowChildSize(l, *c->Get<UIElement>()).x;
            ++n;
        }
    return w + (n > 1 ? l.spacing * float(n - 1) : 0.0f);
}

void Walk(GameObject* o, Vec4 parentRect, Xform px, bool activeOnly, std::vector<Laid>& out,
          const Vec4* placed = nullptr) {
    if (activeOnly && !o->activeInHierarchy()) return;
    auto* e = o->Get<UIElement>();
    if (!e) return;
    Vec4 r = placed ? *placed : LocalRect(*e, parentRect);
    Vec2 pivot{r.x + r.z * e->pivot.x, r.y + r.w * e->pivot.y};
    Vec2 s{o->localScale().x, o->localScale().y};
    // Own scale about the pivot, then the parent's mapping.
    Xform x{px.o + px.k * (pivot - pivot * s), px.k * s};
    Vec2 a = x(Vec2(r.x, r.y)), b = x(Vec2(r.x + r.z, r.y + r.w));
    out.push_back(Laid{o, Vec4(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y))});
    if (!e->layout.enabled) {
        for (GameObject* c : o->children()) Walk(c, r, x, activeOnly, out);
        return;
    }
    // A row: left to right from the padding, moved by the scroll (kept within the row's width).
    const UIHorizontalLayout& l = e->layout;
    const float scroll = std::clamp(l.scrollX, 0.0f, std::max(0.0f, RowWidth(*o, l) - r.z));
    float at = r.x + l.padding.x - scroll;
    const float top = r.y + r.w - l.padding.z, bottom = r.y + l.padding.w;
    for (GameObject* c : o->children()) {
        if (!InRow(c)) {
            Walk(c, r, x, activeOnly, out);
            continue;
        }
        const Vec2 size = RowChildSize(l, *c->Get<UIElement>());
        const Vec4 slot{at, (top + bottom) / 2 - size.y / 2, size.x, size.y};
        Walk(c, r, x, activeOnly, out, &slot);
        at += size.x + l.spacing;
    }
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
    ++e->look.pops; // every button answers its press on screen
    if (e->onClick) {
        auto fn = e->onClick;
        fn();
    } else if (GameObject* t = e->clickTarget.get()) {
        if (!CallMethod(*t, e->clickMethod, e->clickArg)) LogWarning("button " + o->name() + ": no " + e->clickMethod);
    }
}
} // namespace

namespace {
// A drag of this many pixels on a scrolling row is a scroll, not a tap on the button under it.
constexpr float kScrollSlopPixels = 12.0f;

// The nearest scrolling row at or above the topmost element under the point.
GameObject* ScrollRowAt(Scene& scene, Vec2 point) {
    auto laid = Layout(scene, true);
    for (auto it = laid.rbegin(); it != laid.rend(); ++it) {
        Vec4 r = ToPixels(scene, it->rect);
        if (!(point.x >= r.x && point.x <= r.x + r.z && point.y >= r.y && point.y <= r.y + r.w)) continue;
        for (GameObject* o = it->obj; o && o->Get<UIElement>(); o = o->parent())
            if (o->Get<UIElement>()->layout.enabled && o->Get<UIElement>()->layout.scroll) return o;
    }
    return nullptr;
}
} // namespace

float MaxScroll(const Scene& scene, const GameObject& o) {
    const UIElement* e = o.Get<UIElement>();
    if (!e || !e->layout.enabled) return 0;
    const float cs = CanvasInfo::ScaleFor(scene.screenSize, CanvasInfo{}.reference);
    const float own = cs > 0 ? ScreenRect(scene, o).z / cs / std::max(std::abs(o.localScale().x), 1e-6f) : 0;
    return std::max(0.0f, RowWidth(o, e->layout) - own);
}

Vec4 FitRect(Vec4 rect, float w, float h) {
    if (w <= 0 || h <= 0 || rect.z <= 0 || rect.w <= 0) return rect;
    const float k = std::min(rect.z / w, rect.w / h);
    const float fw = w * k, fh = h * k;
    return {rect.x + (rect.z - fw) / 2, rect.y + (rect.w - fh) / 2, fw, fh};
}

void ProcessUIPointer(Scene& scene) {
    Input& in = scene.input();
    UIPointerState& ui = scene.State<UIPointerState>();
    bool any = false;
    if (in.GetMouseButtonDown(0)) {
        ui.pressed = Obj(ButtonAt(scene, in.mousePosition(), any));
        ui.scrolling = Obj(ScrollRowAt(scene, in.mousePosition()));
        ui.scrollLastX = in.mousePosition().x;
        ui.dragged = 0;
    } else if (GameObject* row = ui.scrolling.get(); row && in.GetMouseButton(0)) {
        const float dx = in.mousePosition().x - ui.scrollLastX;
        ui.scrollLastX = in.mousePosition().x;
        ui.dragged += std::abs(dx);
        if (ui.dragged > kScrollSlopPixels) ui.pressed = Obj(); // a scroll, not a tap
        const float cs = CanvasInfo::ScaleFor(scene.screenSize, CanvasInfo{}.reference);
        UIHorizontalLayout& l = row->Get<UIElement>()->layout;
        // The row follows the finger: a drag to the left shows what lies to the right.
        l.scrollX = std::clamp(l.scrollX - dx / cs, 0.0f, MaxScroll(scene, *row));
    }
    if (in.GetMouseButtonUp(0)) {
        GameObject* pressed = ui.pressed.get();
        ui.pressed = Obj();
        ui.scrolling = Obj();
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
