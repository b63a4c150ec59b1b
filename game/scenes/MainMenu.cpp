#include "game/scenes/MainMenu.h"

#include "platform/core/Scene.h"

namespace {
constexpr int kGameScene = 1;
constexpr float kLoaderWait = 0.1f; // seconds of scaled time on the loader scene
} // namespace

void MainMenu::Start() { StartCoroutine(LoadGame()); }

fx::Co MainMenu::LoadGame() {
    co_await fx::WaitSeconds(kLoaderWait);
    scene().LoadScene(kGameScene);
}
