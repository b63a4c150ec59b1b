#pragma once
// Level 1 of the real content, booted headless and running: the character runs down a built track
// with the camera, light and start trigger following it. Before the character reaches the castle
// the level is rebuilt and the run restarted, so that a caller can time (or count) plain running
// frames one after another.
#include "platform/host/Host.h"

#include <string>

class GameSetup;

namespace bench {

class RunningLevel {
  public:
    /// Boots the content and starts a run; `error` is set (and ok() false) when it cannot.
    RunningLevel();
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    /// Whether the next Frame would run on into the end of the level (then call Restart first).
    bool NearTheEnd() const;
    /// One running frame of 1/60 s.
    void Frame();
    /// A fresh level and a started run (not a plain running frame: keep it out of any timing).
    void Restart();
    fx::Host& host() { return host_; }

  private:
    void StartRun();
    fx::Host host_;
    GameSetup* gs_ = nullptr;
    fx::GameObject* character_ = nullptr;
    float turnBack_ = 0;
    std::string error_;
};

} // namespace bench
