#pragma once
// One frame of the game as every device runs it. The window, its screenshot path and the browser
// page call these phases in this order and keep to themselves only their events, their device and
// their presentation:
//   1. BeginInput: the screen's size reaches the scene, the game's Input starts its frame, and the
//      gate opens for this frame, shut while the advert or a backend's own cover is up. The backend
//      then hands its device events to gate() (points through layout().ToViewport), the keyboard's
//      and the gamepad's steering and taps to DriveKeys, and a script its actions, all through the
//      same gate.
//   2. RunGame: the game's frame (Host::Frame), then the sound device follows the scene's volume.
//   3. Draw (platform/render/gl/FrameDraw.h): the scene, the game's UI, the ad panel.
// No device here: the simulator's tests drive it as the window does.
#include "platform/core/Math.h"
#include "platform/input/InputGate.h"
#include "platform/render/model/ScreenLayout.h"

#include <functional>

namespace fx {

class AudioBackend;
class Host;

class FrameDriver {
  public:
    /// `clockMs`: the backend's clock (milliseconds) for the game's share of a frame; none: 0.
    /// Made once the game has booted (its scene holds the input).
    explicit FrameDriver(Host& host, std::function<double()> clockMs = {});

    InputGate& gate() { return gate_; }
    const ScreenLayout& layout() const { return layout_; }
    /// A cover of the backend's own over the whole picture (the page's card asking to turn the
    /// phone): while it is up it takes all input, as the advert does.
    void SetCovered(bool covered) { covered_ = covered; }
    /// Something covers the screen and takes all input: the advert or the backend's cover.
    bool modal() const;

    /// The backend's sound device becomes the game's, once before the first frame; looping sources
    /// started while the game booted (the music plays on awake) had no device yet and start now.
    void AttachSound(AudioBackend& audio);

    /// Phase 1, with this frame's drawable. `paused`: no game frame follows (the window in the
    /// background), so the game's Input keeps what it holds, but the devices' events still pass
    /// the gate (which drops them while modal).
    void BeginInput(const ScreenLayout& layout, bool paused = false);

    /// The keyboard's and the gamepad's finger, once per frame after the device's events: `steer`
    /// (-1..1) puts it down on a free point and drags it sideways at a steady rate until it is 0; a
    /// `tap` goes down on a free point and lifts in the next frame. The mouse or touch, while it
    /// holds the pointer, has it to itself; the advert takes the taps and the steering.
    void DriveKeys(float steer, bool tap);

    /// Phase 2: the game's frame of `dt` seconds and the sound after it; the game's share of the
    /// time by the backend's clock.
    double RunGame(double dt);

  private:
    Host& host_;
    std::function<double()> clockMs_;
    InputGate gate_;
    ScreenLayout layout_;
    bool covered_ = false;
    Vec2 keysAt_{0}; // where the keys' finger is
};

} // namespace fx
