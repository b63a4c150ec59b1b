/*
 * Every preset below is a single call to Play with a fixed kind and a label of the form
 * Group.Method. Play alone decides whether anything is felt: it checks the setting, the scene and
 * the haptics service in that order, then plays the kind and counts the label.
 */
#include "game/services/VibratorManager.h"

#include "game/flow/GameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Platform.h"

using fx::HapticKind;

void VibratorManager::Play(HapticKind kind, const char* presetName) {
    // The switch is read on every call: a preset called before the game controller has loaded the
    // setting (the very first one at start-up) plays nothing.
    if (!GameSetup::playVibration) return;
    // The scene and its service are looked up again on each call, so no pointer is kept that could
    // outlive a scene. A missing scene returns without a warning.
    fx::Scene* scene = fx::Scene::currentOrNull();
    if (!scene) return;
    fx::Platform* platform = scene->platformOrNull();
    if (!platform || !platform->haptics) {
        // Static, so the warning is logged once per run however many presets are called. The
        // service is still checked each time, so one that appears later is used.
        static bool warned = false;
        if (!warned) fx::LogWarning("haptics: no haptics service, presets are silent");
        warned = true;
        return;
    }
    platform->haptics->Play(kind);
    // Reached only after a play, so the counters show presets played, not presets asked for: ten
    // calls with vibration off add nothing.
    fx::Bump(scene->counters().haptics, presetName);
}

void VibratorManager::MenuUI::PlayButtonVibration() {
    Play(HapticKind::Selection, "MenuUI.PlayButtonVibration");
}

void VibratorManager::InGameUI::ReviveButtonVibration() {
    Play(HapticKind::Success, "InGameUI.ReviveButtonVibration");
}
void VibratorManager::InGameUI::FinishGameButtonVibration() {
    Play(HapticKind::MediumImpact, "InGameUI.FinishGameButtonVibration");
}
void VibratorManager::InGameUI::PauseButtonVibration() {
    Play(HapticKind::Selection, "InGameUI.PauseButtonVibration");
}

void VibratorManager::PauseMenu::RetryButtonVibration() {
    Play(HapticKind::Selection, "PauseMenu.RetryButtonVibration");
}
void VibratorManager::PauseMenu::ContinueButtonVibration() {
    Play(HapticKind::Success, "PauseMenu.ContinueButtonVibration");
}
void VibratorManager::PauseMenu::HowToPlayButtonVibration() {
    Play(HapticKind::Success, "PauseMenu.HowToPlayButtonVibration");
}
void VibratorManager::PauseMenu::ExitButtonVibration() {
    Play(HapticKind::Selection, "PauseMenu.ExitButtonVibration");
}

void VibratorManager::FinishScreen::RestartButtonVibration() {
    Play(HapticKind::MediumImpact, "FinishScreen.RestartButtonVibration");
}
void VibratorManager::FinishScreen::CloseButtonVibration() {
    Play(HapticKind::MediumImpact, "FinishScreen.CloseButtonVibration");
}

void VibratorManager::GeneralInGame::LastSecondsVibration() {
    Play(HapticKind::HeavyImpact, "GeneralInGame.LastSecondsVibration");
}
void VibratorManager::GeneralInGame::TabVibration() {
    Play(HapticKind::Success, "GeneralInGame.TabVibration");
}
void VibratorManager::GeneralInGame::FailureVibration() {
    Play(HapticKind::Failure, "GeneralInGame.FailureVibration");
}
// Same kind as FailureVibration, but its own label keeps the two apart in the counters.
void VibratorManager::GeneralInGame::GameOver() {
    Play(HapticKind::Failure, "GeneralInGame.GameOver");
}
void VibratorManager::GeneralInGame::LevelUp() {
    Play(HapticKind::Success, "GeneralInGame.LevelUp");
}
void VibratorManager::GeneralInGame::Collect() {
    Play(HapticKind::MediumImpact, "GeneralInGame.Collect");
}
