/*
 * Turns named game moments into haptic pulses. Each preset only pairs a fixed kind with a text
 * label and forwards both to Play, which alone decides whether anything is played and counted.
 * Control runs from the game to its scene, platform and haptics service, so a changed condition in
 * Play affects every preset.
 */
#include "game/services/VibratorManager.h"

#include "game/flow/GameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Platform.h"

using fx::HapticKind;

// The label never influences which pulse is played; it serves only as the counter's key.
void VibratorManager::Play(const GameSetup* game, HapticKind kind, const char* presetName) {
    // The switch is read on every call: a preset called before the game controller has loaded the
    // setting (the very first one at start-up) plays nothing.
    if (!game || !game->playVibration) return;
    // Reached through the game, so this must stay below the null test above.
    fx::Scene& scene = game->scene();
    fx::Platform* platform = scene.platformOrNull();
    if (!platform || !platform->haptics) {
        // All presets share this one key on the scene's log, so a missing service doesn't bring a
        // separate warning for each preset.
        if (scene.log().FirstTime("haptics: no haptics service"))
            fx::LogWarning("haptics: no haptics service, presets are silent");
        // Leaves before the counter: it covers only presets handed to the service, not silent
        // calls.
        return;
    }
    platform->haptics->Play(kind);
    fx::Bump(scene.counters().haptics, presetName);
}

// The label is written by hand as struct and method name; renaming the method alone leaves the old
// key in the counters.
void VibratorManager::MenuUI::PlayButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::Selection, "MenuUI.PlayButtonVibration");
}

void VibratorManager::InGameUI::ReviveButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::Success, "InGameUI.ReviveButtonVibration");
}
void VibratorManager::InGameUI::FinishGameButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::MediumImpact, "InGameUI.FinishGameButtonVibration");
}
void VibratorManager::InGameUI::PauseButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::Selection, "InGameUI.PauseButtonVibration");
}

void VibratorManager::PauseMenu::RetryButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::Selection, "PauseMenu.RetryButtonVibration");
}
void VibratorManager::PauseMenu::ContinueButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::Success, "PauseMenu.ContinueButtonVibration");
}
void VibratorManager::PauseMenu::HowToPlayButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::Success, "PauseMenu.HowToPlayButtonVibration");
}
void VibratorManager::PauseMenu::ExitButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::Selection, "PauseMenu.ExitButtonVibration");
}

void VibratorManager::FinishScreen::RestartButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::MediumImpact, "FinishScreen.RestartButtonVibration");
}
void VibratorManager::FinishScreen::CloseButtonVibration(const GameSetup* game) {
    Play(game, HapticKind::MediumImpact, "FinishScreen.CloseButtonVibration");
}

void VibratorManager::GeneralInGame::LastSecondsVibration(const GameSetup* game) {
    Play(game, HapticKind::HeavyImpact, "GeneralInGame.LastSecondsVibration");
}
void VibratorManager::GeneralInGame::TabVibration(const GameSetup* game) {
    Play(game, HapticKind::Success, "GeneralInGame.TabVibration");
}
void VibratorManager::GeneralInGame::FailureVibration(const GameSetup* game) {
    Play(game, HapticKind::Failure, "GeneralInGame.FailureVibration");
}
// Feels the same as FailureVibration, since both play Failure; only their labels keep the two
// apart in the counters.
void VibratorManager::GeneralInGame::GameOver(const GameSetup* game) {
    Play(game, HapticKind::Failure, "GeneralInGame.GameOver");
}
void VibratorManager::GeneralInGame::LevelUp(const GameSetup* game) {
    Play(game, HapticKind::Success, "GeneralInGame.LevelUp");
}
// With vibration on and a service present, one call plays MediumImpact and bumps
// "GeneralInGame.Collect"; with vibration off, neither happens.
void VibratorManager::GeneralInGame::Collect(const GameSetup* game) {
    Play(game, HapticKind::MediumImpact, "GeneralInGame.Collect");
}
