#pragma once
// The autoplay bot of the simulator: it plays the game through the same pointer input a player
// gives. It starts each run with a tap off the user interface, holds a finger down and steers away
// from kill zones and walls towards egg pickups, keeps its balance on beams, taps the power bar in
// the power phase, and on the end screens claims the plain reward or retries.
#include <cstdint>

namespace fx {
class Host;
class Scene;
} // namespace fx

class GameSetup;
class MyCharacterController;

class Autoplay {
  public:
    explicit Autoplay(fx::Host& host);
    /// Feeds this frame's pointer input; call after the input's BeginFrame, before the frame runs.
    void BeforeFrame(std::uint64_t frame);
    /// End screens reached (every fail, not-cleared and won result counts once).
    int castlesPlayed() const { return played_; }
    /// Won results among them.
    int castlesWon() const { return won_; }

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

    fx::Host& host_;
    fx::Scene& scene_;
    GameSetup* gs_ = nullptr;
    MyCharacterController* ch_ = nullptr;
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
