// The haptic presets: every preset plays its own kind once while vibration is on, and nothing at
// all while it is off.
#include "game/flow/GameSetup.h"
#include "game/services/VibratorManager.h"
#include "platform/core/Scene.h"
#include "platform/services/Haptics.h"
#include "platform/services/Platform.h"

#include <gtest/gtest.h>

namespace {

// Ties one preset to the two places its play shows up: key is its entry in the scene's haptics
// counters, kind its entry in the haptics service's counts. A plain function pointer is enough
// because the presets are static member functions.
struct Preset {
    void (*play)();
    const char* key;
    const char* kind;
};

// Both tests loop over this table, so a new preset is covered only once it has a row here. Keys
// must be unique, as the first test expects a count of exactly 1 for each; kinds may repeat.
const Preset kPresets[] = {
    {&VibratorManager::MenuUI::PlayButtonVibration, "MenuUI.PlayButtonVibration", "Selection"},
    {&VibratorManager::InGameUI::ReviveButtonVibration, "InGameUI.ReviveButtonVibration", "Success"},
    {&VibratorManager::InGameUI::FinishGameButtonVibration, "InGameUI.FinishGameButtonVibration",
     "MediumImpact"},
    {&VibratorManager::InGameUI::PauseButtonVibration, "InGameUI.PauseButtonVibration", "Selection"},
    {&VibratorManager::PauseMenu::RetryButtonVibration, "PauseMenu.RetryButtonVibration", "Selection"},
    {&VibratorManager::PauseMenu::ContinueButtonVibration, "PauseMenu.ContinueButtonVibration", "Success"},
    {&VibratorManager::PauseMenu::HowToPlayButtonVibration, "PauseMenu.HowToPlayButtonVibration", "Success"},
    {&VibratorManager::PauseMenu::ExitButtonVibration, "PauseMenu.ExitButtonVibration", "Selection"},
    {&VibratorManager::FinishScreen::RestartButtonVibration, "FinishScreen.RestartButtonVibration",
     "MediumImpact"},
    {&VibratorManager::FinishScreen::CloseButtonVibration, "FinishScreen.CloseButtonVibration",
     "MediumImpact"},
    {&VibratorManager::GeneralInGame::LastSecondsVibration, "GeneralInGame.LastSecondsVibration",
     "HeavyImpact"},
    {&VibratorManager::GeneralInGame::TabVibration, "GeneralInGame.TabVibration", "Success"},
    {&VibratorManager::GeneralInGame::FailureVibration, "GeneralInGame.FailureVibration", "Failure"},
    {&VibratorManager::GeneralInGame::GameOver, "GeneralInGame.GameOver", "Failure"},
    {&VibratorManager::GeneralInGame::LevelUp, "GeneralInGame.LevelUp", "Success"},
    {&VibratorManager::GeneralInGame::Collect, "GeneralInGame.Collect", "MediumImpact"},
};

class VibratorManagerTest : public ::testing::Test {
  protected:
    // The presets take no arguments, so haptics is hooked into the platform, the platform into the
    // scene, and the scene made current before one is played.
    void SetUp() override {
        saved_ = GameSetup::playVibration;
        platform_.haptics = &haptics_;
        scene_.SetPlatform(&platform_);
        scene_.MakeCurrent();
    }
    // playVibration is static and outlives the fixture; putting it back keeps one test's setting
    // from leaking into the next.
    void TearDown() override { GameSetup::playVibration = saved_; }
    fx::Scene scene_;
    fx::LocalHaptics haptics_;
    fx::Platform platform_;
    bool saved_ = false;
};

TEST_F(VibratorManagerTest, EachPresetPlaysItsKindOnceWhileOn) {
    GameSetup::playVibration = true;
    for (const Preset& p : kPresets) {
        SCOPED_TRACE(p.key);
        // A copy, so that it keeps the numbers from before the play. It is not const because
        // before[p.kind] below inserts a 0 for a kind not played yet.
        std::map<std::string, int> before = haptics_.counts();
        p.play();
        EXPECT_EQ(scene_.counters().haptics[p.key], 1);
        // Kinds add up over the loop: PauseButtonVibration is the second Selection in the table,
        // so it expects 1 + 1 = 2.
        EXPECT_EQ(haptics_.counts().at(p.kind), before[p.kind] + 1);
        int plays = 0, playsBefore = 0;
        for (auto& [k, n] : haptics_.counts())
            plays += n;
        for (auto& [k, n] : before)
            playsBefore += n;
        // The total catches a preset that plays a second kind besides its own, which the check on
        // p.kind alone would miss.
        EXPECT_EQ(plays, playsBefore + 1);
    }
}

TEST_F(VibratorManagerTest, EveryPresetIsSilentWhileOff) {
    GameSetup::playVibration = false;
    for (const Preset& p : kPresets)
        p.play();
    EXPECT_TRUE(haptics_.counts().empty());
    // The per-key counters must stay empty too, so a muted preset may not even be counted as
    // played.
    EXPECT_TRUE(scene_.counters().haptics.empty());
}

} // namespace
