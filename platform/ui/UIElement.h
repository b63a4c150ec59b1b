#pragma once
// UI elements are scene objects with a rectangle: anchors (fractions of the parent rectangle),
// pivot, anchored position and size in canvas units, optionally a text, an image with a fill
// amount and a button handler. Layout and pointer hit-testing live here, so the window and the
// simulator agree on which element a tap hits; the renderer only draws.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/ui/Texture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fx {

class Scene;

struct UIText {
    std::string text;
    float fontSize = 28;      // canvas units
    Color color{255, 255, 255, 255};
    int align = 1;            // 0 left, 1 centre, 2 right
    /// A sprite drawn beside the first line, one font size square, aligned with the text as one
    /// group ("coin" before a price, "video" before what an advert pays); empty: none.
    std::string icon;
    bool iconAfter = false;       // after the text instead of before it
    bool iconWithAmount = false;  // only while the text holds a digit (a price that became "MAX" has none)
    /// Whether the icon goes with the current text.
    bool ShowsIcon() const {
        if (icon.empty()) return false;
        if (!iconWithAmount) return true;
        for (char c : text)
            if (c >= '0' && c <= '9') return true;
        return false;
    }
};

struct UIImage {
    Color color{255, 255, 255, 255};
    float fillAmount = 1.0f;  // 0..1
    bool filled = false;      // fill amount applies (horizontal, from the left)
    /// A shape the renderer draws in `color`: "circle", "rounded", "frame" (a rounded outline), "gear",
    /// "tick", "coin", "video" (an advert's play sign), "lock", "hand", "arrowUp"; empty: a plain
    /// rectangle.
    std::string sprite;
    /// A picture drawn (untinted) inside the rectangle instead of the colour; while there is none
    /// (not loaded yet, or it failed to decode) the colour is drawn.
    TextureRef texture;
    bool preserveAspect = false; // the picture keeps its width to height, centred in the rectangle
};

/// Lays out the element's active children left to right (their anchors and positions are not
/// used): `padding` left, right, top, bottom inside the rectangle, `spacing` between children,
/// each `childSize` (a zero component: the child's own size) and centred vertically. With
/// `scroll`, a drag that begins on the element or its children moves the row when it is wider
/// than the element; `scrollX` (canvas units, 0 = the row's start) is how far it moved.
struct UIHorizontalLayout {
    bool enabled = false;
    float spacing = 0;
    Vec4 padding{0, 0, 0, 0};
    Vec2 childSize{0, 0};
    bool scroll = false;
    float scrollX = 0;
};

/// How an element answers the player on screen, beyond what it is: the window and the page draw
/// it, and the game's rules never read it. Each counter starts its effect anew when it moves on
/// (so the game only adds one); the flags hold while they are set.
struct UILook {
    std::uint32_t pops = 0;        // a quick scale pop (a press, a number that changed)
    std::uint32_t shakes = 0;      // a short sideways shake (a refusal)
    std::uint32_t bursts = 0;      // confetti bursting over the element
    std::uint32_t coinFlights = 0; // coins flying from `coinsFrom` into the element (a buy)
    Obj coinsFrom;
    std::uint32_t countUps = 0;    // the number in its text counts up from 0 to what it says
    /// A coin count from 0 to `tally` drawn across the element's lower part, with a tick per step
    /// and a pop at the end (the coins a win brings).
    std::uint32_t tallies = 0;
    std::int64_t tally = 0;
    // The two flags are in the state dump ("greyed", "alert", where set): what a card looks like
    // is something a tester checks.
    bool greyed = false; // dimmed, colours washed out (what the coins cannot buy)
    bool alert = false;  // its text in the warning red (the price the coins do not reach)
};

class UIElement : public ComponentT<UIElement> {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0}; // canvas units, y up
    Vec2 sizeDelta{100, 100};    // canvas units
    bool raycastTarget = false;  // takes pointer hits
    bool hasText = false, hasImage = false, isButton = false;
    UIText text;
    UIImage image;
    UIHorizontalLayout layout;
    UILook look;
    /// Run when the button is pressed (set by code).
    std::function<void()> onClick;
    /// Or a registered method bound in the content ("Type.Method") on `clickTarget`, with `clickArg`.
    Obj clickTarget;
    std::string clickMethod, clickArg;
    void RemapHandles(const std::function<GameObject*(GameObject*)>& map) override;

    void SetText(const std::string& t) {
        hasText = true;
        text.text = t;
    }
};

/// The canvas: reference resolution and the scale from canvas units to pixels for a screen.
struct CanvasInfo {
    Vec2 reference{540, 960};
    /// Pixels per canvas unit for a screen size (the canvas keeps the reference height).
    static float ScaleFor(Vec2 screen, Vec2 reference) { return screen.y / reference.y; }
};

/// Screen rectangle of an element in pixels, origin top left: x, y, width, height.
/// Elements whose ancestors carry no UIElement are laid out against the whole screen.
Vec4 ScreenRect(const Scene& scene, const class GameObject& o);
/// Elements under a screen point (pixels, origin top left), topmost first: active, raycast
/// targets, drawn later (later in the tree) counts as on top.
std::vector<class GameObject*> RaycastAll(Scene& scene, Vec2 point);
/// Presses the topmost button under the point; returns whether a UI element was under it.
bool Click(Scene& scene, Vec2 point);
/// Once per frame, from the scene's input: a button is clicked when the pointer goes down on it and
/// lifts over the same button (like a finger on a phone). The frame's input hook (UIModule.cpp).
void ProcessUIPointer(Scene& scene);
/// Registers the UI element with the core (UIModule.cpp): its content reader ("ui"), the binding
/// of its "onClick", and ProcessUIPointer as a hook of the frame's input phase.
void RegisterUIModule();
/// The rectangle a picture of `pictureWidth` by `pictureHeight` takes inside `rect` (x, y, w, h)
/// when it keeps its aspect: as large as fits, centred.
Vec4 FitRect(Vec4 rect, float pictureWidth, float pictureHeight);
/// How far a horizontal layout's row can scroll (canvas units): the row's width past the element's.
float MaxScroll(const Scene& scene, const class GameObject& o);
/// Every active UI element in draw order (parents before children, earlier siblings first).
std::vector<class GameObject*> DrawOrder(Scene& scene);
/// What the UI keeps of the pointer for each scene (Scene::State<UIPointerState>()).
struct UIPointerState : SceneState {
    /// The button under the pointer when it went down; it is clicked if the pointer lifts over it.
    Obj pressed;
    /// A scrolling row the pointer went down on, and the pointer's x at the last frame (pixels);
    /// `dragged` is how far it moved since it went down.
    Obj scrolling;
    float scrollLastX = 0, dragged = 0;
    /// A press does not survive its scene.
    void OnSceneSwitch() override { pressed = Obj(); }
};

/// An element with its screen rectangle in pixels (origin top left).
struct LaidElement {
    class GameObject* object;
    Vec4 rect;
};
/// Every UI element with its rectangle in one layout pass, in draw order; `activeOnly` leaves out
/// inactive ones. Prefer this to calling ScreenRect per element.
std::vector<LaidElement> LayoutAll(const Scene& scene, bool activeOnly = true);

} // namespace fx
