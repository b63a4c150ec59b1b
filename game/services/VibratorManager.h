#pragma once
// The named haptic presets. Game code never talks to the haptics service itself: it calls a preset
// (VibratorManager::GeneralInGame::Collect()), which plays one fixed kind while the player has
// vibration switched on (GameSetup::playVibration) and stays silent otherwise.
#include "platform/services/Haptics.h"

class VibratorManager {
  public:
    /// Plays `kind` once when vibration is on, and counts it under `presetName` ("GeneralInGame.Collect")
    /// for the state dump. Silent while vibration is off or no scene or haptics service is there.
    static void Play(fx::HapticKind kind, const char* presetName);

    struct MenuUI {
        /// Selection.
        static void PlayButtonVibration();
    };
    struct InGameUI {
        /// Success.
        static void ReviveButtonVibration();
        /// Medium impact.
        static void FinishGameButtonVibration();
        /// Selection.
        static void PauseButtonVibration();
    };
    struct PauseMenu {
        /// Selection.
        static void RetryButtonVibration();
        /// Success.
        static void ContinueButtonVibration();
        /// Success.
        static void HowToPlayButtonVibration();
        /// Selection.
        static void ExitButtonVibration();
    };
    struct FinishScreen {
        /// Medium impact.
        static void RestartButtonVibration();
        /// Medium impact.
        static void CloseButtonVibration();
    };
    struct GeneralInGame {
        /// Heavy impact: game start, a refused upgrade, a hit while eggs remain, each power tap.
        static void LastSecondsVibration();
        /// Success.
        static void TabVibration();
        /// Failure.
        static void FailureVibration();
        /// Failure: the character's losses and the castle blast.
        static void GameOver();
        /// Success.
        static void LevelUp();
        /// Medium impact: eggs gained, cannon shots, diamonds, upgrades bought.
        static void Collect();
    };
};
