/*
 * Drives the back key through a whole hosted game and the safe-area fit through a bare scene, one
 * explicit frame at a time. Both behaviours act inside a frame, so each check comes after the
 * frame that should have done the work.
 */
#include "game/scenes/Quit.h"
#include "game/scenes/SafeAreaFilter.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIElement.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(Quit, TheBackKeyEndsTheAppInTheSameFrame) {
    fxtest::GameHarness h;
    h.Frames(3);
    EXPECT_FALSE(h.scene().quitRequested);
    h.scene().input().BeginFrame();
    h.scene().input().KeyDown("Escape");
    h.host().Frame(1.0 / 60);
    EXPECT_TRUE(h.scene().quitRequested);
}

TEST(SafeAreaFilter, AnchorsFollowTheSafeArea) {
    struct Case {
        fx::Vec4 safe;
        fx::Vec2 min, max;
    };
    // Each safe area is x, y, width, height in pixels of a 540 x 960 screen. Second row: 48 / 960
    // = 0.05 and (48 + 864) / 960 = 0.95.
    const Case cases[] = {
        {{0, 0, 540, 960}, {0, 0}, {1, 1}},                    // no notch: the whole screen
        {{0, 48, 540, 864}, {0, 0.05f}, {1, 0.95f}},           // bars at the top and bottom
        {{27, 0, 486, 960}, {0.05f, 0}, {0.95f, 1}},           // rounded sides
    };
    for (const Case& c : cases) {
        fx::Scene scene;
        scene.screenSize = fx::Vec2(540, 960);
        scene.safeArea = c.safe;
        fx::GameObject* o = scene.CreateObject("panel");
        auto& e = o->Add<fx::UIElement>();
        o->AddBehaviour<SafeAreaFilter>();
        scene.Frame(1.0 / 60);
        EXPECT_NEAR(e.anchorMin.x, c.min.x, 1e-5f);
        EXPECT_NEAR(e.anchorMin.y, c.min.y, 1e-5f);
        EXPECT_NEAR(e.anchorMax.x, c.max.x, 1e-5f);
        EXPECT_NEAR(e.anchorMax.y, c.max.y, 1e-5f);
        // Fitted once: a later change of the safe area does not refit it.
        scene.safeArea = fx::Vec4(100, 100, 10, 10);
        scene.Frame(1.0 / 60);
        // A refit would give (100 + 10) / 540 = 0.204 here, far from the 1 or 0.95 expected.
        EXPECT_NEAR(e.anchorMax.x, c.max.x, 1e-5f);
    }
}

} // namespace
