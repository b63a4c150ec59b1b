#pragma once
// Boots the real game (content/ and every behaviour) in a headless host for scenario tests, and
// drives it frame by frame at 1/60 s with pointer input, the way the simulator's script does.
#include "platform/core/GameObject.h"
#include "platform/host/Host.h"

#include <string>

namespace fxtest {

class GameHarness {
  public:
    /// Starts the game from `contentDir` (default: the repository's content/); fails the test on
    /// broken content. `prefsPath` empty: a fresh in-memory store.
    explicit GameHarness(std::string prefsPath = "", std::uint64_t seed = 1, std::string contentDir = "");
    fx::Host& host() { return host_; }
    fx::Scene& scene() { return host_.scene(); }
    /// Runs `n` frames of 1/60 s.
    void Frames(int n);
    /// A tap (down in this frame, up in the next) at screen pixels, origin top left.
    void Tap(float x, float y);
    /// A tap on the centre of the UI element with this scene name (fails when there is none).
    void Press(const std::string& elementName);
    /// The pointer goes down, moves by `dx` pixels over `frames` frames, then lifts.
    void Drag(float x, float y, float dx, int frames);
    fx::GameObject* Find(const std::string& name) { return scene().Find(name); }
    /// The first object with that name, active or not.
    fx::GameObject* FindAny(const std::string& name);
    std::string error;

  private:
    fx::Host host_;
};

} // namespace fxtest
