// The haptic presets: every preset plays its own kind once while its game's vibration is on, and
// nothing at all while it is off; two games in one process each keep their own switch.
#include "game/flow/GameSetup.h"
#include "game/services/VibratorManager.h"
#include "platform/core/Scene.h"
#include "platform/services/Haptics.h"
#include "platform/services/Platform.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

namespace {

struct Preset {
    void (*play)(const GameSetup*);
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

/// A game controller in a scene with a haptics service: a game as the presets see it.
struct HapticGame {
    HapticGame() {
        platform.haptics = &haptics;
        scene.SetPlatform(&platform);
        gs = &scene.CreateObject("GameSetup")->AddBehaviour<GameSetup>();
        gs->enabled = false; // no start-up: the tests set the switch themselves
    }
    int Plays() const {
        int n = 0;
        for (auto& [k, count] : haptics.counts())
            n += count;
        return n;
    }
    fx::Scene scene;
    fx::LocalHaptics haptics;
    fx::Platform platform;
    GameSetup* gs = nullptr;
};

TEST(VibratorManager, EachPresetPlaysItsKindOnceWhileOn) {
    HapticGame g;
    g.gs->playVibration = true;
    for (const Preset& p : kPresets) {
        SCOPED_TRACE(p.key);
        std::map<std::string, int> before = g.haptics.counts();
        const int playsBefore = g.Plays();
        p.play(g.gs);
        EXPECT_EQ(g.scene.counters().haptics[p.key], 1);
        EXPECT_EQ(g.haptics.counts().at(p.kind), before[p.kind] + 1);
        EXPECT_EQ(g.Plays(), playsBefore + 1);
    }
}

TEST(VibratorManager, EveryPresetIsSilentWhileOffOrWithoutAGame) {
    HapticGame g;
    g.gs->playVibration = false;
    for (const Preset& p : kPresets) {
        p.play(g.gs);
        p.play(nullptr);
    }
    EXPECT_TRUE(g.haptics.counts().empty());
    EXPECT_TRUE(g.scene.counters().haptics.empty());
}

TEST(VibratorManager, EachGameHasItsOwnSwitchAndService) {
    // Two games at once: the one whose player switched vibration off stays silent, and each
    // preset the other calls plays on that game's own service and counts in its own scene.
    HapticGame on, off;
    on.gs->playVibration = true;
    off.gs->playVibration = false;
    for (const Preset& p : kPresets) {
        p.play(off.gs);
        p.play(on.gs);
        p.play(off.gs);
    }
    EXPECT_EQ(on.Plays(), static_cast<int>(std::size(kPresets)));
    EXPECT_EQ(on.scene.counters().haptics.size(), std::size(kPresets));
    EXPECT_EQ(off.Plays(), 0);
    EXPECT_TRUE(off.scene.counters().haptics.empty());
    // The switch is read at each call: turned on, the second game plays from then on.
    off.gs->playVibration = true;
    VibratorManager::GeneralInGame::Collect(off.gs);
    EXPECT_EQ(off.scene.counters().haptics["GeneralInGame.Collect"], 1);
    EXPECT_EQ(on.scene.counters().haptics["GeneralInGame.Collect"], 1);
}

} // namespace
