#pragma once
// Writes the input a game gets as it arrives, in the simulator's script format (platform/host/
// Script.h), so that `fendrix sim --seed N --script FILE` replays the run frame for frame. Each line
// is flushed as it is written: a crash or a kill leaves every input up to that moment on disk.
#include "platform/core/Input.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace fx {

enum class AdOutcome;

class ScriptRecorder : public InputObserver {
  public:
    ScriptRecorder() = default;
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;
    ~ScriptRecorder() override;

    /// Creates (or truncates) `path` and writes the header: the seed and the command that replays
    /// it (`prefsCopy`, when not empty, is the copy of the store as it was at the start). False
    /// with `error` set when the file cannot be written.
    bool Open(const std::string& path, std::uint64_t seed, const std::string& prefsCopy, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    /// The frame that the next inputs belong to (frame 0 is the first frame). Every 60th frame
    /// gets a comment line ("# frame 120"): a reader sees the time pass, and a test driving the
    /// window from outside can wait for a frame.
    void SetFrame(std::uint64_t frame);
    void OnPointer(Pointer phase, Vec2 position) override;
    void OnKey(const std::string& key) override;
    /// An advert's outcome, as input of `frame` (the window resolves adverts after drawing a frame:
    /// the game sees the outcome in the next one).
    void OnAd(AdOutcome outcome, std::uint64_t frame);
    /// The closing comment: how many frames ran. Further calls do nothing.
    void Finish(std::uint64_t frames);

  private:
    void Line(const char* text);

    std::FILE* file_ = nullptr;
    std::uint64_t frame_ = 0;
    std::uint64_t marked_ = 0; // the last frame given a time comment
    bool finished_ = false;
};

} // namespace fx
