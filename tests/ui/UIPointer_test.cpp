#include "platform/core/Scene.h"
#include "platform/ui/UIElement.h"

#include <gtest/gtest.h>

namespace {

using namespace fx;

// A full-screen canvas with one 100x100 button in the middle (a label inside it) and a panel
// beside it that takes hits but is no button.
struct UiFixture {
    UiFixture() {
        GameObject* canvas = scene.CreateObject("Canvas");
        auto& c = canvas->Add<UIElement>();
        c.anchorMin = Vec2(0);
        c.anchorMax = Vec2(1);
        c.sizeDelta = Vec2(0);
        button = scene.CreateObject("button", canvas);
        auto& b = button->Add<UIElement>();
        b.sizeDelta = Vec2(100, 100);
        b.isButton = b.raycastTarget = true;
        b.onClick = [this] { ++clicks; };
        GameObject* label = scene.CreateObject("label", button);
        auto& l = label->Add<UIElement>();
        l.sizeDelta = Vec2(60, 30);
        l.raycastTarget = true;
        panel = scene.CreateObject("panel", canvas);
        auto& p = panel->Add<UIElement>();
        p.anchoredPosition = Vec2(200, 0);
        p.sizeDelta = Vec2(100, 100);
        p.raycastTarget = true;
    }
    void Frame(bool down, bool up, Vec2 at) {
        scene.input().BeginFrame();
        if (down) scene.input().PointerDown(at);
        if (up) scene.input().PointerUp(at);
        scene.Frame(1.0 / 60);
    }
    Scene scene;
    GameObject* button = nullptr;
    GameObject* panel = nullptr;
    int clicks = 0;
};

TEST(UIPointer, AButtonClicksWhenPressedAndReleasedOverIt) {
    const Vec2 centre(270, 480), onLabel(280, 485), beside(470, 480), empty(30, 30);
    struct Case {
        const char* name;
        Vec2 downAt, upAt;
        int clicks;
    };
    const Case cases[] = {
        {"down and up on it", centre, centre, 1},
        {"on its label", onLabel, onLabel, 1},
        {"lifted elsewhere", centre, empty, 0},
        {"pressed elsewhere", empty, centre, 0},
        {"on a panel that is no button", beside, beside, 0},
    };
    for (const Case& c : cases) {
        UiFixture f;
        f.Frame(true, false, c.downAt);
        f.Frame(false, true, c.upAt);
        EXPECT_EQ(f.clicks, c.clicks) << c.name;
    }
}

TEST(UIPointer, HitTestFollowsScaleAndActivity) {
    UiFixture f;
    const Vec2 centre(270, 480);
    EXPECT_EQ(RaycastAll(f.scene, centre).front()->name(), "label"); // topmost first
    Vec4 r = ScreenRect(f.scene, *f.button);
    EXPECT_EQ(r, Vec4(220, 430, 100, 100));
    f.button->setLocalScale(Vec3(0)); // a panel tweened to nothing takes no taps
    EXPECT_TRUE(RaycastAll(f.scene, centre).empty());
    f.button->setLocalScale(Vec3(0.5f));
    EXPECT_EQ(ScreenRect(f.scene, *f.button), Vec4(245, 455, 50, 50)); // scaled about its pivot
    f.button->SetActive(false);
    EXPECT_TRUE(RaycastAll(f.scene, centre).empty());
    // A twice as tall screen doubles every rectangle (the canvas keeps its 960-unit height).
    UiFixture big;
    big.scene.screenSize = Vec2(1080, 1920);
    EXPECT_EQ(ScreenRect(big.scene, *big.button), Vec4(440, 860, 200, 200));
}

} // namespace
