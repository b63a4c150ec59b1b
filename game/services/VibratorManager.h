#pragma once
// The named haptic presets. Game code never talks to the haptics service itself: it calls a preset
// (VibratorManager::GeneralInGame::Collect(gs)) with the game controller of its game, and the
// preset plays one fixed kind while that game's player has vibration switched on
// (GameSetup::playVibration) and stays silent otherwise. The presets hold no state: the switch, the
// scene and its haptics service are the game's.
#include "platform/services/Haptics.h"

class GameSetup;

class VibratorManager {
  public:
    /// Plays `kind` once when `game`'s vibration is on, on its scene's haptics service, and counts it
    /// under `presetName` ("GeneralInGame.Collect") for the state dump. Silent while vibration is
    /// off or no game controller, scene or haptics service is there.
    static void Play(const GameSetup* game, fx::HapticKind kind, const char* presetName);

    struct MenuUI {
        /// Selection.
        static void PlayButtonVibration(const GameSetup* game);
    };
    struct InGameUI {
        /// Success.
        static void ReviveButtonVibration(const GameSetup* game);
        /// Medium impact.
        static void FinishGameButtonVibration(const GameSetup* game);
        /// Selection.
        static void PauseButtonVibration(const GameSetup* game);
    };
    struct PauseMenu {
        /// Selection.
        static void RetryButtonVibration(const GameSetup* game);
        /// Success.
        static void ContinueButtonVibration(const GameSetup* game);
        /// Success.
        static void HowToPlayButtonVibration(const GameSetup* game);
        /// Selection.
        static void ExitButtonVibration(const GameSetup* game);
    };
    struct FinishScreen {
        /// Medium impact.
        static void RestartButtonVibration(const GameSetup* game);
        /// Medium impact.
        static void CloseButtonVibration(const GameSetup* game);
    };
    struct GeneralInGame {
        /// Heavy impact: game start, a refused upgrade, a hit while eggs remain, each power tap.
        static void LastSecondsVibration(const GameSetup* game);
        /// Success.
        static void TabVibration(const GameSetup* game);
        /// Failure.
        static void FailureVibration(const GameSetup* game);
        /// Failure: the character's losses and the castle blast.
        static void GameOver(const GameSetup* game);
        /// Success.
        static void LevelUp(const GameSetup* game);
        /// Medium impact: eggs gained, cannon shots, diamonds, upgrades bought.
        static void Collect(const GameSetup* game);
    };
};
