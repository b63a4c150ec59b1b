#pragma once
// The autoplay bot of the simulator: it plays the game through the same pointer input a player
// gives. It starts each run with a tap off the user interface, holds a finger down and steers away
// from kill zones and walls towards egg pickups, keeps its balance on beams, taps the power bar in
// the power phase, and on the end screens claims the plain reward or retries. On the start screen it
// spends its coins on eggs at the start; in the castle run-up it dodges the cannon balls and heads
// for the middle of the track.
#include <cstdint>
#include <vector>

namespace fx {
class Host;
class Scene;
} // namespace fx

class GameSetup;
class MyCharacterController;

/// One castle as the bot played it, from the starting tap to the end screen.
struct CastleRun {
    int level = 0, baseLevel = 0, castleLevel = 0; // when the run started
    int parts = 0;                                   // castle enemies to beat (active parts)
    int eggsAtBlast = -1;                            // -1: the run ended before the blast
    float power = 0;                                 // the blast's force (power bar fill x 2000)
    int killed = 0;                                  // castle enemies removed by the end screen
    int eggsLostInRunUp = 0;                         // eggs lost between "speedUp" and the jump
    int startEggs = 0;                               // eggs at the start (the shop's upgrade)
    float blastX = 0;                                // the sideways position the blast fired at
    bool won = false;
    bool died = false; // out of eggs or off the track
    std::uint64_t startFrame = 0, runUpFrame = 0, blastFrame = 0, screenFrame = 0;
};

class Autoplay {
  public:
    explicit Autoplay(fx::Host& host);
    /// Feeds this frame's pointer input; call after the input's BeginFrame, before the frame runs.
    void BeforeFrame(std::uint64_t frame);
    /// End screens reached (every fail, not-cleared and won result counts once).
    int castlesPlayed() const { return played_; }
    /// Won results among them.
    int castlesWon() const { return won_; }
    /// Every castle that reached its end screen, in order.
    const std::vector<CastleRun>& castles() const { return runs_; }

  private:
    enum class Hold { None, Steering, Tapping };
    void Find();
    void Steer(std::uint64_t frame);
    void TapPowerBar(std::uint64_t frame);
    /// A tap: the pointer goes down now and lifts in the next frame.
    void Tap(float x, float y, std::uint64_t frame);
    /// A tap on the centre of the active UI element with that name; false when there is none.
    bool PressElement(const char* name, std::uint64_t frame);
    /// A tap where no UI element is (the starting tap).
    void TapOffUi(std::uint64_t frame);
    /// The sideways position to run at, from what lies on the next stretch of track.
    float ChooseLane() const;
    void Release();
    /// Puts the finger down for steering and opens the 50-pixel dead zone.
    void BeginSteering();
    /// Follows the run for the castle record: start, run-up, blast.
    void Watch(std::uint64_t frame);

    fx::Host& host_;
    fx::Scene& scene_;
    GameSetup* gs_ = nullptr;
    MyCharacterController* ch_ = nullptr;
    std::vector<CastleRun> runs_;
    CastleRun run_;
    bool running_ = false, blasted_ = false;
    int runUpEggs_ = -1; // the egg count when the run-up began, -1 before it
    int played_ = 0;
    int won_ = 0;
    bool screenUp_ = false;
    bool pressedOnScreen_ = false;
    std::uint64_t pressFrame_ = 0;
    Hold hold_ = Hold::None;
    float pointerX_ = 0, pointerY_ = 0;
    int escapeStep_ = 0;
    float targetX_ = 0;
    std::uint64_t nextLaneFrame_ = 0;
    std::uint64_t releaseFrame_ = 0; // the frame in which a pending tap lifts
    bool tapPending_ = false;
    float tapX_ = 0, tapY_ = 0;
};
