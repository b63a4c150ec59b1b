// A container's horizontal layout: children left to right from the padding with the spacing, each
// the row's child size, centred vertically; inactive children take no place. A row wider than its
// container scrolls with a drag (kept within the row), and a drag is not a tap on the button under
// it; a plain tap still is.
#include "platform/core/Scene.h"
#include "platform/ui/UIElement.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    fx::Scene scene;
    fx::GameObject* row = nullptr;
    std::vector<fx::GameObject*> kids;
    int clicks = 0;

    explicit Row(int n) {
        scene.screenSize = fx::Vec2(540, 960); // canvas units are pixels at this size
        row = scene.CreateObject("row");
        auto& e = row->Add<fx::UIElement>();
        e.sizeDelta = fx::Vec2(300, 100); // centred: x 120..420, y 430..530 on the screen
        e.layout.enabled = true;
        e.layout.spacing = 10;
        e.layout.padding = fx::Vec4(5, 5, 10, 10);
        e.layout.childSize = fx::Vec2(80, 60);
        e.layout.scroll = true;
        for (int i = 0; i < n; ++i) {
            fx::GameObject* k = scene.CreateObject("k" + std::to_string(i), row);
            auto& ke = k->Add<fx::UIElement>();
            ke.anchoredPosition = fx::Vec2(999, 999); // ignored in a row
            ke.sizeDelta = fx::Vec2(20, 20);          // the row's child size wins
            ke.isButton = ke.raycastTarget = true;
            ke.onClick = [this] { ++clicks; };
            kids.push_back(k);
        }
    }
    fx::Vec4 Rect(int i) { return fx::ScreenRect(scene, *kids[std::size_t(i)]); }
    fx::UIHorizontalLayout& layout() { return row->Get<fx::UIElement>()->layout; }
    void Frame() { scene.Frame(1.0 / 60); }
    void Drag(float x0, float dx, int steps) {
        scene.input().BeginFrame();
        scene.input().PointerDown(fx::Vec2(x0, 480));
        Frame();
        for (int i = 1; i <= steps; ++i) {
            scene.input().BeginFrame();
            scene.input().PointerMove(fx::Vec2(x0 + dx * float(i) / float(steps), 480));
            Frame();
        }
        scene.input().BeginFrame();
        scene.input().PointerUp(fx::Vec2(x0 + dx, 480));
        Frame();
    }
};

TEST(HorizontalLayout, ChildrenSitLeftToRightWithPaddingAndSpacing) {
    Row r(3);
    r.kids[1]->SetActive(false); // takes no place
    const fx::Vec4 a = r.Rect(0), c = r.Rect(2);
    EXPECT_FLOAT_EQ(a.x, 125);        // 120 + padding 5
    EXPECT_FLOAT_EQ(a.z, 80);
    EXPECT_FLOAT_EQ(a.w, 60);
    EXPECT_FLOAT_EQ(a.y, 430 + 20);   // centred between the top and bottom padding
    EXPECT_FLOAT_EQ(c.x, 125 + 80 + 10);
    EXPECT_FLOAT_EQ(c.y, a.y);
    EXPECT_FLOAT_EQ(fx::MaxScroll(r.scene, *r.row), 0.0f) << "fits: nothing to scroll";
}

TEST(HorizontalLayout, AWideRowScrollsWithADragWithinItsWidth) {
    // Six children: 5 + 6 * 80 + 5 * 10 + 5 = 540 wide in a 300 wide container.
    Row r(6);
    EXPECT_FLOAT_EQ(fx::MaxScroll(r.scene, *r.row), 240.0f);
    const float x0 = r.Rect(0).x;
    r.Drag(400, -100, 5); // the finger goes left: the row follows it
    EXPECT_FLOAT_EQ(r.layout().scrollX, 100.0f);
    EXPECT_FLOAT_EQ(r.Rect(0).x, x0 - 100);
    EXPECT_EQ(r.clicks, 0) << "a drag is not a tap";
    r.Drag(400, -400, 5);
    EXPECT_FLOAT_EQ(r.layout().scrollX, 240.0f) << "no further than the row's end";
    r.Drag(150, 1000, 5);
    EXPECT_FLOAT_EQ(r.layout().scrollX, 0.0f) << "nor before its start";
    // A plain tap on a child presses it.
    const fx::Vec4 k = r.Rect(1);
    r.Drag(k.x + k.z / 2, 0, 1);
    EXPECT_EQ(r.clicks, 1);
}

TEST(HorizontalLayout, PictureKeepsItsAspectInsideTheRect) {
    struct Case {
        float w, h;
        fx::Vec4 expect;
    };
    const Case cases[] = {
        {64, 32, {0, 25, 100, 50}},   // wide: full width, centred vertically
        {32, 64, {25, 0, 50, 100}},   // tall: full height, centred horizontally
        {10, 10, {0, 0, 100, 100}},   // square: the whole rect
    };
    for (const Case& c : cases) {
        const fx::Vec4 f = fx::FitRect(fx::Vec4(0, 0, 100, 100), c.w, c.h);
        EXPECT_FLOAT_EQ(f.x, c.expect.x);
        EXPECT_FLOAT_EQ(f.y, c.expect.y);
        EXPECT_FLOAT_EQ(f.z, c.expect.z);
        EXPECT_FLOAT_EQ(f.w, c.expect.w);
    }
}

} // namespace
