#pragma once
// Scripted input for the simulator and the screenshot mode: JSON lines, one action each, applied as
// the input of the frame they name (frame 0 is the first frame).
//   {"frame": 60, "pointer": "down", "x": 270, "y": 800}   screen pixels, origin top left
//   {"frame": 61, "pointer": "move", "x": 290, "y": 800}   also moves the first touch
//   {"frame": 70, "pointer": "up",   "x": 290, "y": 800}
//   {"frame": 90, "press": "startButton"}   a tap (down, and up in the next frame) on that element
//   {"frame": 95, "key": "Escape"}
//   {"frame": 99, "ad": "reward"}           outcome of the ad being shown: reward, close, fail
// Blank lines and lines starting with # or // are ignored.
#include "platform/core/Math.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fx {

class Host;
class InputGate;

class Script {
  public:
    struct Action {
        enum class Kind { PointerDown, PointerMove, PointerUp, Press, Key, Ad } kind;
        Vec2 pos{0};
        std::string name; // element, key or ad outcome
        int line = 0;
    };
    /// Reads a script file; false with a message naming the line on any error.
    static bool Load(const std::string& path, Script& out, std::string& error);
    /// Parses script text (`source` names it in messages).
    static bool Parse(const std::string& text, const std::string& source, Script& out, std::string& error);
    /// Feeds the actions of `frame` into the scene's input; call after Input::BeginFrame. False with
    /// a message when an action names a UI element that is not there. With a gate (the window's),
    /// the pointer and key actions go through it like the devices' input: nothing passes the advert
    /// (its outcome lines do: they are the advert's own input).
    bool Apply(std::uint64_t frame, Host& host, std::string& error, InputGate* gate = nullptr);
    bool empty() const { return actions_.empty() && pendingUp_.empty(); }
    std::uint64_t lastFrame() const;

  private:
    std::map<std::uint64_t, std::vector<Action>> actions_;
    std::map<std::uint64_t, Vec2> pendingUp_; // the up half of a press, in the frame after it
};

} // namespace fx
