#pragma once
// The virtual gamepad, a testing aid (--virtual-pad): steps read from JSON lines, one a line,
//   {"frame": 30, "button": "a", "down": true}      SDL's button names: a, b, back, start, dpleft, ...
//   {"frame": 40, "axis": "leftx", "value": -0.8}   SDL's axis names, values -1..1
// played on a joystick SDL makes for it, so that the window reads them as the same controller
// events a real pad sends. Blank lines and lines starting with # are skipped.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fx {

class VirtualPad {
  public:
    /// One step: at `frame`, a button goes down or up, or an axis moves to `value` (-1..1).
    struct Step {
        std::uint64_t frame = 0;
        bool axis = false;
        int id = 0;
        float value = 0;
    };

    VirtualPad() = default;
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    ~VirtualPad() { Close(); }

    /// Reads the steps (in frame order, steps of one frame as written); false with a message
    /// naming the file and line.
    bool Load(const std::string& path, std::string& error);
    /// Makes SDL's virtual joystick (needs SDL's game controller subsystem); a warning when SDL
    /// cannot, and the steps are then skipped.
    void Attach();
    /// The steps of this frame, before the window reads its events.
    void Play(std::uint64_t frame);
    /// Closes the joystick: before SDL's game controller subsystem stops.
    void Close();

  private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    SDL_Joystick* joystick_ = nullptr;
};

} // namespace fx
