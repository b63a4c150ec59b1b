// The UI element's part in the engine: how content makes one ("ui"), the binding of a button's
// "onClick" to a registered method once every object of the load exists, and the pointer phase of
// the frame (ProcessUIPointer, UILayout.cpp).
#include "platform/core/ComponentTypes.h"
#include "platform/core/Registry.h"
#include "platform/ui/UIElement.h"

#include <nlohmann/json.hpp>

#include <map>

namespace fx {

namespace {

// Fills the element in one pass over its JSON, where a key that is absent mostly leaves the
// default from the struct. A wrong value is reported and reading goes on, so one load can show
// several mistakes. The click target is not looked up here, since the object it names may not
// exist yet; LinkUI does that.
void ReadUI(ContentReader& in, const ContentJson& j, GameObject& o) {
    auto& e = o.Add<UIElement>();
    float v[2];
    // An absent or malformed key leaves `out` as it was, which lets the calls below layer over one
    // another.
    auto vec2 = [&](const char* k, Vec2& out) {
        if (j.contains(k)) {
            if (ContentReader::ReadVec(j[k], v, 2))
                out = Vec2(v[0], v[1]);
            else
                in.Error(std::string("ui.") + k + " must be [x, y]");
        }
    };
    const std::string at = "ui.";
    // Must come before the vectors below, so that they can adjust a stretched element: stretch
    // with "size" [-20, -20] and the default centre pivot gives the parent's rectangle inset by 10
    // units on each side.
    if (in.Value(j, "stretch", false, at)) {
        e.anchorMin = Vec2(0);
        e.anchorMax = Vec2(1);
        e.sizeDelta = Vec2(0);
    }
    vec2("anchorMin", e.anchorMin);
    vec2("anchorMax", e.anchorMax);
    // Read after anchorMin and anchorMax, so it wins over both. With the two anchors on one point
    // the parent's size adds nothing, and sizeDelta alone is the element's size.
    if (j.contains("anchor")) {
        vec2("anchor", e.anchorMin);
        e.anchorMax = e.anchorMin;
    }
    vec2("pivot", e.pivot);
    vec2("pos", e.anchoredPosition);
    vec2("size", e.sizeDelta);
    e.raycastTarget = in.Value(j, "raycast", false, at);
    if (j.contains("text")) {
        const ContentJson& t = j["text"];
        e.hasText = true;
        if (t.is_string()) {
            e.text.text = t.get<std::string>();
        } else if (t.is_object()) {
            const std::string tat = "ui.text.";
            e.text.text = in.Value(t, "text", "", tat);
            in.Read(t, "size", e.text.fontSize, tat);
            in.Read(t, "align", e.text.align, tat);
            if (t.contains("color")) e.text.color = in.ColorOf(t["color"]);
            e.text.icon = in.Value(t, "icon", "", tat);
            in.Read(t, "iconAfter", e.text.iconAfter, tat);
            in.Read(t, "iconWithAmount", e.text.iconWithAmount, tat);
        } else {
            in.Error("ui.text must be a text or an object");
        }
    }
    if (const ContentJson* im = in.Object(j, "image", at)) {
        const std::string iat = "ui.image.";
        e.hasImage = true;
        if (im->contains("color")) e.image.color = in.ColorOf((*im)["color"]);
        e.image.fillAmount = in.Value(*im, "fill", 1.0f, iat);
        e.image.filled = in.Value(*im, "filled", false, iat);
        e.image.sprite = in.Value(*im, "sprite", "", iat);
        e.image.preserveAspect = in.Value(*im, "preserveAspect", false, iat);
        const std::string rel = in.Value(*im, "picture", std::string(), iat);
        // The fallback for `rel` is empty too, so this test tells a missing key, which is fine,
        // from a picture given as "", which is an error. The check refuses ".." anywhere in the
        // text, even in a name like "a..b.png".
        if (im->contains("picture")) {
            // A PNG of the content folder; a bad file leaves the plain colour.
            if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos)
                in.Error("ui.image.picture: a path inside the content folder");
            else
                e.image.texture = LoadTexture(in.contentDir() + "/" + rel);
        }
    }
    if (const ContentJson* l = in.Object(j, "layout", at)) {
        const std::string lat = "ui.layout.";
        e.layout.enabled = true;
        e.layout.spacing = in.Value(*l, "spacing", 0.0f, lat);
        e.layout.scroll = in.Value(*l, "scroll", false, lat);
        // Needs exactly `n` entries. They are stored as they are checked, so for padding [8, 8,
        // "x", 4] the error is reported with the first two already set and the rest still 0.
        auto numbers = [&](const char* key, std::size_t n, float* out) {
            if (!l->contains(key)) return;
            const ContentJson& a = (*l)[key];
            if (!a.is_array() || a.size() != n) {
                in.Error(lat + key + " must be " + std::to_string(n) + " numbers");
                return;
            }
            for (std::size_t i = 0; i < n; ++i) {
                if (!a[i].is_number()) {
                    in.Error(lat + key + " must be " + std::to_string(n) + " numbers");
                    return;
                }
                out[i] = a[i].get<float>();
            }
        };
        // The zeros carry meaning when a key is absent: a childSize component of 0 makes
        // RowChildSize fall back to the child's own size.
        float pad[4] = {0, 0, 0, 0}, child[2] = {0, 0};
        numbers("padding", 4, pad);
        numbers("childSize", 2, child);
        e.layout.padding = Vec4(pad[0], pad[1], pad[2], pad[3]);
        e.layout.childSize = Vec2(child[0], child[1]);
    }
    // Has to follow the "raycast" key, because it overrides it: ButtonAt starts from what
    // RaycastAll hits, so a button that takes no hits itself could be pressed only through a child
    // that does.
    if (in.Object(j, "onClick", at)) {
        e.isButton = true;
        e.raycastTarget = true;
    }
}

// "onClick": {"target": "<reference>", "method": "Type.Method", "arg": "text"}. Types were reported
// when the element was made; here only a well-formed onClick binds.
void LinkUI(ContentReader& in, const ContentJson& ui, GameObject& o) {
    auto* e = o.Get<UIElement>();
    if (!e || !ui.contains("onClick") || !ui["onClick"].is_object()) return;
    const ContentJson& c = ui["onClick"];
    const std::string at = "ui.onClick.";
    std::string why;
    GameObject* t = in.Resolve(in.Value(c, "target", "", at), o, why);
    // An unresolved target is reported and the button stays, with an empty handle. Unless code
    // sets its onClick, Press then only plays the pop.
    if (!t) in.Error("onClick target: " + (why.empty() ? "missing" : why));
    e->clickTarget = t ? t->handle() : Obj();
    e->clickMethod = in.Value(c, "method", "", at);
    e->clickArg = in.Value(c, "arg", "", at);
    // Checked at load so that a misspelt method shows at once; otherwise the first sign would be
    // the warning Press logs when the button is pressed.
    if (!Registry::Get().FindMethod(e->clickMethod))
        in.Error("onClick: unknown method \"" + e->clickMethod + "\"");
}

using json = nlohmann::json;

json V(Vec3 v) {
    return json::array({DumpNumber(v.x), DumpNumber(v.y), DumpNumber(v.z)});
}
json V2(Vec2 v) {
    return json::array({DumpNumber(v.x), DumpNumber(v.y)});
}
json C(Color c) {
    return json::array({c.r, c.g, c.b, c.a});
}

// Every UI element by scene name (a repeated name gets "#2", "#3", ...), in draw order.
json DumpUI(Scene& scene) {
    json ui = json::object();
    std::map<std::string, int> seen;
    int order = 0;
    // Inactive elements are included, so they appear with "active" false and also take a number in
    // "order".
    for (const LaidElement& le : LayoutAll(scene, false)) {
        GameObject* o = le.object;
        auto* e = o->Get<UIElement>();
        std::string key = o->name();
        // Counts this element too: the first "Card" keeps its name and the second becomes
        // "Card#2". The numbers follow draw order, so moving siblings can change which one gets
        // the suffix.
        if (int n = ++seen[key]; n > 1) key.append(1, '#').append(std::to_string(n));
        json j = json::object();
        j["active"] = o->activeInHierarchy();
        j["scale"] = V(o->localScale());
        // Null means no text at all, as opposed to an empty string.
        j["text"] = e->hasText ? json(e->text.text) : json(nullptr);
        j["fill"] = e->hasImage && e->image.filled ? json(DumpNumber(e->image.fillAmount)) : json(nullptr);
        j["anchoredPosition"] = V2(e->anchoredPosition);
        // In pixels from the top left, unlike anchoredPosition, which is in canvas units with y
        // up. On a 1080 by 1920 screen the scale is 1920 / 960 = 2, so a default 100 by 100
        // element at the root gives [440, 860, 200, 200].
        Vec4 r = le.rect;
        j["rect"] = json::array({DumpNumber(r.x), DumpNumber(r.y), DumpNumber(r.z), DumpNumber(r.w)});
        j["picture"] = e->hasImage && e->image.texture
                           ? json::array({e->image.texture->image.width, e->image.texture->image.height})
                           : json(nullptr);
        // The stored value; Walk clamps its own copy when it lays out the row, so the offset on
        // screen can be smaller.
        if (e->layout.enabled) j["scrollX"] = DumpNumber(e->layout.scrollX);
        j["raycastTarget"] = e->raycastTarget;
        // Draw order (later is on top) and colours: what a check of the picture needs to find a text.
        j["order"] = order++;
        j["textColor"] = e->hasText ? C(e->text.color) : json(nullptr);
        j["imageColor"] = e->hasImage ? C(e->image.color) : json(nullptr);
        j["sprite"] = e->hasImage ? json(e->image.sprite) : json(nullptr);
        // How it is drawn besides its colours, only where it is so: a card the coins cannot buy is
        // greyed, and its price is drawn red.
        if (e->look.greyed) j["greyed"] = true;
        if (e->look.alert) j["alert"] = true;
        // A json object keeps its keys sorted by name, so draw order survives only in the "order"
        // field.
        ui[key] = j;
    }
    return ui;
}

} // namespace

void RegisterUIModule() {
    ComponentType t;
    t.name = "ui";
    // Holds the keys that ReadUI and LinkUI look up, and "comment", which neither reads. Keep it
    // in step when the reader gains a key.
    t.members = {"stretch", "anchorMin", "anchorMax", "anchor",  "pivot",  "pos",    "size",
                 "raycast", "text",      "image",     "onClick", "layout", "comment"};
    t.read = ReadUI;
    t.link = LinkUI;
    t.dumpedApart = true;
    ComponentTypes::Register<UIElement>(std::move(t));
    AddFrameHook(FramePhase::Input, ProcessUIPointer);
    AddSceneDumpSection({"ui", DumpUI});
}

} // namespace fx
