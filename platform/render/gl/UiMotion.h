#pragma once
// The UI's motion on screen, as each element's UILook asks for it: a press pops its button, a
// refusal shakes its card, a buy flies coins from the counter into the card, a win bursts confetti
// over its card and counts its coins up; a card the coins cannot buy is drawn greyed. It keeps the
// effects' clocks (real frame time) per element; the scene holds only the counters that start
// them, so none of this touches the game. UiPainter asks it where each element goes and draws
// what it keeps (coins, confetti, tallies) on top of the UI.
#include "platform/core/Math.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fx {

class AudioBackend;
class GameObject;
class Scene;
class UIElement;

class UiMotion {
  public:
    /// Where an element is drawn: screen point p goes to a * p + b (a uniform scale and a move).
    struct Place {
        float a = 1;
        Vec2 b{0, 0};
        Vec4 Apply(Vec4 r) const { return Vec4(a * r.x + b.x, a * r.y + b.y, a * r.z, a * r.w); }
    };
    struct Coin {
        Vec2 from, to, bend;
        float t = 0;     // seconds since it left (negative: waiting its turn)
        float seconds = 0.42f;
    };
    struct Piece {
        Vec2 p, v;
        float angle = 0, spin = 0, flutter = 0, age = 0, life = 1, size = 8;
        std::uint32_t color = 0; // RGBA, opaque
    };
    struct Tally {
        Vec4 band;         // where it is drawn this frame (screen pixels)
        std::string text;  // "+N" as far as it has counted
        float scale = 1;   // its end pop
    };

    /// Advances every clock by `dt` real seconds; `audio` (may be null) plays the tally's ticks.
    void BeginFrame(float dt, AudioBackend* audio, float canvasScale);
    /// Places an element drawn this frame at `laid` (its layout rectangle) under its parent's
    /// place, starting the effects its look asks for; `dim` tells whether it is drawn greyed
    /// (itself or a card it sits on).
    Place PlaceOf(const GameObject& o, const UIElement& e, Vec4 laid, const Place& parent, bool& dim);
    /// The text to draw for an element counting up (its number replaced by the count so far);
    /// false when it is not counting.
    bool CountingText(const GameObject& o, const std::string& text, std::string& out) const;
    /// Ends the frame: drops the state of elements not drawn, moves coins and confetti.
    void EndFrame();

    const std::vector<Coin>& coins() const { return coins_; }
    const std::vector<Piece>& confetti() const { return confetti_; }
    const std::vector<Tally>& tallies() const { return tallies_; }

  private:
    struct State {
        std::uint32_t pops = 0, shakes = 0, bursts = 0, flights = 0, countUps = 0, tallies = 0;
        float popT = -1, shakeT = -1, countT = -1, tallyT = -1e9f;
        bool burstWaiting = false;
        std::int64_t tallyValue = 0, lastShown = -1;
        float lastTick = 0;
        Vec4 rect{0, 0, 0, 0}; // where it was drawn
        float lastWidth = -1;
        bool drawn = false;
    };
    void Burst(Vec4 rect, std::uint32_t seed);

    std::unordered_map<std::uint64_t, State> states_;
    std::vector<Coin> coins_;
    std::vector<Piece> confetti_;
    std::vector<Tally> tallies_;
    float dt_ = 0;
    float cs_ = 1;
    AudioBackend* audio_ = nullptr;
};

} // namespace fx
