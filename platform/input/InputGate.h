#pragma once
// The one door between the devices and the game's Input, shared by the window and the page: every
// source (mouse, touch, keyboard, gamepad, the window's script) hands its presses, drags and keys
// here, and only what passes reaches the game. Two rules hold for all of them alike:
// - one finger: the game's pointer belongs to the source that put it down until that source lifts
//   it, and a release in the frame of its press waits one frame (a tap is seen held once);
// - whatever covers the whole screen modally (the advert) takes everything: while it is up no
//   press, drag, key or axis reaches the game, and a finger held when it came up is lifted where
//   it was, as a phone cancels a touch under a full-screen advert.
// The window's own panels under the mouse (Dear ImGui's) hold back only a press that starts on them.
#include "platform/core/Math.h"

#include <string>

namespace fx {

class Input;

class InputGate {
  public:
    /// Keys: the window's keyboard and gamepad, which share one finger.
    enum class Source { Mouse, Touch, Keys, Script };

    explicit InputGate(Input& input) : in_(input) {}

    /// Starts a frame's input, after Input::BeginFrame: a release held back from the last frame
    /// lands now. `modal`: something covers the screen and takes all input in this frame.
    void BeginFrame(bool modal);
    bool modal() const { return modal_; }

    /// A press at `p` (viewport pixels, origin top left). Refused while modal, while another
    /// press holds the pointer, or when `overPanel` (one of the window's own panels is under it).
    /// True when the game got it.
    bool Down(Source source, Vec2 p, bool overPanel = false);
    /// A drag (or, with nothing held, the hovering mouse); only the holder moves a held pointer.
    void Move(Source source, Vec2 p, bool overPanel = false);
    /// The holder lifts the pointer; a release in the frame of the press waits for the next frame.
    void Up(Source source, Vec2 p);
    /// A press and, in the next frame, its release (the keys' and the pad's tap, a scripted press).
    bool Tap(Source source, Vec2 p);
    /// A key for the game ("Escape"); refused while modal.
    bool Key(const std::string& key);
    /// An axis of this frame ("Horizontal"); 0 while modal.
    void Axis(const std::string& name, float value);

    /// Whether the game's pointer is held, and by whom.
    bool held() const { return held_; }
    bool heldBy(Source source) const { return held_ && holder_ == source; }
    /// A release waits for the next frame.
    bool releasing() const { return upPending_; }

  private:
    Input& in_;
    bool modal_ = false;
    bool held_ = false;
    Source holder_ = Source::Mouse;
    Vec2 at_{0}; // where the held pointer is
    bool pressedThisFrame_ = false;
    bool upPending_ = false;
    Vec2 upAt_{0};
};

} // namespace fx
