#pragma once
// Input of one frame: the primary pointer (mouse button 0 or the first finger), touches with their
// movement since the last frame, keys that went down, and the "Horizontal"/"Vertical" axes.
// The window feeds it from SDL events, the simulator from its script; the game only reads it.
#include "platform/core/Math.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fx {

/// Sees every input as it is fed, in order (the window's recorder writes it down as a script).
class InputObserver {
  public:
    enum class Pointer { Down, Move, Up };
    virtual ~InputObserver() = default;
    virtual void OnPointer(Pointer phase, Vec2 position) = 0;
    virtual void OnKey(const std::string& key) = 0;
};

struct Touch {
    int fingerId = 0;
    Vec2 position{0};      // pixels, origin top left
    Vec2 deltaPosition{0}; // pixels moved since the last frame
};

class Input {
  public:
    // --- read by the game ---
    /// Primary pointer went down in this frame.
    bool GetMouseButtonDown(int button = 0) const { return button == 0 && down_; }
    /// Primary pointer is held in this frame.
    bool GetMouseButton(int button = 0) const { return button == 0 && held_; }
    /// Primary pointer went up in this frame.
    bool GetMouseButtonUp(int button = 0) const { return button == 0 && up_; }
    /// Pointer position in pixels, origin top left.
    Vec2 mousePosition() const { return pos_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<std::size_t>(i)); }
    bool GetKeyDown(const std::string& key) const { return keysDown_.count(key) != 0; }
    /// -1..1; 0 for unknown axes.
    float GetAxis(const std::string& axis) const;

    // --- written by the window or the simulator, between frames ---
    /// Starts a new frame: edges of the previous frame are cleared, touch movement zeroed.
    void BeginFrame();
    void PointerDown(Vec2 p);
    void PointerMove(Vec2 p);
    void PointerUp(Vec2 p);
    void KeyDown(const std::string& key);
    void SetAxis(const std::string& axis, float v) { axes_[axis] = v; }
    bool pointerHeld() const { return held_; }
    /// Null to stop observing; the observer outlives its registration.
    void SetObserver(InputObserver* observer) { observer_ = observer; }

  private:
    bool down_ = false, held_ = false, up_ = false;
    bool releasePending_ = false;
    Vec2 pos_{0};
    std::vector<Touch> touches_;
    std::unordered_set<std::string> keysDown_;
    std::unordered_map<std::string, float> axes_;
    InputObserver* observer_ = nullptr;
};

} // namespace fx
