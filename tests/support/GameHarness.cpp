/*
 * Starts a host with the game registered, steps it out of the loader scene, and turns test
 * gestures into pointer events. Press finds an element's rectangle and hands its centre to Tap.
 * Tap and Drag run their own frames, so each gesture also advances the game on the shared host_.
 */
#include "tests/support/GameHarness.h"

#include "game/GameModule.h"
#include "platform/ui/UIElement.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fxtest {

GameHarness::GameHarness(std::string prefsPath, std::uint64_t seed, std::string contentDir) {
    fx::HostOptions o;
    o.contentDir = contentDir.empty() ? std::string(FENDRIX_SOURCE_DIR) + "/content" : contentDir;
    o.prefsPath = std::move(prefsPath);
    o.seed = seed;
    o.registerGame = game::RegisterGame;
    if (!host_.Start(o, error)) {
        ADD_FAILURE() << "content did not load:\n" << error;
        return;
    }
    // The game boots into the loader scene; the scenarios begin where the game scene is created
    // (its objects start in the test's first frame, as they would after the loader).
    if (std::filesystem::is_directory(o.contentDir + "/scene/1")) {
        for (int i = 0; i < 60 && scene().sceneIndex() != 1; ++i) Frames(1);
        if (scene().sceneIndex() != 1) ADD_FAILURE() << "the loader scene did not open the game scene";
    }
}

void GameHarness::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        scene().input().BeginFrame();
        host_.Frame(1.0 / 60);
    }
}

void GameHarness::Tap(float x, float y) {
    auto& in = scene().input();
    in.BeginFrame();
    in.PointerDown(fx::Vec2(x, y));
    host_.Frame(1.0 / 60);
    in.BeginFrame();
    in.PointerUp(fx::Vec2(x, y));
    host_.Frame(1.0 / 60);
}

void GameHarness::Press(const std::string& name) {
    fx::GameObject* o = scene().Find(name);
    // The assertion returns from Press alone, so the calling test carries on after the failure.
    ASSERT_NE(o, nullptr) << "no active UI element " << name;
    fx::Vec4 r = fx::ScreenRect(scene(), *o);
    Tap(r.x + r.z / 2, r.y + r.w / 2);
}

void GameHarness::Drag(float x, float y, float dx, int frames) {
    auto& in = scene().input();
    in.BeginFrame();
    in.PointerDown(fx::Vec2(x, y));
    host_.Frame(1.0 / 60);
    // With dx 100 and 5 frames the moves land at x + 20, 40, 60, 80 and 100; with 0 frames the
    // pointer lifts at x + dx without moving first.
    for (int i = 1; i <= frames; ++i) {
        in.BeginFrame();
        in.PointerMove(fx::Vec2(x + dx * static_cast<float>(i) / static_cast<float>(frames), y));
        host_.Frame(1.0 / 60);
    }
    in.BeginFrame();
    in.PointerUp(fx::Vec2(x + dx, y));
    host_.Frame(1.0 / 60);
}

fx::GameObject* GameHarness::FindAny(const std::string& name) {
    for (fx::GameObject* o : scene().AllObjects())
        if (o->name() == name) return o;
    return nullptr;
}

} // namespace fxtest
