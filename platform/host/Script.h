#pragma once
// Scripted input for the simulator and the screenshot mode: JSON lines, one action each, applied as
// the input of the frame they name (frame 0 is the first frame).
//   {"frame": 60, "pointer": "down", "x": 270, "y": 800}   screen pixels, origin top left
//   {"frame": 61, "pointer": "move", "x": 290, "y": 800}   also moves the first touch
//   {"frame": 70, "pointer": "up",   "x": 290, "y": 800}
//   {"frame": 90, "press": "okButton"}      a tap (down, and up in the next frame) on that element
//   {"frame": 95, "key": "Escape"}          a key the window takes, pressed (and let go in the next frame)
//   {"frame": 96, "key": "Left", "down": true}   held from this frame ...
//   {"frame": 140, "key": "Left", "down": false} ... to this one
//   {"frame": 99, "ad": "reward"}           outcome of the ad being shown: reward, close, fail
// Blank lines and lines starting with # or // are ignored. A script is read only from a regular
// file of at most kMaxBytes, and each line is one flat JSON object.
//
// Keys: Escape (the back key, which the game hears), Space and Enter (a tap on a free point of the
// screen), Left/Right and A/D (steering: the finger goes down on a free point and drags sideways),
// Up/Down and W/S (the "Vertical" axis), F1, F9 and F11 (the window's overlay, the game's developer
// action on F9 and full screen). The window hands every key but Escape to its own keyboard handling; without one
// (the simulator) the script does the same with the scene's input, and F1, F9 and F11, which only
// the window has, do nothing.
#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fx {

class Host;
class InputGate;
class Scene;

/// Keyboard steering drags the finger sideways at this many screen widths a second (a quarter of
/// the track's width in about 0.2 s, gentle enough for the balance beam).
inline constexpr float kKeySteerScreensPerSecond = 0.55f;

/// A point of the screen that no UI element takes, so that a key's tap starts the run (or taps the
/// power bar) instead of pressing a button: down the middle, below the character first.
Vec2 FreeScreenPoint(Scene& scene);

class Script {
  public:
    struct Action {
        enum class Kind { PointerDown, PointerMove, PointerUp, Press, Key, Ad } kind;
        Vec2 pos{0};
        std::string name; // element, key or ad outcome
        int line = 0;
        // A key: "down" given (held or let go); without it, a press that lets go a frame later.
        bool hold = false;
        bool down = true;
    };
    /// The keys a script may name (those the window takes).
    static const std::vector<std::string>& Keys();
    /// Where the window sends a script's keys (every key but Escape): down, then up.
    using KeySink = std::function<void(const std::string& key, bool down)>;
    static constexpr std::size_t kMaxBytes = 64u << 20;

    /// Reads a script file; false with a message naming the line on any error.
    static bool Load(const std::string& path, Script& out, std::string& error);
    /// Parses script text (`source` names it in messages).
    static bool Parse(const std::string& text, const std::string& source, Script& out, std::string& error);
    /// Feeds the actions of `frame` into the scene's input; call after Input::BeginFrame. Keys go
    /// to `keys` when given. With a gate (the window's), the pointer actions and presses go through
    /// it like the devices' input, so nothing passes the advert (its outcome lines do: they are the
    /// advert's own input). False with a message when an action names a UI element that is not
    /// there.
    bool Apply(std::uint64_t frame, Host& host, std::string& error, const KeySink& keys = {},
               InputGate* gate = nullptr);
    bool empty() const {
        return actions_.empty() && pendingUp_.empty() && keyUps_.empty() && held_.empty() && !fingerHeld_;
    }
    std::uint64_t lastFrame() const;

  private:
    /// Without a key sink: the keys held (and a tap) as the scene's pointer and axes.
    void DriveKeys(std::uint64_t frame, Host& host, bool tap);

    std::map<std::uint64_t, std::vector<Action>> actions_;
    std::map<std::uint64_t, Vec2> pendingUp_; // the up half of a press, in the frame after it
    std::map<std::uint64_t, std::vector<std::string>> keyUps_; // the up half of a key press
    std::set<std::string> held_;                               // keys down (no sink)
    bool fingerHeld_ = false; // the keys' finger is down (no sink)
    Vec2 fingerAt_{0};
};

} // namespace fx
